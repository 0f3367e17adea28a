#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

// Base64 with the standard alphabet and padding, without line breaks.
class Base64 {
public:
    static std::string encode(std::span<const std::uint8_t> bytes);
    static std::string encode(std::string_view bytes);
    // The encoding after `prefix`, in one text (a data URL without a second copy).
    static std::string encode(std::span<const std::uint8_t> bytes, std::string_view prefix);
    // Absent for text that is not canonical Base64 (bad characters, bad length, bad padding, white
    // space, non-zero bits after the last character).
    static std::optional<std::vector<std::uint8_t>> decode(std::string_view text);
};

} // namespace fnd
