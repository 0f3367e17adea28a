/*
 * Makes random version 4 identifiers and converts them to and from the 36-character 8-4-4-4-12
 * text form. The default constructor draws two 64-bit values from a per-thread generator and then
 * sets the version and variant bits. fromString and uuidString walk the same dash positions in
 * opposite directions, so text from uuidString parses back to an equal value.
 */
#include "platform/foundation/Uuid.h"

#include "platform/foundation/PercentEncoding.h"

#include <random>

namespace fnd {

namespace {
} // namespace

Uuid::Uuid() {
    // Seeded once per thread from the system's entropy source.
    thread_local std::mt19937_64 generator([] {
        std::random_device device;
        // Eight entropy draws go through seed_seq so that the 64-bit engine's state starts from
        // more than one 32-bit value.
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }());
    const std::uint64_t hi = generator();
    const std::uint64_t lo = generator();
    for (int i = 0; i < 8; ++i) {
        // Bytes are taken big-endian: i = 0 takes the top byte of hi (shift 56) and i = 7 the
        // lowest (shift 0); lo fills bytes 8 to 15 the same way.
        m_bytes[i] = static_cast<std::uint8_t>(hi >> (56 - 8 * i));
        m_bytes[8 + i] = static_cast<std::uint8_t>(lo >> (56 - 8 * i));
    }
    // Keeps the low nibble and sets the high nibble to 4, e.g. 0xA7 becomes 0x47.
    m_bytes[6] = static_cast<std::uint8_t>((m_bytes[6] & 0x0F) | 0x40); // version 4
    // Sets the top two bits to 10, e.g. 0xFF becomes 0xBF.
    m_bytes[8] = static_cast<std::uint8_t>((m_bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
}

std::optional<Uuid> Uuid::fromString(std::string_view text) {
    if (text.size() != 36)
        return std::nullopt;
    std::array<std::uint8_t, 16> bytes{};
    std::size_t b = 0;
    for (std::size_t i = 0; i < 36;) {
        // Dashes must sit at offsets 8, 13, 18 and 23. Each dash advances one character and every
        // other step consumes two hex digits, so exactly 16 bytes are filled.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-')
                return std::nullopt;
            ++i;
            continue;
        }
        const int hi = hexDigitValue(text[i]);
        // Hex pairs begin at the start of each group and the groups have even lengths, so i + 1 is
        // at most 35.
        const int lo = hexDigitValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes[b++] = static_cast<std::uint8_t>(hi * 16 + lo);
        i += 2;
    }
    return Uuid(bytes);
}

std::string Uuid::uuidString() const {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < 16; ++i) {
        // A dash before bytes 4, 6, 8 and 10 gives groups of 8, 4, 4, 4 and 12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out.push_back('-');
        out.push_back(hex[m_bytes[i] >> 4]);
        out.push_back(hex[m_bytes[i] & 15]);
    }
    return out;
}

} // namespace fnd
