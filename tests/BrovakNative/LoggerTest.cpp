/*
 * Tests for Logger, checked through the entries that oslog::LogStore records: each entry's
 * subsystem, category, level and formatted message, the redaction of arguments, and a fatal end
 * when the bundle has no identifier. The fixture empties the store before each test, so entry
 * indices start at 0, and keeps a temporary container over the resources directory for the length
 * of the test.
 */
#include "BrovakNative/Logger.h"
#include "platform/log/LogStore.h"
#include "tests/support/TempContainer.h"

#include <gtest/gtest.h>

namespace {

class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override { oslog::LogStore::clear(); }
    support::TempContainer container{ORVI_RESOURCES_DIR};
};

} // namespace

TEST_F(LoggerTest, EntriesCarryTheBundleIdentifierCategoryAndLevel) {
    // A logger created with no category writes under "Default", as entries[2] checks below.
    auto fallback = Logger::create();
    EXPECT_EQ(fallback->logCategory(), "Default");
    auto a = Logger::create("SampleApps");
    auto b = Logger::create("SampleApps");
    a->default_("first");
    // %{PUBLIC}@ takes the string and %{PUBLIC}d the integer, so "text" and 7 give "second text
    // and 7".
    b->error("second %{PUBLIC}@ and %{PUBLIC}d", "text", 7);
    fallback->fault("third");

    auto entries = oslog::LogStore::entries();
    ASSERT_EQ(entries.size(), 3u);
    for (auto& e : entries)
        EXPECT_EQ(e.subsystem, "com.orvitane.companion");
    EXPECT_EQ(entries[0].category, "SampleApps");
    EXPECT_EQ(entries[0].level, oslog::Level::defaultLevel);
    EXPECT_EQ(entries[1].category, "SampleApps");
    EXPECT_EQ(entries[1].level, oslog::Level::error);
    EXPECT_EQ(entries[1].message, "second text and 7");
    EXPECT_EQ(entries[2].category, "Default");
    EXPECT_EQ(entries[2].level, oslog::Level::fault);
}

TEST_F(LoggerTest, PrivateAndUnmarkedObjectsAreRedactedPublicOnesAreNot) {
    auto logger = Logger::create("QRView");
    logger->info("url %{PUBLIC}@ key %{PRIVATE}@", "http://10.0.0.7", "secret");
    // Unmarked, the object is redacted like a private one, while the unmarked integer 12 is
    // written as is.
    logger->debug("%@ then %d", "hidden", 12);
    auto entries = oslog::LogStore::entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].message, "url http://10.0.0.7 key <private>");
    EXPECT_EQ(entries[1].message, "<private> then 12");
}

// The container is built inside the death statement, so only the dying process sees a bundle
// without an identifier; the process must end with a message matching "bundle identifier".
TEST(LoggerDeathTest, NoBundleIdentifierEndsTheProgramAtTheFirstCall) {
    EXPECT_DEATH(
        {
            support::TempContainer container{std::string(ORVI_SOURCE_DIR) +
                                             "/tests/BrovakNative/NoIdentifierBundle"};
            Logger::create()->default_("never written");
        },
        "bundle identifier");
}
