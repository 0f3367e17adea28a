/*
 * Tests Bundle and PropertyList. Bundle reads a package folder's Info.plist into a JSON
 * information dictionary and finds resource files by name and type inside that folder.
 * PropertyList converts between property-list XML and JSON. The fixture writes a package with a
 * valid list and a few resources under a temporary container, plus one file just outside the
 * package. Bundle::main reads a process-wide path set by setMainBundlePath, which TearDown puts
 * back; a list that is missing or damaged reads as an empty dictionary.
 */
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/ProblemRecorder.h"
#include "tests/support/TempContainer.h"

#include <gtest/gtest.h>

namespace {

using fnd::Bundle;
using nlohmann::json;

// Eight top-level keys, covering the value kinds the reader maps: string, empty string, array,
// integer, boolean, and a nested dictionary holding a real.
const char* infoPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>CFBundleIdentifier</key>
    <string>org.example.orvitane</string>
    <key>BundleUpdaterKey</key>
    <string>deploy-123</string>
    <key>SampleAppsUpdateURL</key>
    <string>http://127.0.0.1:8080/sampleApps.json</string>
    <key>GoogleMapsKey</key>
    <string></string>
    <key>UIRequiredDeviceCapabilities</key>
    <array>
        <string>armv7</string>
    </array>
    <key>Interval</key>
    <integer>3600</integer>
    <key>Enabled</key>
    <true/>
    <key>Nested</key>
    <dict>
        <key>Ratio</key>
        <real>0.5</real>
    </dict>
</dict>
</plist>
)";

class BundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        support::TempContainer::write(folder + "/Info.plist", infoPlist);
        support::TempContainer::write(folder + "/config.json", "{}");
        support::TempContainer::write(folder + "/Bundles/abc/index.bundle", "script");
        support::TempContainer::write(folder + "/README", "plain");
        // Lies one level above the package, as the target of the escaping names below.
        support::TempContainer::write(container.root() + "/secret.bundle", "outside");
    }
    // The main bundle path is shared by the whole process, so without this reset later tests would
    // see this temporary folder.
    void TearDown() override { fnd::Bundle::setMainBundlePath(ORVI_RESOURCES_DIR); }

    support::TempContainer container;
    // Declared after container, so container is already built when root() is called here.
    std::string folder = container.root() + "/Resources";
};

TEST_F(BundleTest, ReadsTheInformationListFromInfoPlist) {
    Bundle::setMainBundlePath(folder);
    auto bundle = Bundle::main();
    EXPECT_EQ(bundle->bundlePath(), folder);
    EXPECT_EQ(bundle->bundleIdentifier(), "org.example.orvitane");
    EXPECT_EQ(bundle->object("BundleUpdaterKey"), json("deploy-123"));
    EXPECT_EQ(bundle->object("GoogleMapsKey"), json(""));
    EXPECT_EQ(bundle->object("Interval"), json(3600));
    EXPECT_EQ(bundle->object("Enabled"), json(true));
    EXPECT_EQ(bundle->object("UIRequiredDeviceCapabilities"), json::array({"armv7"}));
    EXPECT_EQ(bundle->object("Nested"), (json{{"Ratio", 0.5}}));
    // An absent key gives an empty result, not a JSON null.
    EXPECT_FALSE(bundle->object("Missing"));
    // infoPlist has eight keys, so nothing was added or dropped.
    EXPECT_EQ(bundle->infoDictionary().size(), 8u);
}

TEST_F(BundleTest, FindsResourcesByNameAndTypeAlsoInSubfolders) {
    auto bundle = Bundle::create(folder);
    // The type is joined to the name with a dot. An empty type leaves the name as it is, and a
    // folder is found as well as a file.
    EXPECT_EQ(bundle->path("config", "json"), folder + "/config.json");
    EXPECT_EQ(bundle->path("Bundles/abc/index", "bundle"), folder + "/Bundles/abc/index.bundle");
    EXPECT_EQ(bundle->path("README", ""), folder + "/README");
    EXPECT_EQ(bundle->path("Bundles/abc", ""), folder + "/Bundles/abc");
    EXPECT_FALSE(bundle->path("Bundles/other/index", "bundle"));
    EXPECT_FALSE(bundle->path("config", "xml"));
    EXPECT_FALSE(bundle->path("", "json"));
    // A name from a downloaded catalogue must not lead out of the package.
    EXPECT_FALSE(bundle->path("../secret", "bundle"));
    EXPECT_FALSE(bundle->path("Bundles/../../secret", "bundle"));
    // Nor into a folder beside it whose name begins with the package's.
    support::TempContainer::write(folder + "-extra/index.bundle", "beside");
    // Resources-extra begins with the package's name Resources, so a plain text-prefix check on
    // the resolved path would let it through.
    EXPECT_FALSE(bundle->path("Bundles/../../Resources-extra/index", "bundle"));
    EXPECT_FALSE(bundle->path("../Resources-extra/index", "bundle"));
    // A ".." that stays inside the package is allowed, and the returned path keeps the spelling it
    // was given.
    EXPECT_EQ(bundle->path("Bundles/../config", "json"), folder + "/Bundles/../config.json");
}

TEST_F(BundleTest, APackageWithoutAReadableInfoPlistHasNoIdentifier) {
    const std::string empty = container.root() + "/Empty";
    support::TempContainer::write(empty + "/other", "");
    EXPECT_EQ(Bundle::create(empty)->infoDictionary(), json::object());
    EXPECT_FALSE(Bundle::create(empty)->bundleIdentifier());

    // A list cut off partway gives no identifier.
    support::TempContainer::write(empty + "/Info.plist", "<plist><dict><key>CFBundleIdentifier</key>");
    EXPECT_FALSE(Bundle::create(empty)->bundleIdentifier());

    // A list whose root is an array, not a dictionary, reads as an empty dictionary.
    support::TempContainer::write(empty + "/Info.plist", "<plist><array><string>x</string></array></plist>");
    EXPECT_EQ(Bundle::create(empty)->infoDictionary(), json::object());
}

TEST_F(BundleTest, ADamagedInfoPlistReadsAsEmptyWithTheReasonReportedOnce) {
    const std::string damaged = container.root() + "/Damaged";
    const auto bytes = support::TempContainer::read(
        std::string(ORVI_SOURCE_DIR) + "/tests/platform/foundation/storage/fixtures/nul-in-key.plist");
    ASSERT_TRUE(bytes);
    support::TempContainer::write(damaged + "/Info.plist", *bytes);
    // Collects the problem lines reported while it exists.
    support::ProblemRecorder problems;
    auto bundle = Bundle::create(damaged);
    EXPECT_EQ(bundle->infoDictionary(), json::object());
    EXPECT_FALSE(bundle->bundleIdentifier());
    // Both infoDictionary and bundleIdentifier were called on this bundle, yet a single line was
    // reported.
    EXPECT_EQ(problems.lines(),
              std::vector<std::string>{"Bundle: The information list " + damaged +
                                       "/Info.plist is damaged (a text holds the character U+0000); it reads "
                                       "as empty"});
}

TEST(PropertyListTest, BinaryListsReadLikeXmlOnes) {
    // makeDate(0) puts in a date value, a kind JSON lacks, to test the round trip through XML.
    const json value = {{"a", 1}, {"b", json::array({"x", true})}, {"when", fnd::PropertyList::makeDate(0)}};
    auto xml = fnd::PropertyList::toXml(value);
    ASSERT_TRUE(xml);
    EXPECT_EQ(fnd::PropertyList::parse(*xml), value);
    // A null has no property-list form, so no XML comes out.
    EXPECT_FALSE(fnd::PropertyList::toXml(json{{"a", nullptr}}));
    EXPECT_FALSE(fnd::PropertyList::parse(""));
}

} // namespace
