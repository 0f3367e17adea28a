/*
 * Converts bytes to standard padded Base64 text and back, using two tables built at compile time.
 * Encoding turns each whole 3-byte group into text with two pair lookups, then writes the padded
 * tail. Decoding maps each character through the reverse table, where any byte outside the
 * alphabet gets a marker with its top bits set. It rejects a wrong length, a stray character, or
 * non-zero bits left over after the last byte.
 */
#include "platform/foundation/Base64.h"

#include <algorithm>

#include <array>

namespace fnd {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two characters for each 12 bits of input, the first in the high byte.
constexpr std::array<std::uint16_t, 4096> makePairs() {
    std::array<std::uint16_t, 4096> pairs{};
    for (unsigned i = 0; i < 4096; ++i) {
        pairs[i] = static_cast<std::uint16_t>((static_cast<unsigned char>(alphabet[i >> 6]) << 8) |
                                              static_cast<unsigned char>(alphabet[i & 63]));
    }
    return pairs;
}
constexpr auto pairs = makePairs();

constexpr std::uint8_t invalid = 0xFF;
// Each byte outside the alphabet, '=' included, stays 0xFF, which the decoder spots by its top two
// bits.
constexpr std::array<std::uint8_t, 256> makeValues() {
    std::array<std::uint8_t, 256> values{};
    for (auto& v : values)
        v = invalid;
    for (unsigned i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    return values;
}
constexpr auto values = makeValues();

} // namespace

std::string Base64::encode(std::span<const std::uint8_t> bytes, std::string_view prefix) {
    const std::size_t n = bytes.size();
    // The length is the prefix plus four characters for each started 3-byte group: 5 bytes give (5
    // + 2) / 3 * 4 = 8 characters.
    std::string out(prefix.size() + (n + 2) / 3 * 4, '\0');
    std::copy(prefix.begin(), prefix.end(), out.begin());
    char* o = out.data() + prefix.size();
    const std::uint8_t* in = bytes.data();
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        const std::uint32_t v = (std::uint32_t(in[i]) << 16) | (std::uint32_t(in[i + 1]) << 8) | in[i + 2];
        const std::uint16_t hi = pairs[v >> 12];
        const std::uint16_t lo = pairs[v & 0xFFF];
        o[0] = static_cast<char>(hi >> 8);
        o[1] = static_cast<char>(hi & 0xFF);
        o[2] = static_cast<char>(lo >> 8);
        o[3] = static_cast<char>(lo & 0xFF);
        o += 4;
    }
    // One leftover byte gives two characters and "==", and two leftover bytes give three
    // characters and "=".
    if (const std::size_t rest = n - i; rest > 0) {
        const std::uint32_t v =
            (std::uint32_t(in[i]) << 16) | (rest == 2 ? std::uint32_t(in[i + 1]) << 8 : 0);
        o[0] = alphabet[(v >> 18) & 63];
        o[1] = alphabet[(v >> 12) & 63];
        o[2] = rest == 2 ? alphabet[(v >> 6) & 63] : '=';
        o[3] = '=';
    }
    return out;
}

std::string Base64::encode(std::span<const std::uint8_t> bytes) {
    return encode(bytes, {});
}

std::string Base64::encode(std::string_view bytes) {
    return encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<std::vector<std::uint8_t>> Base64::decode(std::string_view text) {
    const std::size_t n = text.size();
    if (n % 4 != 0)
        return std::nullopt;
    if (n == 0)
        return std::vector<std::uint8_t>();
    // Only the last two characters can be padding; an '=' anywhere else maps to invalid and is
    // rejected.
    const std::size_t padding = text[n - 1] == '=' ? (text[n - 2] == '=' ? 2 : 1) : 0;
    // For example, n = 8 with one '=' holds 8 / 4 * 3 - 1 = 5 bytes.
    std::vector<std::uint8_t> out(n / 4 * 3 - padding);
    std::uint8_t* o = out.data();
    // Read as unsigned, so bytes above 127 index the 256-entry table and are never negative.
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t full = padding ? n - 4 : n;
    std::uint8_t bad = 0;
    // Errors are gathered in bad instead of being checked for each group; if any turned up, the
    // partly written output is dropped.
    for (std::size_t i = 0; i < full; i += 4) {
        const std::uint8_t a = values[in[i]], b = values[in[i + 1]], c = values[in[i + 2]],
                           d = values[in[i + 3]];
        bad |= a | b | c | d;
        const std::uint32_t v =
            (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (std::uint32_t(c) << 6) | d;
        o[0] = static_cast<std::uint8_t>(v >> 16);
        o[1] = static_cast<std::uint8_t>(v >> 8);
        o[2] = static_cast<std::uint8_t>(v);
        o += 3;
    }
    // Only valid values are below 64: any invalid character sets the top bits.
    if (bad & 0xC0)
        return std::nullopt;
    if (padding) {
        const std::uint8_t a = values[in[n - 4]], b = values[in[n - 3]];
        const std::uint8_t c = padding == 1 ? values[in[n - 2]] : 0;
        if ((a | b | c) & 0xC0)
            return std::nullopt;
        const std::uint32_t v = (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (std::uint32_t(c) << 6);
        // Bits beyond the last byte must be zero, so that each text decodes from one encoding only.
        if (padding == 2 ? (v & 0xFFFF) != 0 : (v & 0xFF) != 0)
            return std::nullopt;
        o[0] = static_cast<std::uint8_t>(v >> 16);
        if (padding == 1)
            o[1] = static_cast<std::uint8_t>(v >> 8);
    }
    return out;
}

} // namespace fnd
