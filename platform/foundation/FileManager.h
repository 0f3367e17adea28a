#pragma once

#include "platform/foundation/Error.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fnd {

enum class SearchPathDirectory { documents, library, applicationSupport };
enum class SearchPathDomainMask { userDomain };

// The standard directories of the container, as plain paths without a trailing "/". expandTilde false
// gives them as "~/..." relative to the container.
std::vector<std::string> searchPathForDirectories(SearchPathDirectory directory, SearchPathDomainMask domain,
                                                  bool expandTilde);

// Codes of the Cocoa error domain that the file manager reports.
namespace CocoaErrorCode {
inline constexpr long fileNoSuchFile = 4;
inline constexpr long fileReadUnknown = 256;
inline constexpr long fileReadNoPermission = 257;
inline constexpr long fileReadInvalidFileName = 258;
inline constexpr long fileReadNoSuchFile = 260;
inline constexpr long fileWriteUnknown = 512;
inline constexpr long fileWriteNoPermission = 513;
inline constexpr long fileWriteInvalidFileName = 514;
inline constexpr long fileWriteFileExists = 516;
inline constexpr long fileWriteOutOfSpace = 640;
} // namespace CocoaErrorCode

// The file manager over the container. Paths are plain text; a "file://" URL text is taken as its
// path too. A path that resolves outside the container (AppContainer::contains) fails as a path
// without permission would: reads with fileReadNoPermission, changes with fileWriteNoPermission, and
// fileExists answers false. Failures come as an Error in the Cocoa domain when error is given; no
// path, however long or odd, makes an operation throw.
// Each operation normalises its path once, judges that form and acts on it: the folder that holds
// the item is opened beneath the container without following any link (openat2 with RESOLVE_BENEATH
// where the kernel has it, else one O_NOFOLLOW step at a time) and the item is reached from there.
// Safe from any thread; nothing is coordinated with other writers of the same files.
class FileManager {
public:
    static std::shared_ptr<FileManager> defaultManager();

    bool fileExists(const std::string& path) const;
    bool fileExists(const std::string& path, bool& isDirectory) const;

    // An existing directory is no failure.
    bool createDirectory(const std::string& path, bool withIntermediateDirectories,
                         Error* error = nullptr) const;
    // A directory goes with all its content; a symbolic link is removed, not followed.
    bool removeItem(const std::string& path, Error* error = nullptr) const;
    // Fails when the destination's directory is missing or something is at the destination already.
    bool moveItem(const std::string& from, const std::string& to, Error* error = nullptr) const;

    // The whole content of a file, in one read; absent when it cannot be read.
    std::optional<std::vector<uint8_t>> contents(const std::string& path) const;
    std::optional<std::vector<uint8_t>> readFile(const std::string& path, Error* error = nullptr) const;
    // Replaces what is at path. atomically writes a temporary file beside it and renames it over, so a
    // reader sees the old file or the whole new one.
    bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes, bool atomically,
                   Error* error = nullptr) const;

    // Removes what atomic writes of path left beside it when they were ended by a kill or a crash
    // (not the temporary file of a write in progress). Answers how many files went.
    int removeInterruptedWrites(const std::string& path) const;

    // Every file and directory below path, at any depth, as paths relative to it, in the order the
    // walk meets them (a directory before its content; not sorted). Symbolic links are listed, not
    // followed. Absent when path is not a readable directory.
    std::optional<std::vector<std::string>> enumerator(const std::string& path) const;

    // The standard directories as directory addresses: absolute paths ending in "/", so a relative
    // path appended to one lands inside it.
    std::vector<std::string> urls(SearchPathDirectory directory, SearchPathDomainMask domain) const;

    // Off: the one-component-at-a-time walk that kernels without openat2 get.
    static void useKernelBeneathResolutionForTesting(bool use);

private:
    FileManager() = default;
};

} // namespace fnd
