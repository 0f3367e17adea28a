#pragma once

#include <cstddef>
#include <string>

namespace fnd {

// Writes every byte to the descriptor, going on after short writes and interruptions.
bool writeAll(int fd, const void* data, std::size_t size);

// A file for an atomic replacement, made in the directory dirFd as prefix + six random letters and
// digits, opened for writing and locked (flock) for as long as it stays open, so that
// removeAbandonedTemporaries can tell a live write from one that was interrupted. The name goes to
// name; -1 with errno on failure.
int createLockedTemporary(int dirFd, const std::string& prefix, std::string& name);

// Removes the files prefix + six letters and digits in dirFd that no live writer holds locked: what
// writes ended by a kill or a crash left behind. Answers how many went.
int removeAbandonedTemporaries(int dirFd, const std::string& prefix);

} // namespace fnd
