/*
 * Checks the constants that BkConfiguration exposes to scripts. The script `reportConstants` logs
 * the module's data members as JSON, then the count of its function members. `constantsOf` starts
 * an app, reads that JSON back from the console and stops the app again, so calls can follow one
 * another. A bridge made apart from the runner shows what scripts get before any start. The
 * deployment-key tests write an Info.plist, point the main bundle at it and read the key through
 * the runner.
 */
#include "BrovakNative/BkConfiguration.h"
#include "platform/script/Bridge.h"
#include "tests/BrovakNative/HostTest.h"

using namespace hosttest;

namespace {

// `JSON.stringify` drops function members, so the first line carries only the constants. The
// second line counts the functions, which the test expects to be zero.
const char* reportConstants = "console.log('config ' + JSON.stringify(NativeModules.BkConfiguration));\n"
                              "console.log('methods ' + Object.keys(NativeModules.BkConfiguration).filter("
                              "k => typeof NativeModules.BkConfiguration[k] === 'function').length);";

class ConfigurationModuleTest : public HostTest {
protected:
    // Clears the console first, so a "config " line left by an earlier app cannot be matched.
    // `substr(7)` skips the seven characters of "config ". The app is stopped before returning.
    nlohmann::json constantsOf(const std::shared_ptr<BrovakApp>& app) {
        oslog::ConsoleLog::clear();
        AppRunner::instance()->start(app);
        nlohmann::json constants;
        EXPECT_TRUE(pumpUntil([&] {
            for (auto& line : console())
                if (line.rfind("config ", 0) == 0) {
                    constants = nlohmann::json::parse(line.substr(7));
                    return true;
                }
            return false;
        }));
        EXPECT_TRUE(waitForConsole("methods 0"));
        AppRunner::instance()->stop();
        return constants;
    }
};

// A bridge of its own, not the host's: what scripts see before any app was started.
class PlainDelegate : public js::BridgeDelegate {
public:
    explicit PlainDelegate(std::string url) : m_url(std::move(url)) {}
    // Parses the stored text on each call; the bridge loads its script from that address.
    std::optional<fnd::Url> bundleURL(js::Bridge&) override { return fnd::Url::fromString(m_url); }

private:
    std::string m_url;
};

} // namespace

// Worked case: id "sample-1" gives DATABASE_NAME "sample-1" and FILES_DIRECTORY_NAME
// "files/sample-1". The filter `none` gives "none", and RUNTIME_URL is the server root that
// `app()` passes.
TEST_F(ConfigurationModuleTest, ConstantsFollowTheStartedApp) {
    auto url = server.url("/c.js");
    serveScript("/c.js", reportConstants);

    auto withId = constantsOf(app(url, "sample-1", true, false, WarningsFilter::none));
    EXPECT_EQ(withId, (nlohmann::json{{"RUNTIME_URL", server.url("/")},
                                      {"DATABASE_NAME", "sample-1"},
                                      {"FILES_DIRECTORY_NAME", "files/sample-1"},
                                      {"WARNINGS_FILTER_LEVEL", "none"},
                                      {"BUNDLE_UPDATER_KEY", ""}}));
    // `constantsOf` has already stopped the app, so the native value outlives the stop until
    // another app starts.
    EXPECT_EQ(BkConfiguration::databaseName(), "sample-1");

    // A later app without an id gets the defaults again.
    auto withoutId = constantsOf(app(url, std::nullopt, true, false, WarningsFilter::partial));
    EXPECT_EQ(withoutId["DATABASE_NAME"], "default");
    EXPECT_EQ(withoutId["FILES_DIRECTORY_NAME"], "files/default");
    EXPECT_EQ(withoutId["WARNINGS_FILTER_LEVEL"], "partial");
    // Scripts see "default", while the native accessors answer nothing.
    EXPECT_FALSE(BkConfiguration::databaseName());
    EXPECT_FALSE(BkConfiguration::filesDirectoryName());
}

// No app was started, so the module reports an empty object, and the error screen explains that no
// runtime URL is set.
TEST_F(ConfigurationModuleTest, BeforeAnyStartScriptsGetNoConstantsAndTheErrorScreenSaysWhy) {
    serveScript("/c.js", reportConstants);
    auto delegate = std::make_shared<PlainDelegate>(server.url("/c.js"));
    auto bridge = js::Bridge::create(delegate);
    ASSERT_TRUE(waitForConsole("config {}"));
    ASSERT_TRUE(pumpUntil([&] { return bridge->errorScreen()->isShowing(); }));
    EXPECT_EQ(bridge->errorScreen()->message(), "Runtime URL not specified");
    EXPECT_EQ(bridge->errorScreen()->details(),
              "Without the runtime URL, the app cannot retrieve any data.\n\nPlease redeploy the app.");
    // This bridge was made here, not by the runner, so the test ends it itself.
    bridge->invalidate();
}

// The value under BundleUpdaterKey is an integer here, not a string, so the key reads as empty.
TEST(DeploymentKeyTest, TextUnderTheKeyIsHandedOnAndAnythingElseIsEmpty) {
    support::TempContainer container;
    auto bundle = container.root() + "/bundle";
    // Builds an Info.plist with a fixed identifier and whatever key/value pairs are passed in.
    auto plist = [](const std::string& value) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>CFBundleIdentifier</key><string>com.orvitane.test</string>" +
               value + "</dict></plist>\n";
    };
    support::TempContainer::write(bundle + "/Info.plist",
                                  plist("<key>BundleUpdaterKey</key><integer>5</integer>"));
    fnd::Bundle::setMainBundlePath(bundle);
    // The host reads the key once, when it is made.
    EXPECT_EQ(AppRunner::instance()->getDeploymentKey(), "");
}

TEST(DeploymentKeyTest, TheKeyTextIsReadWhenTheHostIsMade) {
    support::TempContainer container;
    auto bundle = container.root() + "/bundle";
    support::TempContainer::write(bundle + "/Info.plist",
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                  "<key>CFBundleIdentifier</key><string>com.orvitane.test</string>"
                                  "<key>BundleUpdaterKey</key><string>dk-123</string></dict></plist>\n");
    // As in the test above, the bundle path is set before `AppRunner::instance()` is first reached
    // in the test.
    fnd::Bundle::setMainBundlePath(bundle);
    EXPECT_EQ(AppRunner::instance()->getDeploymentKey(), "dk-123");
}
