#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// A property every input must keep; a violation is a finding, reported like a crash.
#define FUZZ_CHECK(condition, what)                                                                          \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "property violated: %s (%s)\n", #condition, std::string(what).c_str());     \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)
