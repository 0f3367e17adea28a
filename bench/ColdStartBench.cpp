// Cold start: the program, with a fresh home, from its start to the first byte of its answer to `dump`
// (the tutorial's first page; the command file holds `dump` and `quit`), and to its exit, against a
// process that loads the same libraries and exits at once. Whole processes, alternating, each measured
// by this program from the fork to the event.
//
//   build/default/bench/bench_cold_start [runs]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Run {
    double firstAnswer = 0; // ms to the first byte on standard output
    double exit = 0;        // ms to the process's end
    std::string output;
};

Run spawnAndTime(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0)
        std::exit(2);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Run run;
    auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(2);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char buffer[65536];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
        if (run.output.empty())
            run.firstAnswer = msSince(start);
        run.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exit = msSince(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s ended with status %d\n", argv[0], status);
        std::exit(2);
    }
    return run;
}

struct Spread {
    double min = 0, median = 0, max = 0;
};

Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    const auto root = std::filesystem::temp_directory_path() / ("orvi-cold-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    const auto commands = (root / "commands.txt").string();
    std::ofstream(commands) << "dump\nquit\n";

    std::vector<double> answers, exits, floors;
    for (int i = 0; i < runs; ++i) {
        floors.push_back(spawnAndTime({ORVI_COLD_START_FLOOR}).exit);
        const auto home = (root / ("home-" + std::to_string(i))).string();
        auto run = spawnAndTime({ORVI_PROGRAM, "--home", home, "--commands", commands});
        if (run.output.find("tutorial_page_1") == std::string::npos) {
            std::fprintf(stderr, "the first dump shows no tutorial:\n%s", run.output.c_str());
            return 2;
        }
        answers.push_back(run.firstAnswer);
        exits.push_back(run.exit);
    }
    std::filesystem::remove_all(root);

    auto answer = spread(answers), exit = spread(exits), floor = spread(floors);
    std::printf("cold start, %d runs each, alternating; a fresh home every run\n", runs);
    std::printf("(ms)                                         min     median  max\n");
    std::printf("  program to its first dump answered     %8.1f %8.1f %8.1f\n", answer.min, answer.median,
                answer.max);
    std::printf("  program to its exit after quit         %8.1f %8.1f %8.1f\n", exit.min, exit.median,
                exit.max);
    std::printf("  same libraries, exiting at once        %8.1f %8.1f %8.1f\n", floor.min, floor.median,
                floor.max);
    std::printf("  ratio of medians, first dump %.2f (goal <= 1.50); exit %.2f\n",
                answer.median / floor.median, exit.median / floor.median);
    return 0;
}
