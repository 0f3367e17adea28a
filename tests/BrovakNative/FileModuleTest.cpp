#include "tests/BrovakNative/HostTest.h"

#include <filesystem>

using namespace hosttest;

class FileModuleTest : public HostTest {};

TEST_F(FileModuleTest, EveryMethodAndFailureAsAScriptSeesIt) {
    auto outside = container.root() + "/outside";
    support::TempContainer::write(outside + "/secret.txt", "top secret");
    serveScript("/fs.js", "globalThis.OUTSIDE_PATH = " + nlohmann::json(outside).dump() + ";\n" +
                              bundleSource("fs-module.js"));
    AppRunner::instance()->start(app(server.url("/fs.js")));
    ASSERT_TRUE(waitForConsole("DONE"));

    const std::string failedWrite = "ERROR_SAVE_FAILED | NativeFsModule: Failed to write to disk";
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
    for (auto& line : lines)
        if (line.find(": ") != std::string::npos && line.rfind("wrong argument", 0) != 0)
            got.push_back(line);
    EXPECT_EQ(got, expected);

    namespace fs = std::filesystem;
    EXPECT_FALSE(fs::exists(container.path("Documents/null.txt")));
    EXPECT_FALSE(fs::exists(container.root() + "/escaped.txt"));
    EXPECT_FALSE(fs::exists(outside + "/written.txt"));
    EXPECT_EQ(support::TempContainer::read(outside + "/secret.txt"), "top secret");
    EXPECT_EQ(support::TempContainer::read(container.path("Documents/a/moved.txt")), "bye");
    // A call with an argument of the wrong kind is refused before the module sees it.
    auto wrong =
        std::find_if(lines.begin(), lines.end(), [](auto& l) { return l.rfind("wrong argument: ", 0) == 0; });
    ASSERT_NE(wrong, lines.end());
    EXPECT_EQ(wrong->find(": ok"), std::string::npos) << *wrong;
}

TEST_F(FileModuleTest, TheDocumentsDirectoryIsAConstant) {
    serveScript("/c.js", "console.log('docs ' + NativeModules.NativeFsModule.DocumentDirectoryPath);");
    AppRunner::instance()->start(app(server.url("/c.js")));
    EXPECT_TRUE(waitForConsole("docs " + container.path("Documents")));
}
