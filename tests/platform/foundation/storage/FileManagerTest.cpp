#include "platform/foundation/FileManager.h"
#include "platform/foundation/AppContainer.h"
#include "tests/support/TempContainer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

using fnd::FileManager;

std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

class FileManagerTest : public ::testing::Test {
protected:
    support::TempContainer container;
    std::shared_ptr<FileManager> files = FileManager::defaultManager();
    std::string docs = container.path("Documents");
};

TEST_F(FileManagerTest, ContainerHasTheStandardFoldersAndTheSearchPathsFindThem) {
    for (const char* folder :
         {"Documents", "Library", "Library/Preferences", "Library/Application Support", "tmp"}) {
        bool isDirectory = false;
        EXPECT_TRUE(files->fileExists(container.path(folder), isDirectory)) << folder;
        EXPECT_TRUE(isDirectory) << folder;
    }
    using fnd::SearchPathDirectory;
    const auto user = fnd::SearchPathDomainMask::userDomain;
    EXPECT_EQ(fnd::searchPathForDirectories(SearchPathDirectory::documents, user, true),
              std::vector<std::string>{container.path("Documents")});
    EXPECT_EQ(fnd::searchPathForDirectories(SearchPathDirectory::library, user, false),
              std::vector<std::string>{"~/Library"});
    EXPECT_EQ(files->urls(SearchPathDirectory::applicationSupport, user),
              std::vector<std::string>{container.path("Library/Application Support/")});
}

TEST_F(FileManagerTest, CreatesDirectoriesWithIntermediatesAndAcceptsAnExistingOne) {
    const std::string deep = docs + "/a/b/c";
    fnd::Error error;
    EXPECT_FALSE(files->createDirectory(deep, false, &error));
    EXPECT_EQ(error.domain, fnd::ErrorDomain::cocoa);
    EXPECT_TRUE(files->createDirectory(deep, true, &error));
    EXPECT_TRUE(files->createDirectory(deep, true, &error));
    bool isDirectory = false;
    EXPECT_TRUE(files->fileExists(deep, isDirectory) && isDirectory);

    // A file in the way is a failure, not silently accepted.
    ASSERT_TRUE(files->writeFile(docs + "/plain", bytesOf("x"), false));
    EXPECT_FALSE(files->createDirectory(docs + "/plain", true, &error));
    EXPECT_EQ(error.code, fnd::CocoaErrorCode::fileWriteFileExists);
    EXPECT_FALSE(files->createDirectory(docs + "/plain/below", true, &error));
}

TEST_F(FileManagerTest, WritesAndReadsWholeFilesPlainAndAtomically) {
    for (bool atomically : {false, true}) {
        SCOPED_TRACE(atomically ? "atomic" : "plain");
        const std::string path = docs + (atomically ? "/atomic.bin" : "/plain.bin");
        std::vector<uint8_t> first(100000);
        for (size_t i = 0; i < first.size(); ++i)
            first[i] = static_cast<uint8_t>(i * 7);
        ASSERT_TRUE(files->writeFile(path, first, atomically));
        EXPECT_EQ(files->contents(path), first);
        ASSERT_TRUE(files->writeFile(path, bytesOf("short"), atomically)); // replaces, no tail left over
        EXPECT_EQ(files->readFile(path), bytesOf("short"));
        ASSERT_TRUE(files->writeFile(path, {}, atomically));
        EXPECT_EQ(files->readFile(path), std::vector<uint8_t>{});
    }
    // The atomic write leaves no temporary file behind.
    EXPECT_EQ(files->enumerator(docs)->size(), 2u);
}

TEST_F(FileManagerTest, AtomicWriteThroughALinkReplacesTheTargetAndKeepsTheLink) {
    ASSERT_TRUE(files->writeFile(docs + "/real", bytesOf("old"), false));
    std::filesystem::create_symlink(docs + "/real", docs + "/link");
    ASSERT_TRUE(files->writeFile(docs + "/link", bytesOf("new"), true));
    EXPECT_TRUE(std::filesystem::is_symlink(docs + "/link"));
    EXPECT_EQ(files->readFile(docs + "/real"), bytesOf("new"));
}

TEST_F(FileManagerTest, ReadAndWriteFailuresCarryCocoaErrors) {
    fnd::Error error;
    EXPECT_FALSE(files->readFile(docs + "/missing", &error));
    EXPECT_EQ(error.domain, fnd::ErrorDomain::cocoa);
    EXPECT_EQ(error.code, fnd::CocoaErrorCode::fileReadNoSuchFile);
    EXPECT_NE(error.localizedDescription.find("missing"), std::string::npos);

    EXPECT_FALSE(files->readFile(docs, &error)); // a directory has no content to read
    EXPECT_EQ(error.domain, fnd::ErrorDomain::cocoa);

    for (bool atomically : {false, true}) {
        error = {};
        EXPECT_FALSE(files->writeFile(docs + "/no/such/dir/file", bytesOf("x"), atomically, &error));
        EXPECT_EQ(error.code, fnd::CocoaErrorCode::fileNoSuchFile);
        EXPECT_FALSE(files->writeFile(docs, bytesOf("x"), atomically, &error)); // a directory is in the way
        EXPECT_EQ(error.domain, fnd::ErrorDomain::cocoa);
    }
}

TEST_F(FileManagerTest, MovesAndRefusesMissingSourceTakenDestinationOrMissingFolder) {
    ASSERT_TRUE(files->writeFile(docs + "/a", bytesOf("A"), false));
    ASSERT_TRUE(files->writeFile(docs + "/b", bytesOf("B"), false));
    fnd::Error error;

    EXPECT_FALSE(files->moveItem(docs + "/a", docs + "/b", &error));
    EXPECT_EQ(error.code, fnd::CocoaErrorCode::fileWriteFileExists);
    EXPECT_EQ(files->readFile(docs + "/b"), bytesOf("B"));

    EXPECT_FALSE(files->moveItem(docs + "/a", docs + "/nofolder/a", &error));
    EXPECT_EQ(error.code, fnd::CocoaErrorCode::fileNoSuchFile);
    EXPECT_FALSE(files->fileExists(docs + "/nofolder"));

    EXPECT_FALSE(files->moveItem(docs + "/nothing", docs + "/c", &error));
    EXPECT_EQ(error.code, fnd::CocoaErrorCode::fileNoSuchFile);

    EXPECT_TRUE(files->moveItem(docs + "/a", docs + "/c", &error));
    EXPECT_FALSE(files->fileExists(docs + "/a"));
    EXPECT_EQ(files->readFile(docs + "/c"), bytesOf("A"));

    ASSERT_TRUE(files->createDirectory(docs + "/dir/sub", true));
    ASSERT_TRUE(files->writeFile(docs + "/dir/sub/f", bytesOf("F"), false));
    EXPECT_TRUE(files->moveItem(docs + "/dir", container.path("tmp/moved"), &error));
    EXPECT_EQ(files->readFile(container.path("tmp/moved/sub/f")), bytesOf("F"));
}

TEST_F(FileManagerTest, RemovesFilesAndWholeTrees) {
    ASSERT_TRUE(files->createDirectory(docs + "/tree/a/b", true));
    ASSERT_TRUE(files->writeFile(docs + "/tree/a/b/f", bytesOf("x"), false));
    ASSERT_TRUE(files->writeFile(docs + "/tree/g", bytesOf("y"), false));
    EXPECT_TRUE(files->removeItem(docs + "/tree"));
    EXPECT_FALSE(files->fileExists(docs + "/tree"));

    ASSERT_TRUE(files->writeFile(docs + "/file", bytesOf("x"), false));
    EXPECT_TRUE(files->removeItem(docs + "/file"));
    fnd::Error error;
    EXPECT_FALSE(files->removeItem(docs + "/file", &error));
    EXPECT_EQ(error.code, fnd::CocoaErrorCode::fileNoSuchFile);
}

TEST_F(FileManagerTest, EnumeratesDeeplyWithRelativePathsParentsFirst) {
    ASSERT_TRUE(files->createDirectory(docs + "/root/sub/deeper", true));
    ASSERT_TRUE(files->writeFile(docs + "/root/sub/file.txt", bytesOf("x"), false));
    ASSERT_TRUE(files->writeFile(docs + "/root/sub/deeper/leaf", bytesOf("x"), false));
    ASSERT_TRUE(files->writeFile(docs + "/root/top", bytesOf("x"), false));

    for (const std::string& root : {docs + "/root", docs + "/root/"}) {
        auto entries = files->enumerator(root);
        ASSERT_TRUE(entries);
        std::vector<std::string> sorted = *entries;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted,
                  (std::vector<std::string>{"sub", "sub/deeper", "sub/deeper/leaf", "sub/file.txt", "top"}));
        auto at = [&](const std::string& e) { return std::find(entries->begin(), entries->end(), e); };
        EXPECT_LT(at("sub"), at("sub/file.txt"));
        EXPECT_LT(at("sub/deeper"), at("sub/deeper/leaf"));
    }
    EXPECT_FALSE(files->enumerator(docs + "/missing"));
    EXPECT_FALSE(files->enumerator(docs + "/root/top"));
    EXPECT_EQ(files->enumerator(container.path("tmp")), std::vector<std::string>{});
}

TEST_F(FileManagerTest, TakesFileUrlTextsAsPaths) {
    ASSERT_TRUE(files->writeFile("file://" + container.path("Library/Application%20Support/x.json"),
                                 bytesOf("{}"), true));
    EXPECT_EQ(files->readFile(container.path("Library/Application Support/x.json")), bytesOf("{}"));
}

// Paths that resolve outside the container, each with how it gets out.
struct Escape {
    const char* name;
    std::string (*make)(const support::TempContainer&);
};

void PrintTo(const Escape& e, std::ostream* os) {
    *os << e.name;
}

class ConfinementTest : public ::testing::TestWithParam<Escape> {
protected:
    void SetUp() override {
        support::TempContainer::write(container.root() + "/outside/secret", "secret");
        std::filesystem::create_symlink(container.root() + "/outside", container.path("Documents/out"));
        std::filesystem::create_symlink(container.root(), container.path("Documents/up"));
    }
    void TearDown() override { std::filesystem::current_path(workingDirectory); }

    std::filesystem::path workingDirectory = std::filesystem::current_path();
    support::TempContainer container;
    std::shared_ptr<FileManager> files = FileManager::defaultManager();
};

TEST_P(ConfinementTest, OutsidePathsFailLikeForbiddenOnes) {
    const std::string dir = GetParam().make(container);
    const std::string secret = dir + "/secret";
    fnd::Error error;

    EXPECT_FALSE(files->fileExists(secret));
    EXPECT_FALSE(files->readFile(secret, &error));
    EXPECT_EQ(error.domain, fnd::ErrorDomain::cocoa);
    EXPECT_EQ(error.code, fnd::CocoaErrorCode::fileReadNoPermission);
    EXPECT_NE(error.localizedDescription.find("permission"), std::string::npos);

    EXPECT_FALSE(files->writeFile(secret, bytesOf("changed"), false, &error));
    EXPECT_EQ(error.code, fnd::CocoaErrorCode::fileWriteNoPermission);
    EXPECT_NE(error.localizedDescription.find("permission"), std::string::npos);
    EXPECT_FALSE(files->writeFile(dir + "/new", bytesOf("x"), true, &error));
    EXPECT_FALSE(files->createDirectory(dir + "/made/here", true, &error));
    EXPECT_EQ(error.code, fnd::CocoaErrorCode::fileWriteNoPermission);
    EXPECT_FALSE(files->removeItem(secret, &error));
    EXPECT_FALSE(files->moveItem(secret, container.path("Documents/stolen"), &error));
    ASSERT_TRUE(files->writeFile(container.path("Documents/mine"), bytesOf("x"), false));
    EXPECT_FALSE(files->moveItem(container.path("Documents/mine"), dir + "/planted", &error));
    EXPECT_FALSE(files->enumerator(dir));

    EXPECT_EQ(support::TempContainer::read(container.root() + "/outside/secret"), "secret");
    EXPECT_FALSE(std::filesystem::exists(container.root() + "/outside/new"));
    EXPECT_FALSE(std::filesystem::exists(container.root() + "/outside/made"));
    EXPECT_FALSE(std::filesystem::exists(container.root() + "/outside/planted"));
    EXPECT_TRUE(std::filesystem::exists(container.path("Documents/mine")));
}

INSTANTIATE_TEST_SUITE_P(
    Escapes, ConfinementTest,
    ::testing::Values(
        Escape{"DotDot", [](const support::TempContainer& c) { return c.path("Documents/../../outside"); }},
        Escape{
            "DotDotThroughMissingFolders",
            [](const support::TempContainer& c) { return c.path("Documents/no/such/../../../../outside"); }},
        Escape{"Absolute", [](const support::TempContainer& c) { return c.root() + "/outside"; }},
        Escape{"LinkToOutside", [](const support::TempContainer& c) { return c.path("Documents/out"); }},
        Escape{"LinkToParent",
               [](const support::TempContainer& c) { return c.path("Documents/up/outside"); }},
        Escape{"DotDotAfterLink",
               [](const support::TempContainer& c) { return c.path("Documents/out/../outside"); }},
        Escape{"Relative",
               [](const support::TempContainer& c) {
                   std::filesystem::current_path(c.path("Documents"));
                   return std::string("../../outside");
               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileManagerTest, InsidePathsWithDotDotAndInnerLinksStayUsable) {
    ASSERT_TRUE(files->createDirectory(docs + "/a/b", true));
    std::filesystem::create_symlink(container.path("Library"), docs + "/lib");
    EXPECT_TRUE(files->writeFile(docs + "/a/b/../../x", bytesOf("x"), false));
    EXPECT_TRUE(files->fileExists(docs + "/x"));
    EXPECT_TRUE(files->writeFile(docs + "/lib/y", bytesOf("y"), true));
    EXPECT_EQ(files->readFile(container.path("Library/y")), bytesOf("y"));
    EXPECT_TRUE(fnd::AppContainer::contains(docs + "/lib/../Documents/new/file"));
    EXPECT_TRUE(fnd::AppContainer::contains(container.home()));
    EXPECT_FALSE(fnd::AppContainer::contains(container.home() + "/.."));
    EXPECT_FALSE(
        fnd::AppContainer::contains(container.home() + "x/Documents")); // a sibling with the same start
    EXPECT_FALSE(fnd::AppContainer::contains(docs + std::string("/x\0/../../../..", 16)));
    EXPECT_FALSE(fnd::AppContainer::contains(""));
}

TEST_F(FileManagerTest, ALinkToOutsideCanBeRemovedWithoutTouchingItsTarget) {
    support::TempContainer::write(container.root() + "/outside/keep", "keep");
    std::filesystem::create_symlink(container.root() + "/outside", docs + "/out");
    // Listed as an entry, never walked into.
    EXPECT_EQ(files->enumerator(docs), std::vector<std::string>{"out"});
    EXPECT_TRUE(files->removeItem(docs + "/out"));
    EXPECT_FALSE(std::filesystem::is_symlink(docs + "/out"));
    EXPECT_EQ(support::TempContainer::read(container.root() + "/outside/keep"), "keep");
    // The container itself is not an item inside it.
    EXPECT_FALSE(files->removeItem(container.home()));
    EXPECT_TRUE(std::filesystem::exists(docs));
}

TEST(FileManagerUnreadable, AFileWithoutPermissionFailsToRead) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    support::TempContainer container;
    const std::string path = container.path("Documents/locked");
    support::TempContainer::write(path, "x");
    std::filesystem::permissions(path, std::filesystem::perms::none);
    fnd::Error error;
    EXPECT_TRUE(FileManager::defaultManager()->fileExists(path));
    EXPECT_FALSE(FileManager::defaultManager()->readFile(path, &error));
    EXPECT_EQ(error.code, fnd::CocoaErrorCode::fileReadNoPermission);
}

} // namespace
