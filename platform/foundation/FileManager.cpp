#include "platform/foundation/FileManager.h"

#include "platform/foundation/AppContainer.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/PosixIo.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fnd {

namespace {

// Starts true, so openBeneath tries openat2 first; only the testing switch stores to it, and false
// forces the component-by-component walk.
std::atomic<bool> g_useOpenat2{true};

// A "file://" address stands for its path; anything else is a path already.
std::string pathOf(const std::string& text) {
    if (text.rfind("file://", 0) != 0)
        return text;
    std::string rest = text.substr(7);
    const size_t slash = rest.find('/');
    rest = slash == std::string::npos ? "/" : rest.substr(slash);
    return percentDecode(rest);
}

std::string lastComponent(const std::string& path) {
    // Trailing slashes are dropped first, so "/a/b/" yields "b"; "/" keeps its single slash and
    // yields the empty string, which locate rejects as a name.
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string folderOf(const std::string& path) {
    // Trims like lastComponent: "/a/b" gives "/a", "/a" gives "/", and a bare "a" with no slash
    // gives ".".
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const size_t slash = p.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : p.substr(0, slash);
}

// Owns one descriptor and closes it on destruction or reset; copying is deleted, and a move hands
// over ownership, leaving the source at -1 so that it closes nothing.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    Fd(Fd&& other) noexcept : m_fd(other.release()) {}
    Fd& operator=(Fd&& other) noexcept {
        reset(other.release());
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // Closes the held descriptor before taking the new one; a negative value means none is held.
    void reset(int fd = -1) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// Failures of the kernel that mean "this would leave the container": a link met where none may be,
// or a walk that ended up beneath another root.
int confined(int err) {
    // Mapping both to EACCES makes callers report a permission failure, the same error locate
    // gives for a path outside the container.
    return err == ELOOP || err == EXDEV ? EACCES : err;
}

// Opens the directory at relative (no "..", ".", or empty components, no links in it) beneath root,
// without following any link: the kernel does it in one step where it can, else one component at a
// time.
Fd openBeneath(int rootFd, const std::string& relative, int& err) {
    // An empty relative path means the root itself; a duplicate is returned so the caller's Fd can
    // close it without closing rootFd.
    if (relative.empty()) {
        const int fd = ::fcntl(rootFd, F_DUPFD_CLOEXEC, 0);
        err = fd < 0 ? errno : 0;
        return Fd(fd);
    }
    if (g_useOpenat2.load(std::memory_order_relaxed)) {
        open_how how{};
        how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
        // RESOLVE_BENEATH fails with EXDEV on any escape above rootFd and RESOLVE_NO_SYMLINKS
        // fails with ELOOP on any link; confined turns both into EACCES.
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const long fd = ::syscall(SYS_openat2, rootFd, relative.c_str(), &how, sizeof how);
        if (fd >= 0) {
            err = 0;
            return Fd(static_cast<int>(fd));
        }
        // Only errors saying openat2 itself is unavailable fall through to the walk; any other
        // failure, such as ENOENT for a missing component, is final.
        if (errno != ENOSYS && errno != EPERM && errno != E2BIG) {
            err = confined(errno);
            return Fd();
        }
        // An older kernel, or a sandbox that forbids the call: the walk below.
    }
    // The walk starts from a duplicate of rootFd and replaces it with each opened component, so at
    // most two descriptors are open at a time.
    Fd current(::fcntl(rootFd, F_DUPFD_CLOEXEC, 0));
    size_t start = 0;
    while (current && start < relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string part = relative.substr(start, end - start);
        start = end + 1;
        // Empty, "." and ".." parts are refused as leaving the container: "a//b" fails on its
        // empty middle part, while "a/" ends the loop after "a" without producing an empty part.
        if (part.empty() || part == "." || part == "..") {
            err = EACCES;
            return Fd();
        }
        // O_NOFOLLOW with O_DIRECTORY makes a link or a non-directory component fail instead of
        // being entered.
        Fd next(::openat(current.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next) {
            err = confined(errno);
            return Fd();
        }
        current = std::move(next);
    }
    // current can only be empty here when the first duplicate failed, since every later failure
    // returns early, so errno still holds that failure.
    err = current ? 0 : errno;
    return current;
}

// A path inside the container, ready for *at calls: the directory that holds the item, opened beneath
// the container without following links, and the item's name in it ("." for the container itself).
struct Located {
    // The parent directory opened with O_PATH; it is empty when locating failed, and err then says
    // why.
    Fd folder;
    std::string name;
    std::string relative; // the item's path below the container, "" for the container
    int err = 0;          // why it could not be located: EACCES for outside the container
};

// What the path names, normalised once: with followItem, a link at the end is resolved too (the
// operations on content); without it, the item is the entry itself (remove, move), and its name must
// be a real one. The check and the act both use the one normalised form.
Located locate(const std::string& text, bool followItem) {
    Located located;
    const std::string path = pathOf(text);
    // An empty path or one with an embedded nul is refused, because the C calls below would see a
    // shorter name than the one given.
    if (path.empty() || path.find('\0') != std::string::npos) {
        located.err = EACCES;
        return located;
    }
    std::string resolved;
    // With followItem the whole path goes through AppContainer::resolve. Otherwise only the folder
    // does and the final name is appended as written, so a link at the end stays the link.
    if (followItem) {
        resolved = AppContainer::resolve(path);
    } else {
        const std::string name = lastComponent(path);
        // "." and ".." would name the folder or its parent rather than an entry in it, so remove
        // and move refuse them.
        if (name.empty() || name == "." || name == ".." || name == "/") {
            located.err = EACCES;
            return located;
        }
        resolved = AppContainer::resolve(folderOf(path));
        // Avoids a double slash when the folder resolves to "/": "/" with "x" gives "/x", and "/a"
        // with "x" gives "/a/x".
        resolved += (resolved == "/" ? "" : "/") + name;
    }
    const std::string root = AppContainer::home();
    std::string relative;
    // The container itself is accepted only for content operations; without followItem it is
    // refused, so removeItem and moveItem can never act on it.
    if (resolved == root) {
        if (!followItem) {
            located.err = EACCES;
            return located;
        }
    } else if (resolved.size() > root.size() && resolved.compare(0, root.size(), root) == 0 &&
               resolved[root.size()] == '/') {
        // A slash must follow the root, so with root "/r/app" the path "/r/apple/x" is refused
        // while "/r/app/x" gives relative "x".
        relative = resolved.substr(root.size() + 1);
    } else {
        located.err = EACCES;
        return located;
    }
    // What the system could not name in one path is no path, whichever way it is opened below.
    if (relative.size() >= PATH_MAX) {
        located.err = ENAMETOOLONG;
        return located;
    }
    // The root is opened afresh on each call and closed when rootFd leaves scope; openBeneath
    // returns a descriptor of its own.
    Fd rootFd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!rootFd) {
        located.err = errno;
        return located;
    }
    const size_t slash = relative.rfind('/');
    const std::string parent = slash == std::string::npos ? std::string() : relative.substr(0, slash);
    // For relative "Documents/x.txt" the parent is "Documents" and the name "x.txt"; for "x" the
    // parent is "", so the folder is the root itself; for the container the name is ".".
    located.name = relative.empty() ? "." : relative.substr(slash == std::string::npos ? 0 : slash + 1);
    located.relative = relative;
    // On failure openBeneath leaves folder empty and sets err, so callers test folder first and
    // read err for the reason.
    located.folder = openBeneath(rootFd.get(), parent, located.err);
    return located;
}

Error makeError(long code, std::string description) {
    return Error{ErrorDomain::cocoa, code, std::move(description)};
}

void report(Error* error, Error value) {
    // Lets callers pass a null Error pointer when they only need the boolean or optional result.
    if (error)
        *error = std::move(value);
}

std::string quoted(const std::string& path) {
    // Only the last component goes between the curly quotes, so messages name the file, not its
    // full path.
    return "\u201c" + lastComponent(path) + "\u201d";
}

Error readError(const std::string& path, int err) {
    // EACCES also covers confined escapes, so a path outside the container reads as a permission
    // failure; EISDIR, which readFile passes for a non-regular file, falls to the generic message.
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return makeError(CocoaErrorCode::fileReadNoSuchFile,
                         "The file " + quoted(path) +
                             " couldn\u2019t be opened because there is no such file.");
    case EACCES:
    case EPERM:
        return makeError(CocoaErrorCode::fileReadNoPermission,
                         "The file " + quoted(path) +
                             " couldn\u2019t be opened because you don\u2019t have permission to view it.");
    case ENAMETOOLONG:
        return makeError(CocoaErrorCode::fileReadInvalidFileName,
                         "The file couldn\u2019t be opened because the file name is too long.");
    default:
        return makeError(CocoaErrorCode::fileReadUnknown,
                         "The file " + quoted(path) + " couldn\u2019t be opened.");
    }
}

Error writeError(const std::string& path, int err) {
    // ENOENT and ENOTDIR are reported against the enclosing folder; EROFS joins the permission
    // case, and ENOSPC and EDQUOT both count as out of space.
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return makeError(CocoaErrorCode::fileNoSuchFile,
                         "The folder " + quoted(folderOf(path)) + " doesn\u2019t exist.");
    case EACCES:
    case EPERM:
    case EROFS:
        return makeError(CocoaErrorCode::fileWriteNoPermission,
                         "You don\u2019t have permission to save the file " + quoted(path) +
                             " in the folder " + quoted(folderOf(path)) + ".");
    case EEXIST:
        return makeError(CocoaErrorCode::fileWriteFileExists,
                         "The file " + quoted(path) +
                             " couldn\u2019t be saved because a file with the same name already exists.");
    case ENOSPC:
    case EDQUOT:
        return makeError(CocoaErrorCode::fileWriteOutOfSpace,
                         "The file " + quoted(path) +
                             " couldn\u2019t be saved because there isn\u2019t enough space.");
    case ENAMETOOLONG:
        return makeError(CocoaErrorCode::fileWriteInvalidFileName,
                         "The file couldn\u2019t be saved because the file name is too long.");
    default:
        return makeError(CocoaErrorCode::fileWriteUnknown,
                         "The file " + quoted(path) + " couldn\u2019t be saved.");
    }
}

// The entries of a directory (without "." and ".."), each with whether it is a directory (a link to
// one is not).
std::vector<std::pair<std::string, bool>> entriesOf(int dirFd) {
    std::vector<std::pair<std::string, bool>> entries;
    // A fresh descriptor for "." is opened because fdopendir takes ownership of it and closedir
    // closes it, which leaves dirFd open for the caller.
    const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // An unreadable directory yields an empty list, so walks treat it as empty instead of failing
    // here.
    if (listFd < 0)
        return entries;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return entries;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        bool isDirectory = entry->d_type == DT_DIR;
        // When d_type is unknown, fstatat without following decides, so a link to a directory
        // still counts as a non-directory.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            isDirectory =
                ::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
        }
        entries.emplace_back(entry->d_name, isDirectory);
    }
    ::closedir(dir);
    return entries;
}

// One directory of a walk through a tree: its entries, how far the walk is through them, and its
// identity, to check the way back up.
struct Level {
    std::vector<std::pair<std::string, bool>> entries;
    // Index of the next entry to handle; the walk resumes from it after coming back up from a
    // child.
    size_t next = 0;
    std::string name;
    dev_t dev = 0;
    ino_t ino = 0;
};

// All entries are read up front, so entries removed during the walk do not disturb the iteration.
Level levelOf(int fd, std::string name) {
    Level level;
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
        level.dev = info.st_dev;
        level.ino = info.st_ino;
    }
    level.entries = entriesOf(fd);
    level.name = std::move(name);
    return level;
}

// Back to the directory the walk came from, by "..", as long as it is the one the walk left: a tree
// of any depth is walked with two descriptors, and a directory moved meanwhile stops the walk.
bool ascend(Fd& current, const Level& parent) {
    // The ".." reached from the child must have the device and inode recorded when the parent was
    // entered. If the child was moved meanwhile they differ, and the walk stops instead of acting
    // in some other directory.
    Fd up(::openat(current.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    if (!up || ::fstat(up.get(), &info) != 0 || info.st_dev != parent.dev || info.st_ino != parent.ino)
        return false;
    current = std::move(up);
    return true;
}

// Opens only a real directory: with O_NOFOLLOW a link fails instead of being entered, so walks
// cannot leave the tree through one.
Fd openDirectoryEntry(int folder, const std::string& name) {
    return Fd(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Removes the directory name in folder with everything below it, following no link. The first
// failure's errno, or 0.
int removeTree(int folder, const std::string& name) {
    // The top is opened without following, and a failure returns the open's errno with nothing
    // removed.
    Fd current = openDirectoryEntry(folder, name);
    if (!current)
        return errno;
    int failure = 0;
    std::vector<Level> levels;
    // Invariant: current is always the open directory of levels.back().
    levels.push_back(levelOf(current.get(), name));
    // For d holding f and e/g: f is unlinked, e is entered and g unlinked; e is then finished, so
    // the walk ascends to d and removes e; d is finished last, the loop ends, and d is removed
    // from folder.
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next < level.entries.size()) {
            const auto& [entry, isDirectory] = level.entries[level.next++];
            // Files and links are unlinked where they stand. ENOENT means already gone and is no
            // failure, and only the first other errno is kept while the walk goes on.
            if (!isDirectory) {
                if (::unlinkat(current.get(), entry.c_str(), 0) != 0 && errno != ENOENT && !failure)
                    failure = errno;
                continue;
            }
            Fd child = openDirectoryEntry(current.get(), entry);
            // A subdirectory that cannot be opened is left in place, so its parent's removal fails
            // later; the first errno recorded is the one returned.
            if (!child) {
                if (errno != ENOENT && !failure)
                    failure = errno;
                continue;
            }
            levels.push_back(levelOf(child.get(), entry));
            current = std::move(child);
            continue;
        }
        // The finished directory's name is copied before pop_back, because the reference into
        // levels dies with it.
        const std::string done = level.name;
        levels.pop_back();
        if (levels.empty())
            break;
        // Only after the identity check confirms the parent is the emptied child removed by name;
        // a failed check returns at once, with EBUSY if nothing failed before.
        if (!ascend(current, levels.back()))
            return failure ? failure : EBUSY;
        if (::unlinkat(current.get(), done.c_str(), AT_REMOVEDIR) != 0 && !failure)
            failure = errno;
    }
    // current still holds the top directory; it is closed before that directory is removed from
    // folder.
    current.reset();
    if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0 && !failure)
        failure = errno;
    return failure;
}

// Every entry below the directory, a directory before its content, as paths relative to it.
std::vector<std::string> listTree(Fd current) {
    std::vector<std::string> paths;
    std::vector<Level> levels;
    // The top level has an empty name, and prefix holds current's path below the top, ending in
    // "/" whenever it is not empty.
    levels.push_back(levelOf(current.get(), ""));
    std::string prefix;
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next < level.entries.size()) {
            const auto& [entry, isDirectory] = level.entries[level.next++];
            // Each entry is recorded before a directory is entered, so for a directory "a" holding
            // "b" the order is "a" then "a/b".
            paths.push_back(prefix + entry);
            if (!isDirectory)
                continue;
            Fd child = openDirectoryEntry(current.get(), entry);
            if (!child)
                continue; // unreadable: listed, not walked into
            levels.push_back(levelOf(child.get(), entry));
            prefix += entry + "/";
            current = std::move(child);
            continue;
        }
        const size_t nameLength = level.name.size();
        levels.pop_back();
        // When the walk cannot confirm its way back up, it stops and returns the paths gathered so
        // far.
        if (levels.empty() || !ascend(current, levels.back()))
            break;
        // Strips the finished directory's name and its slash: leaving "b" turns prefix "a/b/" into
        // "a/".
        prefix.resize(prefix.size() - nameLength - 1);
    }
    return paths;
}

// Copies through a 64 KiB stack buffer until read returns 0. An interrupted read is retried; any
// other read or write failure returns false and leaves errno for the caller.
bool copyFileContent(int fromFd, int toFd) {
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fromFd, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (!writeAll(toFd, buffer, static_cast<size_t>(n)))
            return false;
    }
}

// Copies the item name in fromFolder to toName in toFolder, a directory with its content, links as
// links (a move to another file system). The errno of the first failure, or 0.
int copyItem(int fromFolder, const std::string& fromName, int toFolder, const std::string& toName,
             int depth) {
    struct stat info {};
    // The source is examined without following, so a link is copied as a link and never as the
    // item it points to.
    if (::fstatat(fromFolder, fromName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (S_ISLNK(info.st_mode)) {
        std::vector<char> target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
        const ssize_t n = ::readlinkat(fromFolder, fromName.c_str(), target.data(), target.size());
        if (n < 0)
            return errno;
        // readlinkat adds no nul, so the result is cut to n bytes and a terminator is appended
        // before symlinkat.
        target.resize(static_cast<size_t>(n));
        target.push_back('\0');
        return ::symlinkat(target.data(), toFolder, toName.c_str()) == 0 ? 0 : errno;
    }
    if (S_ISREG(info.st_mode)) {
        Fd from(::openat(fromFolder, fromName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!from)
            return errno;
        // O_EXCL makes an existing destination fail with EEXIST instead of being overwritten; the
        // permission bits come from the source.
        Fd to(::openat(toFolder, toName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       info.st_mode & 07777));
        if (!to)
            return errno;
        return copyFileContent(from.get(), to.get()) ? 0 : errno;
    }
    // Devices, FIFOs and sockets are not copied.
    if (!S_ISDIR(info.st_mode))
        return ENOTSUP;
    // Each level holds two descriptors; far deeper trees than any real one stay within the limit.
    if (depth > 200)
        return ENAMETOOLONG;
    // The directory is created before its content, with the source's permission bits.
    if (::mkdirat(toFolder, toName.c_str(), info.st_mode & 07777) != 0)
        return errno;
    Fd from = openDirectoryEntry(fromFolder, fromName);
    Fd to = openDirectoryEntry(toFolder, toName);
    if (!from || !to)
        return errno;
    // Each entry recurses at depth + 1, and the first error stops the copy, leaving whatever was
    // already copied; moveItem then removes the partial copy.
    for (const auto& [entry, isDirectory] : entriesOf(from.get())) {
        (void)isDirectory;
        if (const int err = copyItem(from.get(), entry, to.get(), entry, depth + 1))
            return err;
    }
    return 0;
}

// Decides by the entry itself, without following: a directory is removed with its tree, and
// anything else, including a link to a directory, is unlinked.
int removeEntry(int folder, const std::string& name) {
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (S_ISDIR(info.st_mode))
        return removeTree(folder, name);
    return ::unlinkat(folder, name.c_str(), 0) == 0 ? 0 : errno;
}

} // namespace

std::vector<std::string> searchPathForDirectories(SearchPathDirectory directory, SearchPathDomainMask,
                                                  bool expandTilde) {
    std::string relative;
    switch (directory) {
    case SearchPathDirectory::documents:
        relative = "Documents";
        break;
    case SearchPathDirectory::library:
        relative = "Library";
        break;
    case SearchPathDirectory::applicationSupport:
        relative = "Library/Application Support";
        break;
    }
    // The domain mask is ignored and the list holds exactly one path: with expandTilde, documents
    // gives the container home plus "/Documents", otherwise "~/Documents".
    return {expandTilde ? AppContainer::home() + "/" + relative : "~/" + relative};
}

std::shared_ptr<FileManager> FileManager::defaultManager() {
    // Created once on the first call; every caller shares the one instance.
    static const std::shared_ptr<FileManager> manager(new FileManager);
    return manager;
}

void FileManager::useKernelBeneathResolutionForTesting(bool use) {
    // Setting false makes openBeneath skip openat2 and use its walk, so tests can exercise the
    // walk on kernels that have openat2.
    g_useOpenat2.store(use);
}

bool FileManager::fileExists(const std::string& path) const {
    bool isDirectory = false;
    return fileExists(path, isDirectory);
}

bool FileManager::fileExists(const std::string& text, bool& isDirectory) const {
    isDirectory = false;
    // The path is located with its final link resolved, but the named entry is examined without
    // following; any failure to locate or stat reads as absent.
    const Located item = locate(text, true);
    if (!item.folder)
        return false;
    struct stat info {};
    if (::fstatat(item.folder.get(), item.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    isDirectory = S_ISDIR(info.st_mode);
    return true;
}

bool FileManager::createDirectory(const std::string& text, bool withIntermediateDirectories,
                                  Error* error) const {
    const std::string path = pathOf(text);
    Located item = locate(path, true);
    // Only a refusal for leaving the container is final here; other locate failures are handled
    // once it is known whether the parent exists.
    if (item.err == EACCES) {
        report(error, writeError(path, EACCES));
        return false;
    }
    if (item.folder) {
        struct stat info {};
        // An existing directory counts as success, so repeating the call changes nothing; any
        // other existing item is reported as a file in the way.
        if (::fstatat(item.folder.get(), item.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISDIR(info.st_mode))
                return true;
            report(error, writeError(path, EEXIST));
            return false;
        }
        // EEXIST from mkdirat, when another creator got there first, is accepted only if what now
        // exists is a directory.
        if (::mkdirat(item.folder.get(), item.name.c_str(), 0755) == 0 || errno == EEXIST) {
            if (::fstatat(item.folder.get(), item.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISDIR(info.st_mode))
                return true;
            report(error, writeError(path, EEXIST));
            return false;
        }
        report(error, writeError(path, confined(errno)));
        return false;
    }
    // Without intermediate creation, or when the parent failed for a reason other than being
    // missing, the locate error is reported as it is.
    if (!withIntermediateDirectories || item.err != ENOENT) {
        report(error, writeError(path, item.err));
        return false;
    }
    // Each missing folder made and entered in turn below the container, none of them through a link.
    const std::string root = AppContainer::home();
    // Starting again from the root, each component is made and then opened with O_NOFOLLOW, so a
    // link in the path stops the walk. For relative "a/b/c" with only "a" present, a is kept, then
    // b and c are created.
    Fd current(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    size_t start = 0;
    const std::string& relative = item.relative;
    while (current && start < relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string part = relative.substr(start, end - start);
        start = end + 1;
        // EEXIST is expected for components that already exist; the open below checks that they
        // are directories.
        if (::mkdirat(current.get(), part.c_str(), 0755) != 0 && errno != EEXIST) {
            report(error, writeError(path, confined(errno)));
            return false;
        }
        Fd next(::openat(current.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next) {
            const int err = errno;
            // ENOTDIR here means a file sits where a folder is needed, so it is reported as an
            // existing item.
            report(error, writeError(path, err == ENOTDIR ? EEXIST : confined(err)));
            return false;
        }
        current = std::move(next);
    }
    // current can only be empty here when the root itself could not be opened, because every later
    // failure returns inside the loop.
    if (!current) {
        report(error, writeError(path, errno));
        return false;
    }
    return true;
}

bool FileManager::removeItem(const std::string& text, Error* error) const {
    const std::string path = pathOf(text);
    const std::string name = quoted(path);
    // Located without following, so a link is removed itself and never what it points to.
    const Located item = locate(path, false);
    const auto denied = [&] {
        report(error,
               makeError(
                   CocoaErrorCode::fileWriteNoPermission,
                   name + " couldn\u2019t be removed because you don\u2019t have permission to access it."));
        return false;
    };
    if (item.err == EACCES || item.err == EPERM)
        return denied();
    struct stat info {};
    if (!item.folder || ::fstatat(item.folder.get(), item.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        report(error, makeError(CocoaErrorCode::fileNoSuchFile,
                                name + " couldn\u2019t be removed because it doesn\u2019t exist."));
        return false;
    }
    // ENOENT after the successful stat means the item vanished in between, which counts as
    // removed.
    const int err = removeEntry(item.folder.get(), item.name);
    if (err == 0 || err == ENOENT)
        return true;
    if (err == EACCES || err == EPERM)
        return denied();
    report(error, makeError(CocoaErrorCode::fileWriteUnknown, name + " couldn\u2019t be removed."));
    return false;
}

bool FileManager::moveItem(const std::string& fromText, const std::string& toText, Error* error) const {
    const std::string from = pathOf(fromText);
    const std::string to = pathOf(toText);
    const std::string names = quoted(from) + " couldn\u2019t be moved";
    const Located source = locate(from, false);
    // Both ends are located without following, so links move as links; a refusal on either side is
    // reported as a permission failure on the destination folder.
    const Located destination = locate(to, false);
    if (source.err == EACCES || destination.err == EACCES) {
        report(error, makeError(CocoaErrorCode::fileWriteNoPermission,
                                names + " because you don\u2019t have permission to access " +
                                    quoted(folderOf(to)) + "."));
        return false;
    }
    struct stat info {};
    if (!source.folder ||
        ::fstatat(source.folder.get(), source.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        report(error, makeError(CocoaErrorCode::fileNoSuchFile,
                                "The file " + quoted(from) + " doesn\u2019t exist."));
        return false;
    }
    if (!destination.folder) {
        report(error,
               makeError(CocoaErrorCode::fileNoSuchFile,
                         names + " because the folder " + quoted(folderOf(to)) + " doesn\u2019t exist."));
        return false;
    }
    const bool isDirectory = S_ISDIR(info.st_mode);
    // An existing destination is refused before any rename, whatever kind of item it is.
    if (::fstatat(destination.folder.get(), destination.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        report(error, makeError(CocoaErrorCode::fileWriteFileExists,
                                names + " to " + quoted(folderOf(to)) +
                                    " because an item with the same name already exists."));
        return false;
    }
    // A directory moved into itself would leave the container's tree.
    if (isDirectory &&
        destination.relative.compare(0, source.relative.size() + 1, source.relative + "/") == 0) {
        // With source "a", a destination "a/b" matches the prefix "a/" and is refused, while
        // "ab/x" does not match.
        report(error, makeError(CocoaErrorCode::fileWriteUnknown, names + "."));
        return false;
    }
    const int fromFd = source.folder.get();
    const int toFd = destination.folder.get();
    int err = 0;
    // RENAME_NOREPLACE makes the kernel refuse a destination that appeared after the check above.
    if (::renameat2(fromFd, source.name.c_str(), toFd, destination.name.c_str(), RENAME_NOREPLACE) != 0) {
        err = errno;
        if (err == EINVAL || err == ENOSYS) { // a file system without no-replace renames; checked above
            err = ::renameat(fromFd, source.name.c_str(), toFd, destination.name.c_str()) == 0 ? 0 : errno;
        }
    }
    if (err == EXDEV) {
        // Across file systems the item is copied from depth 0 and then the source is removed; that
        // removal's result is not checked, so the move succeeds once the copy is complete.
        err = copyItem(fromFd, source.name, toFd, destination.name, 0);
        if (err == 0) {
            removeEntry(fromFd, source.name);
            return true;
        }
        // A failed copy removes whatever part reached the destination, then falls through to
        // report the copy's error.
        removeEntry(toFd, destination.name);
    }
    if (err == 0)
        return true;
    // EEXIST or ENOTEMPTY from the rename means something now occupies the destination.
    if (err == EEXIST || err == ENOTEMPTY)
        report(error, makeError(CocoaErrorCode::fileWriteFileExists,
                                names + " to " + quoted(folderOf(to)) +
                                    " because an item with the same name already exists."));
    else if (err == EACCES || err == EPERM)
        report(error, makeError(CocoaErrorCode::fileWriteNoPermission,
                                names + " because you don\u2019t have permission to access " +
                                    quoted(folderOf(to)) + "."));
    else if (err == ENOSPC || err == EDQUOT)
        report(error, writeError(to, err));
    else
        report(error, makeError(CocoaErrorCode::fileWriteUnknown, names + "."));
    return false;
}

std::optional<std::vector<uint8_t>> FileManager::contents(const std::string& path) const {
    // Same as readFile, with no error reported.
    return readFile(path, nullptr);
}

std::optional<std::vector<uint8_t>> FileManager::readFile(const std::string& text, Error* error) const {
    const std::string path = pathOf(text);
    const Located item = locate(path, true);
    if (!item.folder) {
        report(error, readError(path, item.err));
        return std::nullopt;
    }
    // O_NONBLOCK keeps the open from blocking on a FIFO, and O_NOFOLLOW refuses a link still
    // standing at the name.
    Fd file(::openat(item.folder.get(), item.name.c_str(),
                     O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!file) {
        report(error, readError(path, confined(errno)));
        return std::nullopt;
    }
    struct stat info {};
    // Anything but a regular file is refused with EISDIR, which readError turns into the generic
    // could-not-be-opened message.
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        report(error, readError(path, EISDIR));
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    // The size is a hint: a file that changes while it is read, or one without a size, is read to its end.
    size_t filled = 0;
    // One byte beyond the reported size lets the read that returns 0 happen without growing the
    // buffer: a 10-byte file gets 11 bytes, reads 10, then reads 0 and is cut back to 10. A size
    // of 0 starts at 64 KiB.
    bytes.resize(info.st_size > 0 ? static_cast<size_t>(info.st_size) + 1 : 64 * 1024);
    for (;;) {
        // A full buffer doubles before the next read.
        if (filled == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            report(error, readError(path, errno));
            return std::nullopt;
        }
        if (n == 0)
            break;
        filled += static_cast<size_t>(n);
    }
    bytes.resize(filled);
    return bytes;
}

namespace {
// The name of an atomic write's temporary file is the target's, shortened so that it stays a valid name.
std::string temporaryPrefix(const std::string& name) {
    // For "notes.txt" the prefix is ".notes.txt."; a name over 200 bytes is cut so that the prefix
    // plus what createLockedTemporary adds still fits in a file name.
    return "." + name.substr(0, 200) + ".";
}
} // namespace

bool FileManager::writeFile(const std::string& text, const std::vector<uint8_t>& bytes, bool atomically,
                            Error* error) const {
    const std::string path = pathOf(text);
    // Through a link the write replaces what the link points to (inside the container), not the link.
    const Located item = locate(path, true);
    if (!item.folder) {
        report(error, writeError(path, item.err));
        return false;
    }
    const int folder = item.folder.get();
    struct stat info {};
    // An existing directory at the name is refused as an existing item; a file or a missing name
    // goes on.
    if (::fstatat(folder, item.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode)) {
        report(error, writeError(path, EEXIST));
        return false;
    }
    if (!atomically) {
        // A non-atomic write truncates the file in place, so a failure midway leaves partial
        // content.
        Fd file(::openat(folder, item.name.c_str(),
                         O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
        if (!file) {
            report(error, writeError(path, errno == EISDIR ? EEXIST : confined(errno)));
            return false;
        }
        const bool written = writeAll(file.get(), bytes.data(), bytes.size());
        // errno is saved before close, which may overwrite it; a close failure after a full write
        // reports close's errno, otherwise the write's errno is reported.
        const int err = errno;
        if (::close(file.release()) != 0 || !written) {
            report(error, writeError(path, written ? errno : err));
            return false;
        }
        return true;
    }
    std::string temporary;
    // The temporary is created in the target's own folder, so the rename below stays on one file
    // system and replaces the target in one step.
    Fd file(createLockedTemporary(folder, temporaryPrefix(item.name), temporary));
    if (!file) {
        report(error, writeError(path, confined(errno)));
        return false;
    }
    ::fchmod(file.get(), 0644);
    bool done = writeAll(file.get(), bytes.data(), bytes.size());
    int err = errno;
    // Renamed while still open, so the lock marks the temporary file as live until it has its name.
    if (done && ::renameat(folder, temporary.c_str(), folder, item.name.c_str()) != 0) {
        done = false;
        err = errno;
    }
    // On any failure the temporary is unlinked and the target is left as it was.
    if (!done)
        ::unlinkat(folder, temporary.c_str(), 0);
    if (::close(file.release()) != 0 && done) {
        // The data is in place; a failure to close after the rename says nothing new about it.
    }
    if (!done) {
        report(error, writeError(path, err));
        return false;
    }
    return true;
}

int FileManager::removeInterruptedWrites(const std::string& path) const {
    // Looks in the folder of the resolved path for leftovers named with the same prefix writeFile
    // gives its temporaries; for the container itself, or a path that cannot be located, it
    // returns 0.
    const Located item = locate(path, true);
    if (!item.folder || item.name == ".")
        return 0;
    return removeAbandonedTemporaries(item.folder.get(), temporaryPrefix(item.name));
}

std::optional<std::vector<std::string>> FileManager::enumerator(const std::string& text) const {
    const Located item = locate(text, true);
    if (!item.folder)
        return std::nullopt;
    // O_DIRECTORY with O_NOFOLLOW makes a non-directory or a link at the name give nullopt instead
    // of a list.
    Fd directory = openDirectoryEntry(item.folder.get(), item.name);
    if (!directory)
        return std::nullopt;
    return listTree(std::move(directory));
}

std::vector<std::string> FileManager::urls(SearchPathDirectory directory, SearchPathDomainMask domain) const {
    std::vector<std::string> result;
    // Each search path gets a trailing slash, so documents yields the home path plus
    // "/Documents/".
    for (auto& p : searchPathForDirectories(directory, domain, true))
        result.push_back(p + "/");
    return result;
}

} // namespace fnd
