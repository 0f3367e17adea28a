#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fnd {

// A 128-bit universally unique identifier.
class Uuid {
public:
    // A random (version 4) identifier.
    Uuid();
    // Parses the 8-4-4-4-12 hexadecimal form, either case.
    static std::optional<Uuid> fromString(std::string_view text);

    // The 8-4-4-4-12 hexadecimal form in upper case.
    std::string uuidString() const;
    const std::array<std::uint8_t, 16>& bytes() const { return m_bytes; }

    bool operator==(const Uuid&) const = default;

private:
    explicit Uuid(const std::array<std::uint8_t, 16>& bytes) : m_bytes(bytes) {}
    std::array<std::uint8_t, 16> m_bytes{};
};

} // namespace fnd
