/*
 * Tests URL parsing and building. UrlComponents splits text into decoded parts, its setters
 * percent-encode what they are given, and string() or url() build text again. Url covers file
 * paths, path components and resolving a reference against a base. Refused text gives an empty
 * optional from both fromString calls, and the round trips check that what is read back equals
 * what was set.
 */
#include "platform/foundation/Url.h"
#include "platform/foundation/UrlComponents.h"

#include <gtest/gtest.h>

using fnd::Url;
using fnd::UrlComponents;
using fnd::UrlQueryItem;

TEST(UrlComponents, RefusesTextOutsideUriSyntax) {
    const char* refused[] = {
        "my app",
        "http://192.168.1.20:8080\n",
        "http://192.168.1.20:8080\r",
        "http://host/a\tb",
        "http://host/\x01",
        "http://h\xC3\xA9te/",
        "http://host/caf\xC3\xA9",
        "http://[::1",
        "http://host:80a/",
        "http://host:99999/",
        "http://host/%zz",
        "http://host/a b",
        "http://ho st/",
        "http://host/<script>",
        "",
    };
    // The empty text sits in the list but is skipped here, because it parses; it is checked on its
    // own after the loop.
    for (const char* text : refused) {
        if (*text == 0)
            continue; // the empty reference is valid: tested below
        EXPECT_FALSE(UrlComponents::fromString(text)) << text;
        EXPECT_FALSE(Url::fromString(text)) << text;
    }
    EXPECT_TRUE(UrlComponents::fromString(""));
}

TEST(UrlComponents, ReadsEveryPart) {
    // The user is decoded (%40), the second colon stays in the password, and the host keeps its
    // case. path() decodes while percentEncodedPath() does not, and the item y, having no "=",
    // gets no value.
    auto c = UrlComponents::fromString("https://us%40er:pa:ss@Example.com:8443/a%20b/c?x=1&y#frag");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->scheme(), "https");
    EXPECT_EQ(c->user(), "us@er");
    EXPECT_EQ(c->password(), "pa:ss");
    EXPECT_EQ(c->host(), "Example.com");
    EXPECT_EQ(c->port(), 8443);
    EXPECT_EQ(c->path(), "/a b/c");
    EXPECT_EQ(c->percentEncodedPath(), "/a%20b/c");
    EXPECT_EQ(c->query(), "x=1&y");
    EXPECT_EQ(c->fragment(), "frag");
    EXPECT_EQ(c->queryItems(), (std::vector<UrlQueryItem>{{"x", "1"}, {"y", std::nullopt}}));
    // string() gives back exactly the text that was parsed.
    EXPECT_EQ(c->string(), "https://us%40er:pa:ss@Example.com:8443/a%20b/c?x=1&y#frag");

    // With nothing after the port the path is empty rather than "/", and the missing query,
    // fragment and user read as empty optionals.
    auto bare = UrlComponents::fromString("http://192.168.1.20:8080");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->path(), "");
    EXPECT_FALSE(bare->query());
    EXPECT_FALSE(bare->fragment());
    EXPECT_FALSE(bare->user());
    EXPECT_EQ(bare->host(), "192.168.1.20");
}

// A "?" with nothing after it is a present but empty query with no items, and string() keeps the
// "?".
TEST(UrlComponents, EmptyQueryHasNoItems) {
    auto c = UrlComponents::fromString("http://h:1?");
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->query());
    EXPECT_EQ(*c->query(), "");
    EXPECT_TRUE(c->queryItems().empty());
    EXPECT_EQ(c->string(), "http://h:1?");

    EXPECT_TRUE(UrlComponents::fromString("http://h:1")->queryItems().empty());
    // "a=" gives an empty value, unlike the bare y above, which gives none.
    EXPECT_EQ(UrlComponents::fromString("http://h/?a=")->queryItems(),
              (std::vector<UrlQueryItem>{{"a", ""}}));
}

TEST(UrlComponents, PathBeginningWithTwoSlashesStaysAsSet) {
    auto c = UrlComponents::fromString("http://192.168.1.20:8080//");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->path(), "//");
    // Appending to "//" gives three slashes in a row; the path is not collapsed.
    c->setPath(c->path() + "/n/index.bundle");
    c->setQuery("platform=ios&dev=false&minify=true");
    EXPECT_EQ(c->string(), "http://192.168.1.20:8080///n/index.bundle?platform=ios&dev=false&minify=true");

    auto d = UrlComponents::fromString("http://192.168.1.20:8080");
    d->setPath("//n/index.bundle");
    EXPECT_EQ(d->url()->absoluteString(), "http://192.168.1.20:8080//n/index.bundle");
    EXPECT_EQ(Url::fromString("http://192.168.1.20:8080//n/index.bundle")->path(), "//n/index.bundle");

    // Without an authority such a path would read back as one: no URL.
    UrlComponents noHost;
    noHost.setScheme("http");
    noHost.setPath("//n");
    EXPECT_FALSE(noHost.string());
}

TEST(UrlComponents, SettersEncodeAndBuildRoundTrips) {
    UrlComponents c;
    c.setScheme("http");
    c.setHost("127.0.0.1");
    c.setPort(8080);
    EXPECT_EQ(c.string(), "http://127.0.0.1:8080");
    c.setPath("/");
    EXPECT_EQ(c.string(), "http://127.0.0.1:8080/");
    // The space becomes %20 and the letter its UTF-8 bytes %C3%BC. In query items "&", "=" and the
    // space are encoded so they stay inside the value, and a nullopt value writes the bare name.
    c.setPath("/a b/ü");
    c.setQueryItems(std::vector<UrlQueryItem>{{"q", "a&b=c d"}, {"flag", std::nullopt}});
    c.setFragment("top");
    const auto text = c.string();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "http://127.0.0.1:8080/a%20b/%C3%BC?q=a%26b%3Dc%20d&flag#top");
    auto back = UrlComponents::fromString(*text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->path(), "/a b/ü");
    EXPECT_EQ(back->queryItems(), (std::vector<UrlQueryItem>{{"q", "a&b=c d"}, {"flag", std::nullopt}}));
    EXPECT_EQ(back->fragment(), "top");
    EXPECT_EQ(back->string(), text);

    // Parts that cannot form a URL give none.
    UrlComponents relativePath;
    relativePath.setScheme("http");
    relativePath.setHost("h");
    // A path that does not begin with "/" cannot follow a host.
    relativePath.setPath("a");
    EXPECT_FALSE(relativePath.url());
    UrlComponents badScheme;
    badScheme.setScheme("1http");
    EXPECT_FALSE(badScheme.url());
    UrlComponents badPort = *UrlComponents::fromString("http://h");
    // 70000 is above the largest port, 65535.
    badPort.setPort(70000);
    EXPECT_FALSE(badPort.url());
    UrlComponents badEncoded = *UrlComponents::fromString("http://h");
    // setPercentEncodedQuery takes its text as already encoded, so a raw space leaves the parts
    // unable to form a URL.
    badEncoded.setPercentEncodedQuery("a b");
    EXPECT_FALSE(badEncoded.url());
}

TEST(Url, PathsAndFileUrls) {
    auto file = Url::fileURLWithPath("/tmp/a dir/file.json");
    EXPECT_EQ(file.absoluteString(), "file:///tmp/a%20dir/file.json");
    EXPECT_TRUE(file.isFileURL());
    EXPECT_EQ(file.path(), "/tmp/a dir/file.json");
    EXPECT_EQ(file.lastPathComponent(), "file.json");
    EXPECT_EQ(file.pathExtension(), "json");
    EXPECT_EQ(file.deletingLastPathComponent().path(), "/tmp/a dir");

    // Marking the URL as a directory makes a relative reference resolve beneath it instead of
    // replacing its last component.
    auto dir = Url::fileURLWithPath("/var/app/Library/Application Support", true);
    EXPECT_TRUE(dir.hasDirectoryPath());
    EXPECT_EQ(dir.path(), "/var/app/Library/Application Support");
    auto resolved = Url::fromString("Brovak/sampleApps.json", dir);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->path(), "/var/app/Library/Application Support/Brovak/sampleApps.json");
    EXPECT_EQ(dir.appendingPathComponent("Brovak/sampleApps.json"), *resolved);

    auto http = Url::fromString("http://h:80/a/b?x=1#f");
    ASSERT_TRUE(http);
    EXPECT_FALSE(http->isFileURL());
    EXPECT_EQ(http->scheme(), "http");
    EXPECT_EQ(http->port(), 80);
    EXPECT_EQ(http->query(), "x=1");
    EXPECT_EQ(http->fragment(), "f");
    // Appending a component changes only the path; the query and fragment stay.
    EXPECT_EQ(http->appendingPathComponent("c").absoluteString(), "http://h:80/a/b/c?x=1#f");
    // "../c" against /a/b drops b and climbs out of a, giving /c.
    EXPECT_EQ(Url::fromString("../c", *http)->absoluteString(), "http://h:80/c");
    EXPECT_FALSE(Url::fromString("a b", *http));
}
