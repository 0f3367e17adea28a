#pragma once

// What the benchmarks share: CPU pinning, child runs of the same program, and the figures they print.

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

[[noreturn]] void fail(const std::string& what);

// Pins this process (and so every child it starts) to a small fixed CPU set, so that both sides of a
// comparison run on the same CPUs: ORVI_BENCH_CPUS ("6,7", "4-5", or "all" for no pinning), else the
// two highest-numbered CPUs this process may use. Answers a line saying which were used.
std::string pinCpus();
// A child started on one CPU of the set (see runChild) takes the whole set back, and its first thread
// stays where it started unless the scheduler moves it.
void rejoinCpus();

// This program's own path, to start it again as a child.
std::string selfPath();

using Row = std::vector<double>;
struct ChildRun {
    std::vector<Row> rows; // its output, a row of numbers a line
    double peakMiB = 0;
    double ms = 0; // from its start to its end
};
// Runs `program` with `args` to its end; a failed run ends the benchmark. With `startCpu`, the child
// starts on that CPU alone (then calls rejoinCpus()): the second side of a pair then starts where the
// first one's main work ran, as the CPUs of the set may run at different speeds.
ChildRun runChild(const std::string& program, const std::vector<std::string>& args, int startCpu = -1);
Row parseRow(const std::string& line);

struct Spread {
    double min = 0, median = 0, max = 0;
};
Spread spread(std::vector<double> v);
double median(std::vector<double> v);
// The median of a[i] / b[i]: each pair ran next to each other in time, so the machine's drift
// cancels out of it.
double pairRatioMedian(const std::vector<double>& a, const std::vector<double>& b);
std::vector<double> column(const std::vector<Row>& rows, std::size_t i);

// A heading with the columns min, median and max, and one line of them for a side.
void printHeader(const std::string& what);
void printSide(const std::string& name, const std::vector<double>& v);
// The pair ratio (the figure to judge by) against its goal, with the spread of the pairs and the
// ratio of the medians.
void printRatios(const std::vector<double>& a, const std::vector<double>& b, double goal);

// The CPU each pair's first statement ran on, side by side, and the pair ratio of the pairs whose two
// sides ran on the same CPU.
void printCpus(const std::vector<double>& cpuA, const std::vector<double>& cpuB, const std::vector<double>& a,
               const std::vector<double>& b);

// Plain code of about `bytes`, first `head` (the statement the measurement ends at), last `tail`.
std::string makeBundle(std::size_t bytes, const std::string& head, const std::string& tail);

} // namespace bench
