/*
 * Checks how SampleAppsRoot::decode turns a JSON catalogue of sample apps into a root that holds
 * its apps, and how it reports a document it rejects. A table of documents goes through a small
 * byte-span wrapper. Each document either decodes to an expected number of apps or fails with a
 * description that contains a given fragment, which pins both the wording and the order in which
 * violations are found. A second test checks that decoded apps keep array order and duplicates,
 * and keep an absent, a null and a present description apart.
 */
#include "Orvitane/SampleApps/SampleAppsRoot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Views the string's chars as unsigned bytes, so documents can be written as string literals; the
// span points into text, which lives for the whole call.
fnd::JsonResult<std::shared_ptr<const SampleAppsRoot>> decode(const std::string& text) {
    return SampleAppsRoot::decode(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// One well-typed app, spliced into arrays so that a later element is the first violation; in
// "runtimeUrl missing after good elements" two copies come first, so the bad element is apps[2].
const std::string good = R"({"id": "a", "name": "A", "runtimeUrl": "http://localhost:8080"})";

struct Case {
    const char* label;
    std::string document;
    // Any negative value means the document must be rejected; otherwise the exact number of apps
    // expected.
    int apps;                     // -1: unreadable
    // Matched with find as a substring, so a fragment such as "apps[0].name is a boolean" is
    // enough and the rest of the message may vary.
    const char* description = ""; // part of the failure's description
};

} // namespace

TEST(SampleAppsRootTest, DecodesOnlyWellTypedDocumentsAndNamesTheFirstViolation) {
    // Together the cases show that keys match case-sensitively ("Apps", "ID"), unknown members are
    // ignored, empty strings count as values, and description alone may be null or left out.
    const Case cases[] = {
        {"empty apps", R"({"apps": []})", 0},
        {"extra members ignored",
         R"({"version": 3, "apps": [{"icon": "i.png", "runtimeUrl": "", "name": "", "id": ""}]})", 1},
        {"description null",
         R"({"apps": [{"id": "a", "name": "A", "description": null, "runtimeUrl": "x"}]})", 1},
        {"empty file", "", -1, "isn't in the correct format"},
        {"not JSON", "apps: none", -1, "isn't in the correct format"},
        {"trailing garbage", R"({"apps": []} x)", -1, "isn't in the correct format"},
        {"invalid UTF-8", "{\"apps\": [{\"id\": \"\xff\", \"name\": \"A\", \"runtimeUrl\": \"x\"}]}", -1,
         "isn't in the correct format"},
        {"top-level array", "[" + good + "]", -1, "the top level is an array where an object was expected"},
        {"top-level string", R"("apps")", -1, "the top level is a string"},
        {"top-level number", "42", -1, "the top level is a number"},
        {"apps missing", R"({"version": 1})", -1, "no value for the key \"apps\" at the top level"},
        {"Apps in other case", R"({"Apps": []})", -1, "no value for the key \"apps\""},
        {"apps null", R"({"apps": null})", -1, "apps is null where an array was expected"},
        {"apps object", R"({"apps": {}})", -1, "apps is an object where an array was expected"},
        {"apps string", R"({"apps": "none"})", -1, "apps is a string"},
        {"element not an object", R"({"apps": [)" + good + R"(, 1]})", -1,
         "apps[1] is a number where an object was expected"},
        {"id a number in the second element",
         R"({"apps": [)" + good + R"(, {"id": 7, "name": "B", "runtimeUrl": "x"}]})", -1,
         "apps[1].id is a number where a string was expected"},
        {"id null", R"({"apps": [{"id": null, "name": "A", "runtimeUrl": "x"}]})", -1,
         "apps[0].id is null where a string was expected"},
        {"ID in other case", R"({"apps": [{"ID": "a", "name": "A", "runtimeUrl": "x"}]})", -1,
         "no value for the key \"id\" in apps[0]"},
        {"name missing", R"({"apps": [{"id": "a", "runtimeUrl": "x"}]})", -1,
         "no value for the key \"name\" in apps[0]"},
        {"name a flag", R"({"apps": [{"id": "a", "name": true, "runtimeUrl": "x"}]})", -1,
         "apps[0].name is a boolean"},
        {"description a number",
         R"({"apps": [{"id": "a", "name": "A", "description": 5, "runtimeUrl": "x"}]})", -1,
         "apps[0].description is a number where a string was expected"},
        {"description a list",
         R"({"apps": [{"id": "a", "name": "A", "description": [], "runtimeUrl": "x"}]})", -1,
         "apps[0].description is an array"},
        {"runtimeUrl missing after good elements",
         R"({"apps": [)" + good + "," + good + R"(, {"id": "c", "name": "C"}]})", -1,
         "no value for the key \"runtimeUrl\" in apps[2]"},
        {"runtimeUrl null", R"({"apps": [{"id": "a", "name": "A", "runtimeUrl": null}]})", -1,
         "apps[0].runtimeUrl is null"},
        // Keys in the order id, name, description, runtimeUrl; elements in array order.
        {"id reported before name", R"({"apps": [{"name": 1, "id": 2}]})", -1, "apps[0].id is a number"},
        {"first bad element reported", R"({"apps": [{"id": "a", "runtimeUrl": "x"}, {"id": 1}]})", -1,
         "\"name\" in apps[0]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto result = decode(c.document);
        // An ASSERT failure returns from the whole test, so the cases after it go unchecked;
        // SCOPED_TRACE names the case that stopped it.
        if (c.apps < 0) {
            ASSERT_FALSE(result);
            EXPECT_NE(result.errorDescription().find(c.description), std::string::npos)
                << result.errorDescription();
        } else {
            ASSERT_TRUE(result) << result.errorDescription();
            // result holds a shared_ptr to the root, so it is dereferenced twice to reach apps().
            EXPECT_EQ((*result)->apps().size(), static_cast<size_t>(c.apps));
        }
    }
}

TEST(SampleAppsRootTest, KeepsOrderDuplicatesAndTheThreeKindsOfDescription) {
    // Keys come in a different order in each object, to show that decoding does not depend on
    // member order.
    const auto result = decode(R"({"apps": [
        {"runtimeUrl": "http://localhost:8080", "name": "First", "id": "same"},
        {"id": "same", "name": "Second", "description": null, "runtimeUrl": "not an address"},
        {"id": "", "name": "", "description": "", "runtimeUrl": ""},
        {"id": "z", "name": "Zed", "description": "Spelled out", "runtimeUrl": "http://10.0.0.7:8081"}
    ]})");
    ASSERT_TRUE(result) << result.errorDescription();
    const auto& apps = (*result)->apps();
    ASSERT_EQ(apps.size(), 4u);
    EXPECT_EQ(apps[0]->id(), "same");
    EXPECT_EQ(apps[0]->name(), "First");
    // A left-out description gives nullopt, the same as the explicit null checked below; only the
    // empty string stays a present value.
    EXPECT_EQ(apps[0]->description(), std::nullopt);
    EXPECT_EQ(apps[0]->runtimeUrl(), "http://localhost:8080");
    EXPECT_EQ(apps[1]->id(), "same");
    EXPECT_EQ(apps[1]->name(), "Second");
    EXPECT_EQ(apps[1]->description(), std::nullopt);
    // runtimeUrl is taken as any string; it is not checked to be an address.
    EXPECT_EQ(apps[1]->runtimeUrl(), "not an address");
    EXPECT_EQ(apps[2]->id(), "");
    EXPECT_EQ(apps[2]->description(), std::optional<std::string>(""));
    EXPECT_EQ(apps[3]->description(), std::optional<std::string>("Spelled out"));
    EXPECT_EQ(apps[3]->runtimeUrl(), "http://10.0.0.7:8081");
}
