/*
 * Tests FileManager, the file layer over the app container. It covers whole-file reads and writes
 * (plain and atomic), directory creation, moves, removals and deep listings, with failures
 * reported as Cocoa-domain errors whose codes name the cause. A large part checks confinement:
 * paths that resolve outside the container through "..", an absolute path, a symbolic link or the
 * working directory fail like forbidden ones. This holds both with the kernel's beneath-resolution
 * and with the user-space walk, switched by useKernelBeneathResolutionForTesting. The last tests
 * check odd and over-long names, trees deeper than the descriptor limit, and removing the
 * temporaries that killed atomic writes leave behind.
 */
#include "platform/foundation/FileManager.h"
#include "platform/foundation/AppContainer.h"
#include "platform/foundation/PosixIo.h"
#include "tests/support/TempContainer.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using fnd::FileManager;

// Copies the characters of text as bytes, for comparing file contents.
std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

class FileManagerTest : public ::testing::Test {
protected:
    support::TempContainer container;
    std::shared_ptr<FileManager> files = FileManager::defaultManager();
    // Built after container, since members are set up in declaration order.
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
    // With tilde expansion the result is the container's full path; without it the text stays as
    // "~/Library".
    EXPECT_EQ(fnd::searchPathForDirectories(SearchPathDirectory::documents, user, true),
              std::vector<std::string>{container.path("Documents")});
    EXPECT_EQ(fnd::searchPathForDirectories(SearchPathDirectory::library, user, false),
              std::vector<std::string>{"~/Library"});
    // urls gives the folder with a trailing "/".
    EXPECT_EQ(files->urls(SearchPathDirectory::applicationSupport, user),
              std::vector<std::string>{container.path("Library/Application Support/")});
}

TEST_F(FileManagerTest, CreatesDirectoriesWithIntermediatesAndAcceptsAnExistingOne) {
    const std::string deep = docs + "/a/b/c";
    fnd::Error error;
    // Without intermediates, a/b does not exist yet, so making c fails.
    EXPECT_FALSE(files->createDirectory(deep, false, &error));
    EXPECT_EQ(error.domain, fnd::ErrorDomain::cocoa);
    EXPECT_TRUE(files->createDirectory(deep, true, &error));
    // A second call on a folder that already exists also succeeds.
    EXPECT_TRUE(files->createDirectory(deep, true, &error));
    bool isDirectory = false;
    EXPECT_TRUE(files->fileExists(deep, isDirectory) && isDirectory);

    // A file in the way is a failure, not silently accepted.
    ASSERT_TRUE(files->writeFile(docs + "/plain", bytesOf("x"), false));
    EXPECT_FALSE(files->createDirectory(docs + "/plain", true, &error));
    EXPECT_EQ(error.code, fnd::CocoaErrorCode::fileWriteFileExists);
    // A file as a middle component fails as well.
    EXPECT_FALSE(files->createDirectory(docs + "/plain/below", true, &error));
}

TEST_F(FileManagerTest, WritesAndReadsWholeFilesPlainAndAtomically) {
    for (bool atomically : {false, true}) {
        SCOPED_TRACE(atomically ? "atomic" : "plain");
        const std::string path = docs + (atomically ? "/atomic.bin" : "/plain.bin");
        // 100000 bytes of i * 7, cut to one byte each, so the content is not one repeated value
        // and a short or shifted read shows.
        std::vector<uint8_t> first(100000);
        for (size_t i = 0; i < first.size(); ++i)
            first[i] = static_cast<uint8_t>(i * 7);
        ASSERT_TRUE(files->writeFile(path, first, atomically));
        EXPECT_EQ(files->contents(path), first);
        ASSERT_TRUE(files->writeFile(path, bytesOf("short"), atomically)); // replaces, no tail left over
        EXPECT_EQ(files->readFile(path), bytesOf("short"));
        // An empty write must leave an empty file, not the old bytes.
        ASSERT_TRUE(files->writeFile(path, {}, atomically));
        EXPECT_EQ(files->readFile(path), std::vector<uint8_t>{});
    }
    // The atomic write leaves no temporary file behind.
    EXPECT_EQ(files->enumerator(docs)->size(), 2u);
}

TEST_F(FileManagerTest, AtomicWriteThroughALinkReplacesTheTargetAndKeepsTheLink) {
    ASSERT_TRUE(files->writeFile(docs + "/real", bytesOf("old"), false));
    std::filesystem::create_symlink(docs + "/real", docs + "/link");
    // The atomic write goes to the link's target and does not replace the link with a plain file.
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
        // A missing parent folder gives fileNoSuchFile in both modes.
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

    // moveItem does not overwrite: b keeps its content.
    EXPECT_FALSE(files->moveItem(docs + "/a", docs + "/b", &error));
    EXPECT_EQ(error.code, fnd::CocoaErrorCode::fileWriteFileExists);
    EXPECT_EQ(files->readFile(docs + "/b"), bytesOf("B"));

    // The missing destination folder is not created on the way.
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
    // A whole tree, contents included, moves to another folder of the container.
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
    // The second removal finds nothing and fails with fileNoSuchFile.
    EXPECT_FALSE(files->removeItem(docs + "/file", &error));
    EXPECT_EQ(error.code, fnd::CocoaErrorCode::fileNoSuchFile);
}

TEST_F(FileManagerTest, EnumeratesDeeplyWithRelativePathsParentsFirst) {
    ASSERT_TRUE(files->createDirectory(docs + "/root/sub/deeper", true));
    ASSERT_TRUE(files->writeFile(docs + "/root/sub/file.txt", bytesOf("x"), false));
    ASSERT_TRUE(files->writeFile(docs + "/root/sub/deeper/leaf", bytesOf("x"), false));
    ASSERT_TRUE(files->writeFile(docs + "/root/top", bytesOf("x"), false));

    // The root with and without a trailing "/" gives the same relative names.
    for (const std::string& root : {docs + "/root", docs + "/root/"}) {
        auto entries = files->enumerator(root);
        ASSERT_TRUE(entries);
        std::vector<std::string> sorted = *entries;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted,
                  (std::vector<std::string>{"sub", "sub/deeper", "sub/deeper/leaf", "sub/file.txt", "top"}));
        // Returns an iterator, so EXPECT_LT compares positions in the listing order.
        auto at = [&](const std::string& e) { return std::find(entries->begin(), entries->end(), e); };
        EXPECT_LT(at("sub"), at("sub/file.txt"));
        EXPECT_LT(at("sub/deeper"), at("sub/deeper/leaf"));
    }
    // A missing folder and a plain file give no listing, while an empty folder gives an empty one.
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
    // Names the case in test output.
    const char* name;
    // Builds the escaping folder path from the container; the Relative case also changes the
    // working directory.
    std::string (*make)(const support::TempContainer&);
};

// Lets gtest print a parameter as its escape name and mode.
void PrintTo(const std::tuple<Escape, bool>& e, std::ostream* os) {
    *os << std::get<0>(e).name << (std::get<1>(e) ? " beneath" : " walk");
}

// Each escape with the kernel's beneath-resolution and with the walk that kernels without it get.
class ConfinementTest : public ::testing::TestWithParam<std::tuple<Escape, bool>> {
protected:
    void SetUp() override {
        // Picks the resolution mode for this run; TearDown switches back to beneath.
        FileManager::useKernelBeneathResolutionForTesting(std::get<1>(GetParam()));
        // Files outside the container that no operation may read, change or remove.
        support::TempContainer::write(container.root() + "/outside/secret", "secret");
        support::TempContainer::write(container.root() + "/outside/sub/inner", "inner");
        // out points at the outside folder and up at the container root, so each link leads out in
        // one step.
        std::filesystem::create_symlink(container.root() + "/outside", container.path("Documents/out"));
        std::filesystem::create_symlink(container.root(), container.path("Documents/up"));
    }
    void TearDown() override {
        FileManager::useKernelBeneathResolutionForTesting(true);
        // The Relative escape moves the process's working directory, which other tests share.
        std::filesystem::current_path(workingDirectory);
    }

    // Taken when the fixture is built, before any escape changes it.
    std::filesystem::path workingDirectory = std::filesystem::current_path();
    support::TempContainer container;
    std::shared_ptr<FileManager> files = FileManager::defaultManager();
};

TEST_P(ConfinementTest, OutsidePathsFailLikeForbiddenOnes) {
    const std::string dir = std::get<0>(GetParam()).make(container);
    const std::string secret = dir + "/secret";
    fnd::Error error;

    EXPECT_FALSE(files->fileExists(secret));
    EXPECT_FALSE(files->readFile(secret, &error));
    EXPECT_EQ(error.domain, fnd::ErrorDomain::cocoa);
    // An outside path fails as "no permission", the same as a forbidden one.
    EXPECT_EQ(error.code, fnd::CocoaErrorCode::fileReadNoPermission);
    EXPECT_NE(error.localizedDescription.find("permission"), std::string::npos);

    EXPECT_FALSE(files->writeFile(secret, bytesOf("changed"), false, &error));
    EXPECT_EQ(error.code, fnd::CocoaErrorCode::fileWriteNoPermission);
    EXPECT_NE(error.localizedDescription.find("permission"), std::string::npos);
    // Writing a new file there atomically is refused too.
    EXPECT_FALSE(files->writeFile(dir + "/new", bytesOf("x"), true, &error));
    EXPECT_FALSE(files->createDirectory(dir + "/made/here", true, &error));
    EXPECT_EQ(error.code, fnd::CocoaErrorCode::fileWriteNoPermission);
    EXPECT_FALSE(files->removeItem(secret, &error));
    EXPECT_FALSE(files->moveItem(secret, container.path("Documents/stolen"), &error));
    ASSERT_TRUE(files->writeFile(container.path("Documents/mine"), bytesOf("x"), false));
    // Moving an inside file out is refused, as is moving an outside one in.
    EXPECT_FALSE(files->moveItem(container.path("Documents/mine"), dir + "/planted", &error));
    EXPECT_FALSE(files->enumerator(dir));
    EXPECT_FALSE(files->enumerator(dir + "/"));
    EXPECT_FALSE(files->removeItem(dir + "/sub/", &error));
    // Last: the way out itself, spelt as a folder. A link is removed as a link; nothing behind it goes.
    files->removeItem(dir + "/");
    files->removeItem(dir + "//");

    EXPECT_EQ(support::TempContainer::read(container.root() + "/outside/secret"), "secret");
    EXPECT_EQ(support::TempContainer::read(container.root() + "/outside/sub/inner"), "inner");
    EXPECT_FALSE(std::filesystem::exists(container.root() + "/outside/new"));
    EXPECT_FALSE(std::filesystem::exists(container.root() + "/outside/made"));
    EXPECT_FALSE(std::filesystem::exists(container.root() + "/outside/planted"));
    // The refused move left the source in place.
    EXPECT_TRUE(std::filesystem::exists(container.path("Documents/mine")));
}

// Seven escapes, each run with beneath-resolution and with the walk, make fourteen cases named
// like DotDot_Beneath.
INSTANTIATE_TEST_SUITE_P(Escapes, ConfinementTest,
                         ::testing::Combine(::testing::Values(Escape{"DotDot",
                                                                     [](const support::TempContainer& c) {
                                                                         return c.path(
                                                                             "Documents/../../outside");
                                                                     }},
                                                              Escape{"DotDotThroughMissingFolders",
                                                                     [](const support::TempContainer& c) {
                                                                         // The ".." steps pass through folders that do not
                                                                         // exist, so resolving only the folders that exist
                                                                         // would miss the climb.
                                                                         return c.path("Documents/no/such/../"
                                                                                       "../../../outside");
                                                                     }},
                                                              Escape{"Absolute",
                                                                     [](const support::TempContainer& c) {
                                                                         return c.root() + "/outside";
                                                                     }},
                                                              Escape{
                                                                  "LinkToOutside",
                                                                  [](const support::TempContainer& c) {
                                                                      // The link itself is the way out.
                                                                      return c.path("Documents/out");
                                                                  }},
                                                              Escape{"LinkToParent",
                                                                     [](const support::TempContainer& c) {
                                                                         return c.path(
                                                                             "Documents/up/outside");
                                                                     }},
                                                              Escape{"DotDotAfterLink",
                                                                     [](const support::TempContainer& c) {
                                                                         // Read as text, out/.. is Documents and the path
                                                                         // stays inside. Following the link, .. is the
                                                                         // container's root and the path reaches the outside
                                                                         // folder.
                                                                         return c.path(
                                                                             "Documents/out/../outside");
                                                                     }},
                                                              Escape{"Relative",
                                                                     [](const support::TempContainer& c) {
                                                                         // Changes the working directory so that a relative
                                                                         // path starting there climbs out.
                                                                         std::filesystem::current_path(
                                                                             c.path("Documents"));
                                                                         return std::string("../../outside");
                                                                     }}),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_Beneath" : "_Walk");
                         });

TEST_F(FileManagerTest, InsidePathsWithDotDotAndInnerLinksStayUsable) {
    ASSERT_TRUE(files->createDirectory(docs + "/a/b", true));
    std::filesystem::create_symlink(container.path("Library"), docs + "/lib");
    // Climbing back up inside the container is allowed: this writes Documents/x.
    EXPECT_TRUE(files->writeFile(docs + "/a/b/../../x", bytesOf("x"), false));
    EXPECT_TRUE(files->fileExists(docs + "/x"));
    // A link whose target is inside the container can be followed.
    EXPECT_TRUE(files->writeFile(docs + "/lib/y", bytesOf("y"), true));
    EXPECT_EQ(files->readFile(container.path("Library/y")), bytesOf("y"));
    // contains accepts paths that do not exist yet, as long as they resolve inside.
    EXPECT_TRUE(fnd::AppContainer::contains(docs + "/lib/../Documents/new/file"));
    EXPECT_TRUE(fnd::AppContainer::contains(container.home()));
    EXPECT_FALSE(fnd::AppContainer::contains(container.home() + "/.."));
    EXPECT_FALSE(
        fnd::AppContainer::contains(container.home() + "x/Documents")); // a sibling with the same start
    // The text after an embedded NUL climbs out, and the path is refused rather than cut at the
    // NUL.
    EXPECT_FALSE(fnd::AppContainer::contains(docs + std::string("/x\0/../../../..", 16)));
    // An empty path is not inside.
    EXPECT_FALSE(fnd::AppContainer::contains(""));
}

TEST_F(FileManagerTest, ALinkToOutsideCanBeRemovedWithoutTouchingItsTarget) {
    support::TempContainer::write(container.root() + "/outside/keep", "keep");
    std::filesystem::create_symlink(container.root() + "/outside", docs + "/out");
    // Listed as an entry, never walked into.
    EXPECT_EQ(files->enumerator(docs), std::vector<std::string>{"out"});
    // Removes the link only; the file behind it is checked below.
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
    // With no permissions at all, only the read fails: the file still shows as existing.
    std::filesystem::permissions(path, std::filesystem::perms::none);
    fnd::Error error;
    EXPECT_TRUE(FileManager::defaultManager()->fileExists(path));
    EXPECT_FALSE(FileManager::defaultManager()->readFile(path, &error));
    EXPECT_EQ(error.code, fnd::CocoaErrorCode::fileReadNoPermission);
}

// A link to a folder outside, named with a trailing "/" or other spellings of the same entry: the
// check and the act see one normalised path, so the entry is the link and the folder behind it stays.
TEST_F(FileManagerTest, ALinkToOutsideIsNeverFollowedWhateverItsSpelling) {
    const std::string outside = container.root() + "/outside";
    support::TempContainer::write(outside + "/keep", "keep");
    support::TempContainer::write(outside + "/sub/deep", "deep");
    for (bool beneath : {true, false}) {
        FileManager::useKernelBeneathResolutionForTesting(beneath);
        // Each spelling ends in "/", which on a link commonly names the folder it points to; here
        // it must name the link.
        for (const std::string spelling : {"/out/", "/out//", "/./out/", "/sub/../out/"}) {
            SCOPED_TRACE(spelling + (beneath ? " beneath" : " walk"));
            // The sub folder and the link are made again on each pass, because the removal at the
            // end takes the link away.
            std::filesystem::create_directories(docs + "/sub");
            std::filesystem::create_symlink(outside, docs + "/out");
            fnd::Error error;
            EXPECT_FALSE(files->fileExists(docs + spelling));
            EXPECT_FALSE(files->enumerator(docs + spelling));
            EXPECT_FALSE(files->readFile(docs + spelling + "keep", &error));
            EXPECT_FALSE(files->writeFile(docs + spelling + "keep", bytesOf("x"), false, &error));
            EXPECT_FALSE(files->createDirectory(docs + spelling + "made", true, &error));
            // outside/sub exists, so this names a real folder behind the link.
            EXPECT_FALSE(files->removeItem(docs + spelling + "sub", &error));
            EXPECT_FALSE(files->moveItem(docs + spelling + "keep", docs + "/stolen", &error));
            // The trailing-slash spelling removes the link entry itself.
            EXPECT_TRUE(files->removeItem(docs + spelling, &error)) << error.localizedDescription;
            EXPECT_FALSE(std::filesystem::is_symlink(docs + "/out"));
            EXPECT_EQ(support::TempContainer::read(outside + "/keep"), "keep");
            EXPECT_EQ(support::TempContainer::read(outside + "/sub/deep"), "deep");
            EXPECT_FALSE(std::filesystem::exists(outside + "/made"));
            // Clears a link left behind if a removal above failed; with no link there it does
            // nothing.
            std::filesystem::remove(docs + "/out");
        }
    }
    FileManager::useKernelBeneathResolutionForTesting(true);
    // A name that is not an entry of its folder ("." or "..") is refused, not taken for the folder.
    std::filesystem::create_symlink(outside, docs + "/out");
    // "." and ".." are not entries of a folder, so they are refused rather than taken as the link
    // or its parent.
    EXPECT_FALSE(files->removeItem(docs + "/out/."));
    EXPECT_FALSE(files->removeItem(docs + "/out/.."));
    EXPECT_EQ(support::TempContainer::read(outside + "/keep"), "keep");
}

// Names the system refuses (a component over 255 bytes, a path over PATH_MAX, a NUL) and other odd
// spellings: every operation answers, none throws, and a failure has the code of its cause.
TEST_F(FileManagerTest, NoPathMakesAnOperationThrow) {
    // 300 bytes is past the 255-byte limit for one component.
    const std::string longName(300, 'a');
    std::string deep;
    // 3000 "/d" components make 6000 bytes, over PATH_MAX, though each name is short.
    for (int i = 0; i < 3000; ++i)
        deep += "/d";
    const std::vector<std::string> paths = {
        docs + "/" + longName,
        docs + "/" + longName + "/x.txt",
        docs + "/" + longName + "/",
        docs + deep,
        docs + "/" + std::string(PATH_MAX, 'b'),
        docs + std::string("/nul\0inside", 11),
        "",
        "/",
        ".",
        "file://",
        "file:///%00",
        "file:///" + std::string(5000, '%'),
        docs + "/../../../../../../../../..",
        std::string(4096, '/'),
    };
    // The calls cast to void only need to return without throwing; the EXPECT_FALSE results must
    // hold for every path in the list.
    for (const auto& path : paths) {
        SCOPED_TRACE(path.substr(0, 80));
        fnd::Error error;
        bool isDirectory = false;
        (void)files->fileExists(path, isDirectory);
        EXPECT_FALSE(files->createDirectory(path + "/more", true, &error));
        EXPECT_FALSE(files->writeFile(path, bytesOf("x"), false, &error));
        EXPECT_FALSE(files->writeFile(path, bytesOf("x"), true, &error));
        (void)files->readFile(path, &error);
        (void)files->enumerator(path);
        EXPECT_FALSE(files->moveItem(path, docs + "/moved", &error));
        (void)files->removeItem(path, &error);
        (void)files->removeInterruptedWrites(path);
    }
    fnd::Error error;
    EXPECT_FALSE(files->createDirectory(docs + "/" + longName, true, &error));
    // The over-long name fails with the invalid-name code rather than a generic one.
    EXPECT_EQ(error.code, fnd::CocoaErrorCode::fileWriteInvalidFileName) << error.localizedDescription;
    EXPECT_FALSE(files->writeFile(docs + "/" + longName, bytesOf("x"), false, &error));
    EXPECT_EQ(error.code, fnd::CocoaErrorCode::fileWriteInvalidFileName);
    EXPECT_FALSE(files->readFile(docs + "/" + longName, &error));
    EXPECT_EQ(error.code, fnd::CocoaErrorCode::fileReadInvalidFileName);
    EXPECT_FALSE(files->fileExists(docs + "/" + longName));
    // Documents is still empty: no path above created anything in it.
    EXPECT_EQ(files->enumerator(docs), std::vector<std::string>{});
}

// The walks of remove and list hold a few descriptors whatever the depth.
TEST_F(FileManagerTest, RemovesAndListsTreesDeeperThanTheDescriptorLimit) {
    // O_PATH handles let each level be reached from the one before with openat, so no long path
    // text is ever built.
    int fd = ::open(docs.c_str(), O_PATH | O_DIRECTORY);
    ASSERT_TRUE(files->createDirectory(docs + "/tree", false));
    int at = ::openat(fd, "tree", O_PATH | O_DIRECTORY);
    ::close(fd);
    const int depth = 600;
    for (int i = 0; i < depth; ++i) {
        // Each level holds one folder d, 600 deep, made relative to the level above.
        ASSERT_EQ(::mkdirat(at, "d", 0755), 0);
        const int next = ::openat(at, "d", O_PATH | O_DIRECTORY);
        ::close(at);
        at = next;
    }
    ::close(::openat(at, "leaf", O_CREAT | O_WRONLY, 0644));
    ::close(at);

    rlimit saved{};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    rlimit low = saved;
    // 64 descriptors is far fewer than the 600 levels, so a walk that kept one open per level
    // would run out.
    low.rlim_cur = 64;
    ::setrlimit(RLIMIT_NOFILE, &low);
    auto entries = files->enumerator(docs + "/tree");
    fnd::Error error;
    const bool removed = files->removeItem(docs + "/tree", &error);
    ::setrlimit(RLIMIT_NOFILE, &saved);

    ASSERT_TRUE(entries);
    // 600 folders plus the leaf give 601 entries.
    EXPECT_EQ(entries->size(), size_t(depth + 1));
    // For a depth of 600 that is 600 * 2 + 4 = 1204 characters.
    EXPECT_EQ(entries->back().size(), size_t(depth * 2 + 4)); // "d/" times the depth, then "leaf"
    EXPECT_TRUE(removed) << error.localizedDescription;
    EXPECT_FALSE(std::filesystem::exists(docs + "/tree"));
}

// A write ended by a kill: the child makes its temporary file as the atomic write does, writes part
// of it and is killed before the rename.
void killedWrite(const std::string& folder, const std::string& prefix) {
    // The child does not return: it kills itself mid-write, so its temporary stays in the folder.
    const pid_t child = ::fork();
    if (child == 0) {
        const int dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY);
        std::string name;
        // The same kind of temporary as the atomic write makes, under the given prefix.
        const int fd = fnd::createLockedTemporary(dir, prefix, name);
        (void)!::write(fd, "{\"partial", 9);
        ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

TEST_F(FileManagerTest, RemovesWhatKilledAtomicWritesLeftButNotALiveWrite) {
    const std::string folder = container.path("Library/Application Support/Brovak");
    ASSERT_TRUE(files->createDirectory(folder, true));
    ASSERT_TRUE(files->writeFile(folder + "/sampleApps.json", bytesOf("{}"), true));
    killedWrite(folder, ".sampleApps.json.");
    killedWrite(folder, ".sampleApps.json.");
    const int dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY);
    std::string live;
    // A temporary still open in this process stands for a write in progress.
    const int liveFd = fnd::createLockedTemporary(dir, ".sampleApps.json.", live);
    ASSERT_GE(liveFd, 0);
    // Names that do not match an interrupted write of sampleApps.json, even the one sharing its
    // prefix.
    for (const char* other : {".sampleApps.json.bak", ".other.json.ABC123", "sampleApps.json.ABC123"})
        support::TempContainer::write(folder + "/" + other, "not ours");
    // The target, two killed temporaries, the live one and three others make 7.
    ASSERT_EQ(files->enumerator(folder)->size(), 7u);

    // Only the two whose writers were killed are removed; the live one stays while its descriptor
    // is open.
    EXPECT_EQ(files->removeInterruptedWrites(folder + "/sampleApps.json"), 2);
    auto left = *files->enumerator(folder);
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = {".other.json.ABC123", ".sampleApps.json.bak", live,
                                         "sampleApps.json", "sampleApps.json.ABC123"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    // The target itself is left alone.
    EXPECT_EQ(files->readFile(folder + "/sampleApps.json"), bytesOf("{}"));
    ::close(liveFd);
    ::close(dir);
    EXPECT_EQ(files->removeInterruptedWrites(folder + "/sampleApps.json"), 1); // now it is abandoned
}

} // namespace
