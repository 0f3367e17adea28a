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
    // After a command and before a look at the screen: the device runs until what was started has
    // ended (animations, transitions, work the main loop has due, other loops' work at hand, transfers
    // under way), for at most `limitSeconds`; with everything quiet it returns at once. A timer further
    // off (a script's interval, a dialog's timed hide) is not waited for.
    void settleUntilQuiet(double limitSeconds = 5);
    bool noAppRunning(const std::string& command);
    // The focused text field, or false after saying that none has the focus.
    bool focusedField(const std::string& line);
    void camera(const std::string& state);
    void scan(const std::string& argument);

    std::ostream& m_out;
    bool m_quit = false;
    // The camera taken away by "camera off", given back by "camera on".
    std::shared_ptr<av::CaptureDevice> m_removedCamera;
};
