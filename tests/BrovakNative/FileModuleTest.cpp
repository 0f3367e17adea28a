/*
 * Runs script bundles against NativeFsModule and compares the console, line by line, with what a
 * script must see. Each line reads "label: ok <JSON>" for a resolved call, or "label: CODE |
 * message | with error/no error" for a rejection. After each run the test also checks the disk
 * directly, to show that paths leaving the Documents directory wrote, moved or deleted nothing.
 * The last test plants a link to a folder outside and uses names that are too long.
 */
#include "tests/BrovakNative/HostTest.h"

#include <filesystem>

using namespace hosttest;

class FileModuleTest : public HostTest {};

TEST_F(FileModuleTest, EveryMethodAndFailureAsAScriptSeesIt) {
    // Lies in the container but outside Documents, the folder the module serves.
    auto outside = container.root() + "/outside";
    support::TempContainer::write(outside + "/secret.txt", "top secret");
    // Dumping the path as JSON gives a quoted, escaped string literal for the script.
    serveScript("/fs.js", "globalThis.OUTSIDE_PATH = " + nlohmann::json(outside).dump() + ";\n" +
                              bundleSource("fs-module.js"));
    AppRunner::instance()->start(app(server.url("/fs.js")));
    ASSERT_TRUE(waitForConsole("DONE"));

    const std::string failedWrite = "ERROR_SAVE_FAILED | NativeFsModule: Failed to write to disk";
    // Order follows the script. A missing file is not an error for read, list, remove or the data
    // URL, which answer null or []. A missing file is an error for move, which rejects with
    // ERROR_READ_FAILED.
    const std::vector<std::string> expected = {
        "save nested: ok 0",
        "save over: ok 0",
        "read: ok descriptor offset=0 length=3",
        "read text: bye",
        "two reads, two ids: true",
        "save null blob: " + failedWrite + " | no error",
        "save without slash: " + failedWrite + " | no error",
        "read missing: ok null",
        "read a directory: ERROR_READ_FAILED | NativeFsModule: Failed to read from disk | with error",
        "move missing: ERROR_READ_FAILED | NativeFsModule: File does not exist | no error",
        "move: ok null",
        "read moved: ok null",
        "move into a missing directory: ERROR_MOVE_FAILED | NativeFsModule: Failed to move file | with error",
        "list missing: ok []",
        "list tree: ok [\"sub\",\"sub/f.txt\"]",
        "remove missing: ok null",
        "remove tree: ok null",
        "list removed: ok []",
        "data url of empty file: ok \"data:application/octet-stream;base64,\"",
        "data url: ok \"data:application/octet-stream;base64,Ynll\"",
        "data url missing: ok null",
        "data url of a directory: ERROR_READ_FAILED | NativeFsModule: Failed to read file | no error",
        "save outside: " + failedWrite + " | with error",
        "save through ..: " + failedWrite + " | with error",
        "read outside: ERROR_READ_FAILED | NativeFsModule: Failed to read from disk | with error",
        "data url outside: ERROR_READ_FAILED | NativeFsModule: Failed to read file | no error",
        "move outside: ERROR_MOVE_FAILED | NativeFsModule: Failed to move file | with error",
        "remove outside: ERROR_DELETE_FAILED | NativeFsModule: Failed to delete file | no error",
        "list outside: ok []",
    };
    auto lines = console();
    std::vector<std::string> got;
    // Keeps the labelled result lines. The "wrong argument" line is left out here and checked on
    // its own below, only for not being a success.
    for (auto& line : lines)
        if (line.find(": ") != std::string::npos && line.rfind("wrong argument", 0) != 0)
            got.push_back(line);
    EXPECT_EQ(got, expected);

    namespace fs = std::filesystem;
    // Nothing from the null-blob save and nothing through ".." reached the disk. The outside
    // folder kept its file unchanged, and the move left "bye" at its target.
    EXPECT_FALSE(fs::exists(container.path("Documents/null.txt")));
    EXPECT_FALSE(fs::exists(container.root() + "/escaped.txt"));
    EXPECT_FALSE(fs::exists(outside + "/written.txt"));
    EXPECT_EQ(support::TempContainer::read(outside + "/secret.txt"), "top secret");
    EXPECT_EQ(support::TempContainer::read(container.path("Documents/a/moved.txt")), "bye");
    // A call with an argument of the wrong kind is refused before the module sees it.
    auto wrong =
        std::find_if(lines.begin(), lines.end(), [](auto& l) { return l.rfind("wrong argument: ", 0) == 0; });
    ASSERT_NE(wrong, lines.end());
    // The wrong-argument call must not resolve.
    EXPECT_EQ(wrong->find(": ok"), std::string::npos) << *wrong;
}

TEST_F(FileModuleTest, TheDocumentsDirectoryIsAConstant) {
    serveScript("/c.js", "console.log('docs ' + NativeModules.NativeFsModule.DocumentDirectoryPath);");
    AppRunner::instance()->start(app(server.url("/c.js")));
    // The constant equals the container's Documents path.
    EXPECT_TRUE(waitForConsole("docs " + container.path("Documents")));
}

// A planted link to a folder outside the container, reached by every method with and without a
// trailing "/", and names longer than the system takes: each call settles with its code, the program
// goes on, and the folder outside is untouched.
TEST_F(FileModuleTest, HostilePathsSettleWithTheirCodesAndLeaveTheOutsideUntouched) {
    // The outside folder holds two entries, secret.txt and sub, which the count check below relies
    // on.
    const std::string outside = container.root() + "/outside";
    support::TempContainer::write(outside + "/secret.txt", "top secret");
    support::TempContainer::write(outside + "/sub/inner.txt", "inner");
    // The link sits inside Documents but points outside.
    std::filesystem::create_symlink(outside, container.path("Documents/link-out"));
    AppRunner::instance()->start(app(serve("fs-hostile.js")));
    ASSERT_TRUE(waitForConsole("DONE"));

    const std::string saveFailed = "ERROR_SAVE_FAILED | with error";
    std::vector<std::string> expected;
    // With and without a trailing slash, every method must settle the same way.
    for (const std::string link : {"/link-out", "/link-out/"}) {
        expected.push_back("save through " + link + ": " + saveFailed);
        expected.push_back("read through " + link + ": ERROR_READ_FAILED | with error");
        expected.push_back("data url through " + link + ": ERROR_READ_FAILED | no error");
        expected.push_back("list " + link + ": ok []");
        expected.push_back("move out of " + link + ": ERROR_MOVE_FAILED | with error");
        expected.push_back("move into " + link + ": ERROR_MOVE_FAILED | with error");
        expected.push_back("remove in " + link + ": ERROR_DELETE_FAILED | no error");
    }
    // "remove link-out/" removes the link itself, leaving only mine.txt. Over-long names: saving
    // fails, reading, removing and listing treat the name as missing, and moving rejects.
    expected.insert(expected.end(), {
                                        "remove link-out/: ok null",
                                        "list after: ok [\"mine.txt\"]",
                                        "save long folder: " + saveFailed,
                                        "save long name: " + saveFailed,
                                        "read long: ok null",
                                        "data url long: ok null",
                                        "move long: ERROR_READ_FAILED | no error",
                                        "move to long: ERROR_MOVE_FAILED | with error",
                                        "remove long: ok null",
                                        "list long: ok []",
                                        "save very long path: " + saveFailed,
                                    });
    std::vector<std::string> got;
    for (auto& line : console())
        if (line.find(": ") != std::string::npos)
            got.push_back(line);
    EXPECT_EQ(got, expected);
    // The terminate hook never ran, so the program went on after every hostile call.
    EXPECT_FALSE(terminatedWith);

    EXPECT_EQ(support::TempContainer::read(outside + "/secret.txt"), "top secret");
    EXPECT_EQ(support::TempContainer::read(outside + "/sub/inner.txt"), "inner");
    // Two entries means nothing was added outside and nothing was removed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside), {}), 2);
    EXPECT_FALSE(std::filesystem::is_symlink(container.path("Documents/link-out")));
    EXPECT_EQ(support::TempContainer::read(container.path("Documents/mine.txt")), "mine");
}
