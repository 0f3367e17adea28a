/*
 * Checks three foundation helpers against fixed inputs: Base64 encoding with strict decoding,
 * random version-4 UUID text and its parsing, and JSON parsing, typed decoding and serialising.
 * Each test calls the static entry points directly and compares the results with known strings, so
 * no state or call order links the tests. Failing calls return an empty result, and its
 * errorDescription carries the message the tests search. The local Entry type and its from_json
 * hook give typed decoding a target.
 */
#include "platform/foundation/Base64.h"
#include "platform/foundation/JsonSerialization.h"
#include "platform/foundation/Uuid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

using namespace fnd;

TEST(Base64, Rfc4648Vectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Base64::encode(std::string_view(plain)), encoded);
        auto decoded = Base64::decode(encoded);
        ASSERT_TRUE(decoded) << encoded;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), plain);
    }
}

TEST(Base64, EveryByteRoundTripsWithoutLineBreaks) {
    std::vector<std::uint8_t> bytes;
    for (int round = 0; round < 40; ++round)
        for (int b = 0; b < 256; ++b)
            bytes.push_back(static_cast<std::uint8_t>(b ^ round));
    // 40 rounds of 256 bytes make 10240 bytes. Divided by 3, 10240 leaves 1, 10239 leaves 0 and
    // 10238 leaves 2, so the three cuts give two '=', no '=' and one '=' of padding.
    for (std::size_t cut : {bytes.size(), bytes.size() - 1, bytes.size() - 2}) {
        std::span<const std::uint8_t> part(bytes.data(), cut);
        const auto text = Base64::encode(part);
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
        // There are four characters for each started group of three bytes and no line breaks. For
        // 10240 bytes: (10240 + 2) / 3 * 4 = 3414 * 4 = 13656.
        EXPECT_EQ(text.size(), (cut + 2) / 3 * 4);
        auto back = Base64::decode(text);
        ASSERT_TRUE(back);
        EXPECT_TRUE(std::equal(back->begin(), back->end(), part.begin(), part.end()));
    }
    // These three bytes fill the last two alphabet positions, so the expected text pins the
    // standard '+' and '/' rather than '-' and '_'.
    EXPECT_EQ(Base64::encode(std::vector<std::uint8_t>{0xFB, 0xFF, 0xBF}), "+/+/");
}

TEST(Base64, RefusesTextThatIsNotCanonical) {
    // Each string breaks one rule. The list covers missing, short or excess padding, a line break
    // or a space, the '-' and '_' characters, and leftover bits that are not zero ('Zh==',
    // 'Zm9='). It also covers padding before or between data, and bytes outside ASCII.
    for (const char* bad : {"Zg", "Zg=", "Z===", "Zm9v\n", "Zm 9v", "Zm9-", "Zm9_", "Zh==", "Zm9=", "=Zm9",
                            "Zg==Zg==", "Zm\xC3\xA9"}) {
        EXPECT_FALSE(Base64::decode(bad)) << bad;
    }
}

TEST(Uuid, RandomVersion4InUpperCase) {
    // Only uppercase hex passes, with the version nibble fixed at 4 and the variant nibble limited
    // to 8, 9, A or B.
    const std::regex shape("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const auto text = Uuid().uuidString();
        EXPECT_TRUE(std::regex_match(text, shape)) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 1000u);

    auto parsed = Uuid::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    for (const char* bad : {"", "e621e1f8c36c495a93fc0c247a3e6e5f", "e621e1f8-c36c-495a-93fc-0c247a3e6e5g",
                            "e621e1f8-c36c-495a-93fc_0c247a3e6e5f", "{e621e1f8-c36c-495a-93fc-0c247a3e6e5f}"})
        EXPECT_FALSE(Uuid::fromString(bad)) << bad;
}

namespace {
struct Entry {
    std::string name;
    int count = 0;
    std::optional<std::string> note;
};
// nlohmann::json finds this through argument-dependent lookup. at() fails on a missing key and
// get_to fails on a value of the wrong type, and the decode tests expect both failures reported.
// note is read only when the key is present, so otherwise it stays empty.
void from_json(const nlohmann::json& j, Entry& e) {
    j.at("name").get_to(e.name);
    j.at("count").get_to(e.count);
    if (j.contains("note"))
        e.note = j.at("note").get<std::string>();
}
} // namespace

TEST(JsonSerialization, ParsesOrDescribesTheFault) {
    auto ok = JsonSerialization::parse(R"({"url": "http://h", "n": [1, 2.5, null, true]})");
    ASSERT_TRUE(ok);
    EXPECT_EQ((*ok)["url"], "http://h");
    EXPECT_EQ(ok->at("n").size(), 4u);
    const std::vector<std::uint8_t> bytes{'[', '1', ']'};
    EXPECT_EQ(*JsonSerialization::parse(bytes), nlohmann::json::array({1}));

    for (const char* bad : {"", "{", "{\"a\":}", "[1,]", "nul", "{\"a\" 1}", "\"\xFF\"", "1 2"}) {
        auto result = JsonSerialization::parse(bad);
        EXPECT_FALSE(result) << bad;
        EXPECT_NE(result.errorDescription().find("isn't in the correct format"), std::string::npos) << bad;
    }
    // In {"a":} the closing brace is the sixth character, so columns count from 1.
    EXPECT_NE(JsonSerialization::parse("{\"a\":}").errorDescription().find("line 1, column 6"),
              std::string::npos);
}

TEST(JsonSerialization, DecodesTypesAndNamesWhatIsWrong) {
    const std::string text = R"({"name": "x", "count": 3})";
    auto entry = JsonSerialization::decodeFromData<Entry>(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    ASSERT_TRUE(entry) << entry.errorDescription();
    EXPECT_EQ(entry->name, "x");
    EXPECT_EQ(entry->count, 3);
    EXPECT_FALSE(entry->note);

    auto missing = JsonSerialization::decode<Entry>(nlohmann::json{{"name", "x"}});
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.errorDescription().find("count"), std::string::npos) << missing.errorDescription();
    auto wrongType = JsonSerialization::decode<Entry>(nlohmann::json{{"name", 5}, {"count", 1}});
    ASSERT_FALSE(wrongType);
    EXPECT_NE(wrongType.errorDescription().find("string"), std::string::npos) << wrongType.errorDescription();
    EXPECT_FALSE(JsonSerialization::decodeFromData<Entry>(std::span<const std::uint8_t>()));

    // Serialising never throws, even for text that is not UTF-8.
    EXPECT_EQ(JsonSerialization::serialize(nlohmann::json{{"a", "\xFF"}}), "{\"a\":\"\xEF\xBF\xBD\"}");
}
