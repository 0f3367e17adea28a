/*
 * Checks how AppUrl reads an address typed for an app and builds the bundle, runtime and probe
 * addresses from it. The first test walks a table: each row gives the text, whether `isValid`
 * accepts it, and, optionally, the addresses `forBundle`, `forRuntime` and `forValidation` must
 * build. An empty optional skips that check. The other tests hold that every builder answers for
 * any text at all, and that an unusable port falls back to the remote packager default.
 */
#include "BrovakNative/AppUrl.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Arguments for `forBundle` and the address it must build. The call takes them as (port, remote,
// devMode), which is not the field order.
struct BundleCase {
    bool remote;
    int port;
    bool devMode;
    std::string expected;
};

// A row may check validity alone: each empty optional leaves its builder untested.
struct Row {
    std::string given;
    bool valid;
    std::optional<BundleCase> bundle;
    std::optional<std::string> runtime;
    std::optional<std::string> probe;
};

std::string text(const std::optional<fnd::Url>& url) {
    return url ? url->absoluteString() : "<none>";
}

// Expected queries: `release` goes with devMode false, `dev` with devMode true.
const std::string release = "platform=ios&dev=false&minify=true";
const std::string dev = "platform=ios&dev=true&minify=false";

const Row rows[] = {
    {"192.168.1.20:8080", true,
     BundleCase{false, 0, false, "http://192.168.1.20:8080/n/index.bundle?" + release},
     "http://192.168.1.20:8080/", "http://192.168.1.20:8080/components.json"},
    {"192.168.1.20:8080",
     true,
     BundleCase{true, 0, true, "http://192.168.1.20:8083/index.bundle?" + dev},
     {},
     {}},
    {"192.168.1.20:8080",
     true,
     BundleCase{true, 9090, false, "http://192.168.1.20:9090/index.bundle?" + release},
     {},
     {}},
    {"  http://192.168.1.20:8080/\t", true,
     BundleCase{false, 0, false, "http://192.168.1.20:8080/n/index.bundle?" + release},
     "http://192.168.1.20:8080/", "http://192.168.1.20:8080/components.json"},
    // The no-break space and an ideographic space are white space too.
    {"\u00a0192.168.1.20:8080\u3000", true, {}, "http://192.168.1.20:8080/", {}},
    {"http://192.168.1.20:8080//",
     false,
     BundleCase{false, 0, false, "http://192.168.1.20:8080//n/index.bundle?" + release},
     "http://192.168.1.20:8080/",
     {}},
    {"https://10.0.0.7",
     true,
     BundleCase{true, 0, false, "https://10.0.0.7:8083/index.bundle?" + release},
     "https://10.0.0.7/",
     {}},
    {"HTTP://10.0.0.7", false, {}, {}, {}},
    {"192.168.1.20:8080/app", false,
     BundleCase{false, 0, false, "http://192.168.1.20:8080/app/n/index.bundle?" + release},
     "http://192.168.1.20:8080/", "http://192.168.1.20:8080/components.json"},
    {"192.168.1.20:8080?x=1", false,
     BundleCase{false, 0, false, "http://192.168.1.20:8080/n/index.bundle?" + release},
     "http://192.168.1.20:8080/?x=1", "http://192.168.1.20:8080/components.json?x=1"},
    {"192.168.1.20:8080?", true, {}, {}, {}},
    {"192.168.1.20:8080#top",
     true,
     BundleCase{false, 0, true, "http://192.168.1.20:8080/n/index.bundle?" + dev + "#top"},
     "http://192.168.1.20:8080/#top",
     {}},
    {"", false, {}, {}, {}},
    {"  \t ", false, {}, {}, {}},
    {"my app", false, BundleCase{false, 0, false, "http://localhost:8080/n/index.bundle?" + release},
     "http://localhost:8080/", "http://localhost:8080/components.json"},
    {"192.168.1.20:8080\n", false,
     BundleCase{true, 0, false, "http://localhost:8083/index.bundle?" + release}, "http://localhost:8080/",
     "http://localhost:8080/components.json"},
    {"[::1", false, {}, "http://localhost:8080/", {}},
};

} // namespace

TEST(AppUrlTest, EveryRowOfTheAddressTable) {
    for (const auto& row : rows) {
        // Labels each failure with the row's text, since all rows share one test.
        SCOPED_TRACE("given: \"" + row.given + "\"");
        EXPECT_EQ(AppUrl::isValid(row.given), row.valid);
        if (row.bundle) {
            auto& b = *row.bundle;
            EXPECT_EQ(text(AppUrl::forBundle(row.given, b.port, b.remote, b.devMode)), b.expected);
        }
        if (row.runtime) {
            EXPECT_EQ(text(AppUrl::forRuntime(row.given)), *row.runtime);
        }
        if (row.probe) {
            EXPECT_EQ(text(AppUrl::forValidation(row.given)), *row.probe);
        }
    }
}

// Control bytes, bytes that are not UTF-8, bad percent escapes and a bad IPv6 host: each builder
// still answers an address.
TEST(AppUrlTest, EveryBuiltAddressExistsWhateverTheText) {
    for (std::string given : {"", "\x01\x02", "http://", "://", "a b c", "http://[zz]", "\xff\xfe", "%zz"}) {
        SCOPED_TRACE(given);
        EXPECT_TRUE(AppUrl::forBundle(given, 0, true, true).has_value());
        EXPECT_TRUE(AppUrl::forRuntime(given).has_value());
        EXPECT_TRUE(AppUrl::forValidation(given).has_value());
    }
}

// 70000 is above the largest port, 65535, so the remote default 8083 is used, and that default is
// pinned here too.
TEST(AppUrlTest, APortNoSocketCanHaveFallsBackToTheDefault) {
    EXPECT_EQ(text(AppUrl::forBundle("10.0.0.7", 70000, true, false)),
              "http://10.0.0.7:8083/index.bundle?platform=ios&dev=false&minify=true");
    EXPECT_EQ(AppUrl::defaultRemoteDebuggingPackagerPort, 8083);
}
