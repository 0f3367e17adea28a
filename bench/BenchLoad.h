#pragma once

// The script benchmarks' common parts: the probe module a bundle's first statement calls, and the
// baseline's pieces (a libcurl GET, a bare engine context evaluating a source).

#include <atomic>
#include <chrono>
#include <string>

namespace bench {

long long nowNs();
double msBetween(long long fromNs, long long toNs);
double msSince(long long fromNs, std::chrono::steady_clock::time_point t);

// Set by the bundle's first statement, NativeModules.BenchProbe.mark(), on either side.
std::atomic<long long>& markNs();
// The CPU the first statement ran on: the CPUs of a pinned set may run at different speeds.
std::atomic<int>& markCpu();
inline const char* const markStatement = "NativeModules.BenchProbe.mark();\n";

// Registers the "BenchProbe" native module for the bridge's side.
void registerBenchProbe();

// A libcurl GET; answers the status (-1 when it failed).
long httpGet(const std::string& url, std::string& body);
// The file behind a file:// address, read in 64 KiB pieces.
std::string readFileUrl(const std::string& url);

struct BareRun {
    long long contextReadyNs = 0; // the global context and NativeModules.BenchProbe are made
    long long sourceReadyNs = 0;  // the engine's string of the source is made
};
// A fresh bare context evaluates `source` (whose first statement marks); a source that does not
// reach its first statement ends the benchmark. When `mustComplete`, an exception in it does too.
BareRun evaluateInBareContext(const std::string& source, bool mustComplete);

} // namespace bench
