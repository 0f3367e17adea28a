#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace support {

// A gzip stream of `head`, then `count` copies of `fill`, then `tail`, made in moments whatever its
// unpacked size: one compressed mebibyte of `fill` is repeated. For answers that unpack to far more than
// they take on the wire.
std::string gzipped(std::string_view head, char fill, std::uint64_t count, std::string_view tail = {});

} // namespace support
