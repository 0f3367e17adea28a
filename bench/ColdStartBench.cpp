// Cold start: the program, with a fresh home, from its start to the first byte of its answer to `dump`
// (the tutorial's first page; the command file holds `dump` and `quit`), and to its exit, against a
// process that loads the same libraries and exits at once. Whole processes, alternating, on the same
// pinned CPUs, each measured by this program from the spawn to the event.
//
//   ORVI_BENCH_CPUS=6,7 build/default/bench/bench_cold_start [runs]

#include "BenchSupport.h"
#include "ChildProcess.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    const std::string cpus = bench::pinCpus();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    const auto root = std::filesystem::temp_directory_path() / ("orvi-cold-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    const auto commands = (root / "commands.txt").string();
    std::ofstream(commands) << "dump\nquit\n";

    std::printf("%s\n", cpus.c_str());
    std::fflush(stdout);
    std::vector<double> answers, exits, floors;
    for (int i = 0; i < runs; ++i) {
        {
            bench::ChildProcess floor(ORVI_COLD_START_FLOOR, {});
            floor.readToEnd();
            floors.push_back(floor.wait().ms);
        }
        const auto home = (root / ("home-" + std::to_string(i))).string();
        bench::ChildProcess program(ORVI_PROGRAM, {"--home", home, "--commands", commands});
        const auto output = program.readToEnd();
        exits.push_back(program.wait().ms);
        if (output.find("tutorial_page_1") == std::string::npos)
            bench::fail("the first dump shows no tutorial:\n" + output);
        answers.push_back(program.firstOutputMs());
    }
    std::filesystem::remove_all(root);

    std::printf("cold start, %d runs each, floor then program; a fresh home every run\n", runs);
    bench::printHeader("(ms)");
    bench::printSide("program to its first dump answered", answers);
    bench::printSide("program to its exit after quit", exits);
    bench::printSide("same libraries, exiting at once", floors);
    std::printf("  first dump to floor:\n");
    bench::printRatios(answers, floors, 1.50);
    std::printf("  exit to floor: pair ratio median %.3f\n", bench::pairRatioMedian(exits, floors));
    return 0;
}
