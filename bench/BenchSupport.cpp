/*
 * Holds the benchmarks' shared machinery. It pins the process and its children to chosen CPUs. It
 * runs a child program and parses the numeric rows the child prints. It sums up samples as min,
 * median and max, or as paired ratios. pinCpus() records its set in ORVI_BENCH_PINNED, which
 * rejoinCpus() and runChild() read, so it must run before them for pinning to take effect. Any
 * failure goes through fail() and ends the process with status 2.
 */
#include "BenchSupport.h"

#include "ChildProcess.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sched.h>
#include <sstream>
#include <unistd.h>

namespace bench {

void fail(const std::string& what) {
    std::fprintf(stderr, "benchmark failed: %s\n", what.c_str());
    // _Exit skips the normal flushing at exit, so stdout is flushed first to keep rows already
    // printed.
    std::fflush(stdout);
    std::_Exit(2);
}

namespace {

// Reads a comma list of CPUs and ranges, so "2,4-6" gives 2, 4, 5, 6. Each item must be a number
// or a from-to pair with 0 <= from <= to < CPU_SETSIZE, and duplicates are kept.
std::vector<int> parseCpus(const std::string& text) {
    std::vector<int> cpus;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        char* end = nullptr;
        long first = std::strtol(item.c_str(), &end, 10);
        long last = first;
        if (end == item.c_str())
            fail("ORVI_BENCH_CPUS: not a CPU number: \"" + item + "\"");
        if (*end == '-') {
            const char* from = end + 1;
            last = std::strtol(from, &end, 10);
            if (end == from)
                fail("ORVI_BENCH_CPUS: not a CPU range: \"" + item + "\"");
        }
        // Trailing text such as "3x" and a reversed range such as "5-3" both fail here.
        if (*end != '\0' || first < 0 || last < first || last >= CPU_SETSIZE)
            fail("ORVI_BENCH_CPUS: not a CPU number: \"" + item + "\"");
        for (long c = first; c <= last; ++c)
            cpus.push_back(static_cast<int>(c));
    }
    if (cpus.empty())
        fail("ORVI_BENCH_CPUS is empty");
    return cpus;
}

std::string joined(const std::vector<int>& cpus) {
    std::string out;
    for (int c : cpus)
        out += (out.empty() ? "" : ",") + std::to_string(c);
    return out;
}

} // namespace

std::string pinCpus() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        fail("cannot read this process's CPU affinity");
    const char* env = std::getenv("ORVI_BENCH_CPUS");
    const std::string setting = env ? env : "";
    // "all" leaves the affinity alone and sets no ORVI_BENCH_PINNED, so rejoinCpus() and
    // runChild() do not pin either.
    if (setting == "all")
        return "cpus: not pinned (ORVI_BENCH_CPUS=all); " + std::to_string(CPU_COUNT(&allowed)) + " allowed";
    std::vector<int> cpus;
    if (!setting.empty()) {
        cpus = parseCpus(setting);
        for (int c : cpus)
            if (!CPU_ISSET(c, &allowed))
                fail("ORVI_BENCH_CPUS: CPU " + std::to_string(c) + " is not allowed to this process");
    } else {
        // The scan runs down from the top and inserts at the front. Allowed CPUs 0-7 give {6, 7}
        // in ascending order, and a single allowed CPU gives just that one.
        for (int c = CPU_SETSIZE - 1; c >= 0 && cpus.size() < 2; --c)
            if (CPU_ISSET(c, &allowed))
                cpus.insert(cpus.begin(), c);
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : cpus)
        CPU_SET(c, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0)
        fail("cannot pin to CPUs " + joined(cpus));
    // Kept in the environment for rejoinCpus() and runChild(), replacing any earlier value.
    setenv("ORVI_BENCH_PINNED", joined(cpus).c_str(), 1);
    return "cpus: pinned to " + joined(cpus) + (setting.empty() ? " (the two highest allowed; " : " (") +
           "ORVI_BENCH_CPUS=\"6,7\" or \"all\" sets it); children inherit it";
}

void rejoinCpus() {
    const char* pinned = std::getenv("ORVI_BENCH_PINNED");
    if (!pinned)
        return;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : parseCpus(pinned))
        CPU_SET(c, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0)
        fail(std::string("cannot pin to CPUs ") + pinned);
}

std::string selfPath() {
    char path[4096] = {};
    // readlink does not terminate its output, so the returned length builds the string.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        fail("cannot find this program's path");
    return std::string(path, static_cast<std::size_t>(n));
}

Row parseRow(const std::string& line) {
    Row row;
    const char* p = line.c_str();
    // strtod skips leading spaces and stops at text it cannot read. "12.5 3 ms 4" gives {12.5, 3},
    // and a line that starts with a word gives an empty row.
    for (char* next = nullptr;; p = next) {
        double v = std::strtod(p, &next);
        if (next == p)
            break;
        row.push_back(v);
    }
    return row;
}

ChildRun runChild(const std::string& program, const std::vector<std::string>& args, int startCpu) {
    // The calling thread's mask is what the child inherits; it is put back at once.
    cpu_set_t before;
    CPU_ZERO(&before);
    // The move happens only when the process is pinned and the CPU is in range and in the current
    // mask; otherwise the child starts with the mask as it is.
    const bool moved = startCpu >= 0 && startCpu < CPU_SETSIZE && std::getenv("ORVI_BENCH_PINNED") &&
                       sched_getaffinity(0, sizeof before, &before) == 0 && CPU_ISSET(startCpu, &before);
    if (moved) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(startCpu, &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0)
            fail("cannot move to CPU " + std::to_string(startCpu));
    }
    ChildProcess child(program, args);
    if (moved && sched_setaffinity(0, sizeof before, &before) != 0)
        fail("cannot take the CPU set back");
    ChildRun run;
    std::stringstream out(child.readToEnd());
    // Lines that do not begin with a number, such as headers or messages, are dropped rather than
    // failing the run.
    for (std::string line; std::getline(out, line);)
        if (auto row = parseRow(line); !row.empty())
            run.rows.push_back(std::move(row));
    // The child's output is read to its end before the wait, which supplies the peak memory and
    // the elapsed time.
    auto exit = child.wait();
    run.peakMiB = exit.peakMiB;
    run.ms = exit.ms;
    if (run.rows.empty())
        fail(program + (args.empty() ? "" : " " + args.front()) + " printed no figures");
    return run;
}

Spread spread(std::vector<double> v) {
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    return {v.front(), median(v), v.back()};
}

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    // An even count averages the middle two, so {1, 2, 3, 10} gives 2.5; an odd count takes the
    // middle, so {1, 5, 9} gives 5.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

namespace {

std::vector<double> pairRatios(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> ratios;
    // Pairs by index up to the shorter list and skips pairs whose b is not positive, so a = {10,
    // 9} and b = {5, 0} give just {2}.
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (b[i] > 0)
            ratios.push_back(a[i] / b[i]);
    return ratios;
}

} // namespace

double pairRatioMedian(const std::vector<double>& a, const std::vector<double>& b) {
    return median(pairRatios(a, b));
}

std::vector<double> column(const std::vector<Row>& rows, std::size_t i) {
    std::vector<double> out;
    for (const auto& r : rows)
        out.push_back(i < r.size() ? r[i] : 0);
    return out;
}

void printHeader(const std::string& what) {
    std::printf("%-40s %9s %9s %9s\n", what.c_str(), "min", "median", "max");
}

void printSide(const std::string& name, const std::vector<double>& v) {
    auto s = spread(v);
    std::printf("  %-38s %9.1f %9.1f %9.1f\n", name.c_str(), s.min, s.median, s.max);
}

void printRatios(const std::vector<double>& a, const std::vector<double>& b, double goal) {
    auto pairs = spread(pairRatios(a, b));
    const double ofMedians = median(b) > 0 ? median(a) / median(b) : 0;
    std::printf("  pair ratio median %.3f (goal <= %.2f; the figure to judge by), %s, pairs %.3f..%.3f; "
                "ratio of medians %.3f\n",
                pairs.median, goal, pairs.median <= goal ? "met" : "NOT met", pairs.min, pairs.max,
                ofMedians);
}

void printCpus(const std::vector<double>& cpuA, const std::vector<double>& cpuB, const std::vector<double>& a,
               const std::vector<double>& b) {
    std::string sides;
    std::vector<double> sameA, sameB;
    // Goes up to the shortest of the four lists. The CPU numbers arrive as doubles from the parsed
    // rows. Only pairs whose first statement ran on the same CPU on both sides enter the second
    // median.
    for (std::size_t i = 0; i < std::min({cpuA.size(), cpuB.size(), a.size(), b.size()}); ++i) {
        sides +=
            " " + std::to_string(static_cast<int>(cpuA[i])) + "/" + std::to_string(static_cast<int>(cpuB[i]));
        if (cpuA[i] == cpuB[i]) {
            sameA.push_back(a[i]);
            sameB.push_back(b[i]);
        }
    }
    std::printf("  first statement's CPU, pair by pair:%s; pair ratio median of the %zu on one CPU: %.3f\n",
                sides.c_str(), sameA.size(), sameA.empty() ? 0.0 : pairRatioMedian(sameA, sameB));
}

std::string makeBundle(std::size_t bytes, const std::string& head, const std::string& tail) {
    std::string source = head;
    source.reserve(bytes + tail.size() + 256);
    // Functions are appended until the text reaches at least `bytes`, so the result can overshoot
    // by up to one function line before the tail. Each name and string carries i, so no two lines
    // are the same.
    for (std::size_t i = 0; source.size() < bytes; ++i) {
        source += "function f" + std::to_string(i) + "(a, b) { var s = 'value " + std::to_string(i) +
                  "'; return a + b * " + std::to_string(i % 97) + " + s.length; }\n";
    }
    source += tail;
    return source;
}

} // namespace bench
