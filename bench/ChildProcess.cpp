/*
 * Runs a program as a child through posix_spawn with its standard output, and optionally its
 * standard input, on pipes to this process. Output is read into a buffer and handed out line by
 * line or all at once. wait reaps the child with wait4 and reports the time since the spawn and
 * its peak resident memory. If wait was never called, the destructor kills and reaps the child.
 */
#include "ChildProcess.h"

#include "BenchSupport.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace bench {

// The name is the program and its first argument, so "prog serve" appears in every failure
// message.
ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args, bool withInput)
    : m_name(program + (args.empty() ? "" : " " + args.front())) {
    int out[2];
    int in[2] = {-1, -1};
    if (pipe(out) != 0 || (withInput && pipe(in) != 0))
        fail("cannot make a pipe for " + m_name);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child closes the pipe ends it does not use, and the parent closes the others after the
    // spawn; otherwise no side would ever see end-of-file.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (withInput) {
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, in[1]);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Taken before the spawn, so the reported times include starting the process.
    m_start = Clock::now();
    // The child inherits this process's CPU affinity, so both sides of a comparison share the CPUs.
    int rc = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    m_out = out[0];
    if (withInput) {
        close(in[0]);
        m_in = in[1];
    }
    if (rc != 0)
        fail("cannot start " + m_name);
}

ChildProcess::~ChildProcess() {
    if (m_in >= 0)
        close(m_in);
    if (m_out >= 0)
        close(m_out);
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

void ChildProcess::sendLine(const std::string& line) {
    const std::string text = line + "\n";
    std::size_t done = 0;
    // write may take only part of the text, so the rest is sent again; an interrupted call is
    // retried.
    while (done < text.size()) {
        ssize_t n = write(m_in, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(m_name + " does not take input any more");
        done += static_cast<std::size_t>(n);
    }
}

bool ChildProcess::fill() {
    char chunk[65536];
    for (;;) {
        ssize_t n = read(m_out, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // Stamped by the first read that returns bytes; later reads leave it as it is.
        if (m_buffer.empty() && m_firstOutputMs == 0)
            m_firstOutputMs = std::chrono::duration<double, std::milli>(Clock::now() - m_start).count();
        m_buffer.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
}

std::optional<std::string> ChildProcess::readLine() {
    for (;;) {
        if (auto end = m_buffer.find('\n'); end != std::string::npos) {
            std::string line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            return line;
        }
        // At the end of output, a last line without a newline is still returned; nothing is
        // returned only when the buffer is empty.
        if (!fill()) {
            if (m_buffer.empty())
                return std::nullopt;
            return std::exchange(m_buffer, {});
        }
    }
}

std::string ChildProcess::readToEnd() {
    while (fill()) {
    }
    return std::exchange(m_buffer, {});
}

ChildProcess::Exit ChildProcess::wait() {
    // Closing the input gives the child end-of-file, so one reading to the end of its input can
    // exit.
    if (m_in >= 0) {
        close(m_in);
        m_in = -1;
    }
    int status = 0;
    rusage usage{};
    // Clearing the pid first keeps the destructor from killing or reaping this child again, even
    // when fail ends the run.
    pid_t pid = std::exchange(m_pid, -1);
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            fail("lost " + m_name);
    }
    Exit exit;
    exit.ms = std::chrono::duration<double, std::milli>(Clock::now() - m_start).count();
    // On Linux, ru_maxrss is in KiB; for example, 204800 becomes 200 MiB.
    exit.peakMiB = usage.ru_maxrss / 1024.0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fail(m_name + (WIFSIGNALED(status) ? " was killed by signal " + std::to_string(WTERMSIG(status))
                                           : " ended with status " + std::to_string(WEXITSTATUS(status))));
    }
    return exit;
}

} // namespace bench
