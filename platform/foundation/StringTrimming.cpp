#include "platform/foundation/StringTrimming.h"

#include <cstdint>

namespace fnd {

namespace {

bool isWhitespace(char32_t c) {
    switch (c) {
    case 0x09:
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

// Length of the UTF-8 sequence that starts at `s[i]`, with its code point; a stray byte counts alone.
std::size_t decodeAt(std::string_view s, std::size_t i, char32_t& out) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
        out = 0xFFFD;
        return 1;
    }
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        auto cont = static_cast<unsigned char>(s[i + k]);
        if ((cont >> 6) != 0x2) {
            out = 0xFFFD;
            return 1;
        }
        c = (c << 6) | (cont & 0x3F);
    }
    out = c;
    return n;
}

} // namespace

std::string trimmingWhitespaces(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        char32_t c;
        auto n = decodeAt(text, begin, c);
        if (!isWhitespace(c))
            break;
        begin += n;
    }
    // Scan forward to find where the trailing run of white space starts.
    std::size_t end = begin, i = begin;
    while (i < text.size()) {
        char32_t c;
        auto n = decodeAt(text, i, c);
        i += n;
        if (!isWhitespace(c))
            end = i;
    }
    return std::string(text.substr(begin, end - begin));
}

} // namespace fnd
