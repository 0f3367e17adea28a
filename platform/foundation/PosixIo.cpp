/*
 * Writes whole buffers to descriptors and manages temporary files named prefix plus six random
 * characters. createLockedTemporary makes such a file exclusively and holds an flock on it while
 * the descriptor stays open. removeAbandonedTemporaries deletes the matching files whose lock it
 * can take, since a writer's lock ends with its process.
 */
#include "platform/foundation/PosixIo.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fnd {

namespace {

constexpr std::size_t suffixLength = 6;
// Sixty-two letters and digits; sizeof letters - 1 leaves out the terminating NUL when picking a
// character.
constexpr const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// True only when the name is exactly the prefix followed by six characters drawn from letters.
bool isTemporaryName(const char* name, const std::string& prefix) {
    const std::size_t length = std::strlen(name);
    if (length != prefix.size() + suffixLength || std::strncmp(name, prefix.c_str(), prefix.size()) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < length; ++i)
        if (!std::strchr(letters, name[i]) || name[i] == '\0')
            return false;
    return true;
}

} // namespace

bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

int createLockedTemporary(int dirFd, const std::string& prefix, std::string& name) {
    // One generator per thread, so concurrent callers never share generator state and need no
    // lock.
    thread_local std::mt19937_64 random{std::random_device{}()};
    // Up to 100 names are tried; only EEXIST, a name already taken, moves on to the next, and
    // running out reports EEXIST.
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix;
        for (std::size_t i = 0; i < suffixLength; ++i)
            name += letters[random() % (sizeof letters - 1)];
        // O_EXCL guarantees the file is new rather than someone else's, and O_NOFOLLOW refuses a
        // symbolic link at that name.
        const int fd =
            ::openat(dirFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        // Only a sweeper that runs between the creation and this lock could take the file for
        // abandoned; the write then fails at its rename and says so.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        return fd;
    }
    errno = EEXIST;
    return -1;
}

int removeAbandonedTemporaries(int dirFd, const std::string& prefix) {
    const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return 0;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryName(entry->d_name, prefix))
            continue;
        // O_NONBLOCK keeps the open from hanging on a special file that happens to match the name;
        // a read-only descriptor is enough for flock.
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        struct stat now {};
        // A live writer holds its lock; a killed one's lock went with its process.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, entry->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_ino == info.st_ino &&
            now.st_dev == info.st_dev && ::unlinkat(dirFd, entry->d_name, 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

} // namespace fnd
