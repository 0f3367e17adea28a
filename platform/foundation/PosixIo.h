#pragma once

#include <cstddef>

namespace fnd {

// Writes every byte to the descriptor, going on after short writes and interruptions.
bool writeAll(int fd, const void* data, std::size_t size);

} // namespace fnd
