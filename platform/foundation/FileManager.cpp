#include "platform/foundation/FileManager.h"

#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/PosixIo.h"

#include "platform/foundation/AppContainer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fnd {

namespace {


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
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string folderOf(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const size_t slash = p.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : p.substr(0, slash);
}

// The item itself (not what a symbolic link at it points to) must sit inside the container: the
// operations that act on the entry (remove, move) judge it by its folder.
bool entryInside(const std::string& path) {
    const std::string name = lastComponent(path);
    if (name.empty() || name == "." || name == ".." || name == "/")
        return false;
    return AppContainer::contains(folderOf(path));
}

Error makeError(long code, std::string description) {
    return Error{ErrorDomain::cocoa, code, std::move(description)};
}

void report(Error* error, Error value) {
    if (error)
        *error = std::move(value);
}

std::string quoted(const std::string& path) {
    return "\u201c" + lastComponent(path) + "\u201d";
}

Error readError(const std::string& path, int err) {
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
    default:
        return makeError(CocoaErrorCode::fileReadUnknown,
                         "The file " + quoted(path) + " couldn\u2019t be opened.");
    }
}

Error writeError(const std::string& path, int err) {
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
    default:
        return makeError(CocoaErrorCode::fileWriteUnknown,
                         "The file " + quoted(path) + " couldn\u2019t be saved.");
    }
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
    return {expandTilde ? AppContainer::home() + "/" + relative : "~/" + relative};
}

std::shared_ptr<FileManager> FileManager::defaultManager() {
    static const std::shared_ptr<FileManager> manager(new FileManager);
    return manager;
}

bool FileManager::fileExists(const std::string& path) const {
    bool isDirectory = false;
    return fileExists(path, isDirectory);
}

bool FileManager::fileExists(const std::string& text, bool& isDirectory) const {
    const std::string path = pathOf(text);
    isDirectory = false;
    if (!AppContainer::contains(path))
        return false;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return false;
    isDirectory = S_ISDIR(info.st_mode);
    return true;
}

bool FileManager::createDirectory(const std::string& text, bool withIntermediateDirectories,
                                  Error* error) const {
    const std::string path = pathOf(text);
    if (!AppContainer::contains(path)) {
        report(error, writeError(path, EACCES));
        return false;
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return true;
        report(error, writeError(path, EEXIST));
        return false;
    }
    std::error_code ec;
    if (withIntermediateDirectories)
        std::filesystem::create_directories(path, ec);
    else if (::mkdir(path.c_str(), 0755) != 0)
        ec = std::error_code(errno, std::generic_category());
    if (ec && !(std::filesystem::is_directory(path))) {
        report(error, writeError(path, ec.value()));
        return false;
    }
    return true;
}

bool FileManager::removeItem(const std::string& text, Error* error) const {
    const std::string path = pathOf(text);
    const std::string name = quoted(path);
    if (!entryInside(path)) {
        report(error,
               makeError(
                   CocoaErrorCode::fileWriteNoPermission,
                   name + " couldn\u2019t be removed because you don\u2019t have permission to access it."));
        return false;
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        report(error, makeError(CocoaErrorCode::fileNoSuchFile,
                                name + " couldn\u2019t be removed because it doesn\u2019t exist."));
        return false;
    }
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    if (ec) {
        const bool denied = ec.value() == EACCES || ec.value() == EPERM;
        report(error,
               denied ? makeError(CocoaErrorCode::fileWriteNoPermission,
                                  name + " couldn\u2019t be removed because you don\u2019t have permission "
                                         "to access it.")
                      : makeError(CocoaErrorCode::fileWriteUnknown, name + " couldn\u2019t be removed."));
        return false;
    }
    return true;
}

bool FileManager::moveItem(const std::string& fromText, const std::string& toText, Error* error) const {
    const std::string from = pathOf(fromText);
    const std::string to = pathOf(toText);
    const std::string names = quoted(from) + " couldn\u2019t be moved";
    if (!entryInside(from) || !entryInside(to)) {
        report(error, makeError(CocoaErrorCode::fileWriteNoPermission,
                                names + " because you don\u2019t have permission to access " +
                                    quoted(folderOf(to)) + "."));
        return false;
    }
    struct stat info {};
    if (::lstat(from.c_str(), &info) != 0) {
        report(error, makeError(CocoaErrorCode::fileNoSuchFile,
                                "The file " + quoted(from) + " doesn\u2019t exist."));
        return false;
    }
    if (::lstat(to.c_str(), &info) == 0) {
        report(error, makeError(CocoaErrorCode::fileWriteFileExists,
                                names + " to " + quoted(folderOf(to)) +
                                    " because an item with the same name already exists."));
        return false;
    }
    if (::stat(folderOf(to).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        report(error,
               makeError(CocoaErrorCode::fileNoSuchFile,
                         names + " because the folder " + quoted(folderOf(to)) + " doesn\u2019t exist."));
        return false;
    }
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    int err = errno;
    if (err == EINVAL || err == ENOSYS) { // a file system without no-replace renames; checked above
        if (::rename(from.c_str(), to.c_str()) == 0)
            return true;
        err = errno;
    }
    if (err == EXDEV) {
        std::error_code ec;
        std::filesystem::copy(
            from, to, std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks,
            ec);
        if (!ec) {
            std::filesystem::remove_all(from, ec);
            return true;
        }
        std::filesystem::remove_all(to, ec);
    }
    if (err == EEXIST || err == ENOTEMPTY)
        report(error, makeError(CocoaErrorCode::fileWriteFileExists,
                                names + " to " + quoted(folderOf(to)) +
                                    " because an item with the same name already exists."));
    else if (err == EACCES || err == EPERM)
        report(error, makeError(CocoaErrorCode::fileWriteNoPermission,
                                names + " because you don\u2019t have permission to access " +
                                    quoted(folderOf(to)) + "."));
    else
        report(error, makeError(CocoaErrorCode::fileWriteUnknown, names + "."));
    return false;
}

std::optional<std::vector<uint8_t>> FileManager::contents(const std::string& path) const {
    return readFile(path, nullptr);
}

std::optional<std::vector<uint8_t>> FileManager::readFile(const std::string& text, Error* error) const {
    const std::string path = pathOf(text);
    if (!AppContainer::contains(path)) {
        report(error, readError(path, EACCES));
        return std::nullopt;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        report(error, readError(path, errno));
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        report(error, readError(path, EISDIR));
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    // The size is a hint: a file that changes while it is read, or one without a size, is read to its end.
    size_t filled = 0;
    bytes.resize(info.st_size > 0 ? static_cast<size_t>(info.st_size) + 1 : 64 * 1024);
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            report(error, readError(path, err == EISDIR ? EISDIR : err));
            return std::nullopt;
        }
        if (n == 0)
            break;
        filled += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(filled);
    return bytes;
}

bool FileManager::writeFile(const std::string& text, const std::vector<uint8_t>& bytes, bool atomically,
                            Error* error) const {
    const std::string path = pathOf(text);
    if (!AppContainer::contains(path)) {
        report(error, writeError(path, EACCES));
        return false;
    }
    if (!atomically) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            report(error, writeError(path, errno == EISDIR ? EEXIST : errno));
            return false;
        }
        const bool written = writeAll(fd, bytes.data(), bytes.size());
        const int err = errno;
        if (::close(fd) != 0 || !written) {
            report(error, writeError(path, written ? errno : err));
            return false;
        }
        return true;
    }
    // The rename replaces what a symbolic link points to, not the link, so the file stays where the
    // confinement check judged it.
    const std::string target = AppContainer::resolve(path);
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        report(error, writeError(path, EEXIST));
        return false;
    }
    std::string temporary = folderOf(target) + "/." + lastComponent(target) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        report(error, writeError(path, errno));
        return false;
    }
    ::fchmod(fd, 0644);
    const bool written = writeAll(fd, bytes.data(), bytes.size());
    int err = errno;
    if (::close(fd) != 0 && written) {
        err = errno;
        ::unlink(temporary.c_str());
        report(error, writeError(path, err));
        return false;
    }
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        if (written)
            err = errno;
        ::unlink(temporary.c_str());
        report(error, writeError(path, err));
        return false;
    }
    return true;
}

std::optional<std::vector<std::string>> FileManager::enumerator(const std::string& text) const {
    const std::string path = pathOf(text);
    if (!AppContainer::contains(path))
        return std::nullopt;
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec))
        return std::nullopt;
    std::filesystem::recursive_directory_iterator it(
        path, std::filesystem::directory_options::skip_permission_denied, ec);
    if (ec)
        return std::nullopt;
    std::vector<std::string> entries;
    std::string rootText = path;
    while (rootText.size() > 1 && rootText.back() == '/')
        rootText.pop_back();
    const std::filesystem::path root(rootText);
    for (; it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        entries.push_back(it->path().lexically_relative(root).string());
    }
    return entries;
}

std::vector<std::string> FileManager::urls(SearchPathDirectory directory, SearchPathDomainMask domain) const {
    std::vector<std::string> result;
    for (auto& p : searchPathForDirectories(directory, domain, true))
        result.push_back(p + "/");
    return result;
}

} // namespace fnd
