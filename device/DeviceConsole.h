#pragma once

#include <functional>
#include <iosfwd>
#include <string>

// The simulated device's console: one command a line, from a person at a terminal or from a file.
// Each command goes through the same input path a finger or the device would. Main thread.
class DeviceConsole {
public:
    explicit DeviceConsole(std::ostream& out) : m_out(out) {}

    // Runs one command line; false once the console was told to quit.
    bool execute(const std::string& line);
    bool hasQuit() const { return m_quit; }

    static const char* helpText();

private:
    void settle(double seconds);

    std::ostream& m_out;
    bool m_quit = false;
};
