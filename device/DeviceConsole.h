#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

namespace av {
class CaptureDevice;
}

// The simulated device's console: one command a line, from a person at a terminal or from a file.
// Each command goes through the same input path a finger or the device would, and answers with one
// line of what it did or why it could not. Main thread.
class DeviceConsole {
public:
    explicit DeviceConsole(std::ostream& out) : m_out(out) {}

    // Runs one command line; false once the console was told to quit.
    bool execute(const std::string& line);
    bool hasQuit() const { return m_quit; }

    static const char* helpText();

private:
    void settle(double seconds);
    // Before a look at the screen: the main loop's ready work runs, then the look waits up to `seconds`
    // only while something could still change what it shows (a timer due by then, another loop's work,
    // a transfer under way); with everything quiet it looks at once.
    void settleForLook(double seconds);
    bool noAppRunning(const std::string& command);
    void camera(const std::string& state);
    void scan(const std::string& argument);

    std::ostream& m_out;
    bool m_quit = false;
    // The camera taken away by "camera off", given back by "camera on".
    std::shared_ptr<av::CaptureDevice> m_removedCamera;
};
