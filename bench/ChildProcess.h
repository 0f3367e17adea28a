#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace bench {

// A measured child process: its standard output (and, when asked, its standard input) is a pipe to
// this process. Ending it badly ends the benchmark with a message naming it.
class ChildProcess {
public:
    using Clock = std::chrono::steady_clock;

    ChildProcess(const std::string& program, const std::vector<std::string>& args, bool withInput = false);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void sendLine(const std::string& line);
    // The next line of its output, or nothing at its end.
    std::optional<std::string> readLine();
    // The rest of its output; firstOutputMs() then tells when its first byte came.
    std::string readToEnd();
    double firstOutputMs() const { return m_firstOutputMs; }

    struct Exit {
        double ms = 0;      // from the start to its end
        double peakMiB = 0; // its peak resident memory
    };
    // Closes its input, waits for its end; a failed end ends the benchmark.
    Exit wait();

private:
    bool fill();

    std::string m_name;
    pid_t m_pid = -1;
    int m_out = -1;
    int m_in = -1;
    Clock::time_point m_start = Clock::now();
    double m_firstOutputMs = 0;
    std::string m_buffer;
};

} // namespace bench
