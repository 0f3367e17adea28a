#pragma once

#include <string>
#include <string_view>

namespace fnd {

// The value of a hexadecimal digit, or -1.
int hexDigitValue(char c);

// Bytes that `allowed` accepts stay; every other byte becomes "%XX" (upper-case digits).
template <typename Allowed> std::string percentEncode(std::string_view text, Allowed allowed) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (allowed(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// A "%" not followed by two hexadecimal digits stays as it is.
std::string percentDecode(std::string_view text);

} // namespace fnd
