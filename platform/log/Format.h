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

    // The stored form redacts private values as "<private>"; reveal shows every value in clear. A text
    // value longer than maxValueBytes is cut there (at a character's start) and followed by a note
    // with its whole length.
    static std::string render(std::string_view format, std::span<const Arg> args, Privacy privacy);
    static constexpr size_t maxValueBytes = 16 * 1024;
};

} // namespace oslog
