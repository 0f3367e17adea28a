#pragma once

#include "tests/support/TempContainer.h"

#include <cstdio>
#include <string>

namespace support {

// Runs the device program in the container's home on a command file, with extra options; answers what it
// printed (both streams) and sets `status` to the process's end.
// wrap, when given, makes the shell command that runs the program's command line.
inline std::string runDevice(const TempContainer& container, const std::string& options,
                             const std::string& commands, int& status,
                             std::string (*wrap)(const TempContainer&, const std::string&) = nullptr) {
    auto file = container.root() + "/commands.txt";
    TempContainer::write(file, commands);
    std::string command = std::string(ORVI_DEVICE_PROGRAM) + " --home '" + container.home() + "' " + options +
                          " --commands '" + file + "'";
    command = (wrap ? wrap(container, command) : command) + " 2>&1";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (auto n = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        status = ::pclose(pipe);
    }
    return out;
}

inline std::string runDevice(const TempContainer& container, const std::string& commands, int& status) {
    return runDevice(container, "", commands, status);
}

} // namespace support
