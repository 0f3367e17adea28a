#pragma once

#include "platform/log/Arg.h"

#include <span>
#include <string>
#include <string_view>

namespace oslog {

// printf-style formats of the log: %@ (text or object), %s, %d / %i / %ld / %lld / %u (integers),
// %f / %g (reals), %% and the privacy markers "%{PUBLIC}@", "%{PUBLIC}d", "%{PRIVATE}@" (any case,
// any placeholder). Unmarked integers and reals are shown in clear, unmarked texts and objects are
// private. A placeholder without an argument shows "(null)"; arguments beyond the placeholders are
// ignored.
class Format {
public:
    enum class Privacy { redact, reveal };

    // The stored form redacts private values as "<private>"; reveal shows every value in clear.
    static std::string render(std::string_view format, std::span<const Arg> args, Privacy privacy);
};

} // namespace oslog
