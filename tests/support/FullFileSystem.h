#pragma once

#include <cstdlib>
#include <string>

namespace support {

// Runs a command with a full file system mounted over one directory: in a user and mount namespace of
// its own (no privileges needed where the kernel allows such namespaces), a small tmpfs goes over
// `directory` and a filler file takes every byte of it, so a write there fails as on a full disk.
// What was in the directory is hidden while the command runs and is there again afterwards;
// nothing outside the command sees the mount.
class FullFileSystem {
public:
    // Whether this machine lets the test make such a namespace.
    static bool available() { return std::system("unshare -Urm true >/dev/null 2>&1") == 0; }

    // The shell command that runs `command` (a shell command line) so.
    static std::string wrap(const std::string& directory, const std::string& command) {
        return "unshare -Urm sh -c 'mount -t tmpfs -o size=64k orvi-full \"$0\" || exit 97; "
               "cat /dev/zero > \"$0/filler\" 2>/dev/null; exec sh -c \"$1\"' " +
               quote(directory) + " " + quote(command);
    }

    static std::string quote(const std::string& text) {
        std::string quoted = "'";
        for (char c : text)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return quoted + "'";
    }
};

} // namespace support
