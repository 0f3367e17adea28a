/*
 * Tests NativeFsModule's deleteFile and deleteDirectory inside a temporary container: a nullopt or
 * absent path is a silent no-op, directory removal is recursive but leaves a plain file alone,
 * file removal also takes a directory, and a failed removal is logged. Each test starts with an
 * empty log store, and errors() keeps only messages under the NativeFsModule category, so an empty
 * result means no failure was reported.
 */
#include "BrovakNative/BrovakFsModule/NativeFsModule.h"
#include "platform/log/LogStore.h"
#include "tests/support/TempContainer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class AppDataRemovalTest : public ::testing::Test {
protected:
    void SetUp() override { oslog::LogStore::clear(); }
    std::vector<std::string> errors() {
        std::vector<std::string> out;
        for (auto& e : oslog::LogStore::entries())
            if (e.category == "NativeFsModule")
                out.push_back(e.message);
        return out;
    }
    // Each test gets a fresh container built from ORVI_RESOURCES_DIR, and every path below is
    // resolved inside it.
    support::TempContainer container{ORVI_RESOURCES_DIR};
};

} // namespace

TEST_F(AppDataRemovalTest, NothingToRemoveDoesNothingAndLogsNothing) {
    // nullopt means no path was given; neither call may log.
    NativeFsModule::deleteFile(std::nullopt);
    NativeFsModule::deleteDirectory(std::nullopt);
    // These paths were never created, so a missing target is not treated as an error.
    NativeFsModule::deleteFile(container.path("Library/LocalDatabase/default"));
    NativeFsModule::deleteDirectory(container.path("Documents/files/default"));
    EXPECT_TRUE(errors().empty());
}

TEST_F(AppDataRemovalTest, DirectoryRemovalTakesNestedContentButLeavesAFile) {
    auto dir = container.path("Documents/files/default");
    support::TempContainer::write(dir + "/a/b/c.txt", "x");
    support::TempContainer::write(dir + "/d.txt", "y");
    auto file = container.path("Documents/plain");
    support::TempContainer::write(file, "z");

    // deleteDirectory on a regular file must leave it in place and log nothing.
    NativeFsModule::deleteDirectory(file);
    EXPECT_TRUE(fs::exists(file));
    NativeFsModule::deleteDirectory(dir);
    EXPECT_FALSE(fs::exists(dir));
    // Only the named directory goes; its parent stays.
    EXPECT_TRUE(fs::exists(container.path("Documents/files")));
    EXPECT_TRUE(errors().empty());
}

TEST_F(AppDataRemovalTest, FileRemovalAlsoTakesADirectory) {
    auto db = container.path("Library/LocalDatabase/default");
    support::TempContainer::write(db + "/wal", "w");
    // db is a directory holding a file, yet deleteFile removes it whole.
    NativeFsModule::deleteFile(db);
    EXPECT_FALSE(fs::exists(db));
    auto file = container.path("Library/LocalDatabase/other");
    support::TempContainer::write(file, "f");
    NativeFsModule::deleteFile(file);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(AppDataRemovalTest, AFailedRemovalIsLoggedWithItsPathAndLeavesTheItem) {
    auto dir = container.path("Documents/files/default");
    auto stuck = dir + "/stuck";
    support::TempContainer::write(stuck, "x");
    // chattr +i makes the file immutable so neither removal can succeed; where chattr fails the
    // test is skipped.
    if (std::system(("chattr +i '" + stuck + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "cannot make a file immutable here";
    NativeFsModule::deleteDirectory(dir);
    NativeFsModule::deleteFile(stuck);
    // Lifted before the checks so the container's teardown can remove the file even when an
    // expectation fails.
    std::system(("chattr -i '" + stuck + "'").c_str());

    EXPECT_TRUE(fs::exists(stuck));
    // Messages follow the call order, directory first, and each ends with the full path it was
    // given.
    EXPECT_EQ(errors(), (std::vector<std::string>{"Failed to delete directory at " + dir,
                                                  "Failed to delete file at " + stuck}));
}
