/*
 * Keeps one process-wide container path behind a mutex and judges other paths against it. setHome,
 * or the first call to home(), fixes the root: it creates the standard subfolders and stores the
 * canonical path, and the directory getters append fixed subpaths to that path. resolve walks a
 * path one component at a time, following symbolic links itself, and contains checks that the
 * result is home() or lies under it.
 */
#include "platform/foundation/AppContainer.h"

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fnd {

namespace {

std::mutex& homeMutex() {
    static auto* m = new std::mutex; // never destroyed: file work may run while the process exits
    return *m;
}

std::string& homeStorage() {
    static auto* h = new std::string;
    return *h;
}

// Falls back from HOME to the password database and then to /tmp, so a path is always returned
// even without a login environment.
std::string userHome() {
    if (const char* h = std::getenv("HOME"); h && *h)
        return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

std::string defaultHome() {
    if (const char* h = std::getenv("ORVI_HOME"); h && *h)
        return h;
    return userHome() + "/.orvitane/device";
}

// Empty pieces are dropped, so "/a//b/" gives {"a", "b"}, and a leading or doubled slash never
// yields an empty component.
std::vector<std::string> splitComponents(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Works on the text alone: "/a/b" gives "/a", while both "/a" and "/" give "/", so ".." can never
// climb above the root.
std::string parentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// Creates the four standard folders under the absolute form of path, then stores the canonical
// form, with links followed, in resolved; any filesystem error returns false.
bool setUp(const std::string& path, std::string& resolved) {
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::absolute(path, ec);
    if (ec)
        return false;
    for (const char* sub : {"Documents", "Library/Preferences", "Library/Application Support", "tmp"}) {
        std::filesystem::create_directories(root / sub, ec);
        if (ec)
            return false;
    }
    resolved = std::filesystem::canonical(root, ec).string();
    return !ec;
}

} // namespace

bool AppContainer::setHome(const std::string& path) {
    std::string resolved;
    // Setup runs before the lock is taken, so a failed setHome leaves the previous home in place.
    if (path.empty() || !setUp(path, resolved))
        return false;
    std::lock_guard lock(homeMutex());
    homeStorage() = resolved;
    return true;
}

std::string AppContainer::home() {
    std::lock_guard lock(homeMutex());
    std::string& h = homeStorage();
    // The default is set up under the lock, so concurrent first calls create the container only
    // once.
    if (h.empty()) {
        const std::string wanted = defaultHome();
        if (!setUp(wanted, h))
            h = wanted; // unusable, but every lookup below it fails cleanly rather than here
    }
    return h;
}

std::string AppContainer::documentsDirectory() {
    return home() + "/Documents";
}
std::string AppContainer::libraryDirectory() {
    return home() + "/Library";
}
std::string AppContainer::preferencesDirectory() {
    return home() + "/Library/Preferences";
}
std::string AppContainer::applicationSupportDirectory() {
    return home() + "/Library/Application Support";
}
std::string AppContainer::temporaryDirectory() {
    return home() + "/tmp";
}

std::string AppContainer::resolve(const std::string& path) {
    // Resolves one component at a time, as the kernel would, so that ".." after a symbolic link leaves
    // the link's target and not the link's folder; components that do not exist are taken as written.
    std::string start = path;
    if (start.empty() || start[0] != '/') {
        std::error_code ec;
        start = std::filesystem::current_path(ec).string() + "/" + start;
    }
    std::deque<std::string> pending;
    for (auto& part : splitComponents(start))
        pending.push_back(std::move(part));
    std::string current = "/";
    int linksFollowed = 0;
    while (!pending.empty()) {
        std::string part = std::move(pending.front());
        pending.pop_front();
        if (part == ".")
            continue;
        if (part == "..") {
            current = parentOf(current);
            continue;
        }
        const std::string candidate = current == "/" ? "/" + part : current + "/" + part;
        struct stat info {};
        // Only links that exist are followed, and at most 40 in total; past that limit a link is
        // kept as a plain component.
        if (lstat(candidate.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && linksFollowed < 40) {
            // st_size is the length of the link text, with 255 used when it is zero; the extra
            // byte means text that fills the whole buffer may be cut short, and such a link is not
            // followed.
            std::vector<char> target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
            const ssize_t n = readlink(candidate.c_str(), target.data(), target.size());
            if (n > 0 && static_cast<size_t>(n) < target.size()) {
                ++linksFollowed;
                const std::string link(target.data(), static_cast<size_t>(n));
                auto linkParts = splitComponents(link);
                // The link's components go ahead of the remaining ones, so "/a/link/../b" with
                // link pointing to "/x/y" continues as "/x/y/../b" and ends at "/x/b"; a relative
                // target starts from the link's folder.
                pending.insert(pending.begin(), linkParts.begin(), linkParts.end());
                if (link[0] == '/')
                    current.assign(1, '/');
                continue;
            }
        }
        current = candidate;
    }
    return current;
}

bool AppContainer::contains(const std::string& path) {
    // A NUL would cut the path short for the system while the check looked at all of it.
    if (path.empty() || path.find('\0') != std::string::npos)
        return false;
    const std::string root = home();
    const std::string resolved = resolve(path);
    // The '/' after the root keeps out a sibling that shares its prefix: with root "/r/dev",
    // "/r/devil" is rejected and "/r/dev/a" is accepted.
    return resolved == root || (resolved.size() > root.size() &&
                                resolved.compare(0, root.size(), root) == 0 && resolved[root.size()] == '/');
}

} // namespace fnd
