/*
 * Checks how MethodSignature::parse reads a method record's selector into a script name, typed
 * arguments and promise and sync flags, and which records it refuses. The record helper always
 * supplies a callable that returns null JSON, so only the name, the selector and the sync flag
 * vary between cases.
 */
#include "platform/script/ModuleRegistry.h"

#include <gtest/gtest.h>

using js::ArgumentType;
using js::MethodRecord;
using js::MethodSignature;

namespace {
MethodRecord record(std::string jsName, std::string selector, bool isSync = false) {
    return MethodRecord{std::move(jsName), std::move(selector), isSync,
                        [](js::NativeModule&, js::MethodCall&) { return nlohmann::json(); }};
}
} // namespace

TEST(MethodSignatureTest, SelectorsReadIntoNamesTypesAndKinds) {
    // With an empty jsName the selector's first word becomes the name; resolve and reject parts
    // mark a promise and are not counted as arguments, and a ? after a type makes that argument
    // optional.
    auto save = MethodSignature::parse(record(
        "",
        "save:(dictionary?)blob filePath:(text)filePath resolver:(resolve)resolve rejecter:(reject)reject"));
    ASSERT_TRUE(save);
    EXPECT_EQ(save->jsName, "save");
    EXPECT_TRUE(save->isPromise);
    ASSERT_EQ(save->arguments.size(), 2u);
    EXPECT_EQ(save->arguments[0].kind, ArgumentType::Kind::dictionary);
    EXPECT_TRUE(save->arguments[0].optional);
    EXPECT_EQ(save->arguments[0].name, "blob");
    EXPECT_EQ(save->arguments[1].kind, ArgumentType::Kind::text);
    EXPECT_FALSE(save->arguments[1].optional);

    auto reload = MethodSignature::parse(record("", "reload"));
    ASSERT_TRUE(reload);
    EXPECT_EQ(reload->jsName, "reload");
    EXPECT_FALSE(reload->isPromise);
    EXPECT_TRUE(reload->arguments.empty());

    auto handle = MethodSignature::parse(record("", "handle:(text)message stack:(list)stack"));
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->jsName, "handle");
    EXPECT_EQ(handle->arguments[1].kind, ArgumentType::Kind::list);

    // A jsName that is given overrides the selector's first word.
    auto renamed = MethodSignature::parse(record("add", "addNumber:(number)a to:(flag)b", true));
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->jsName, "add");
    EXPECT_TRUE(renamed->isSync);
    EXPECT_EQ(renamed->arguments[1].kind, ArgumentType::Kind::flag);
}

TEST(MethodSignatureTest, MalformedSelectorsAreRefused) {
    // Refused in turn: an empty selector, a part with no argument name, a type without
    // parentheses, an unknown type, no leading word, a space without a colon, an empty part name,
    // and an argument after the rejecter.
    for (const std::string selector :
         {"", "save:(text)", "save:text name", "save:(string)name", "(text)name", "two words",
          "save:(text)a :(text)b", "get:(resolve)resolve rejecter:(reject)reject extra:(text)x"}) {
        EXPECT_FALSE(MethodSignature::parse(record("", selector))) << selector;
    }
    // A promise method cannot be synchronous.
    EXPECT_FALSE(MethodSignature::parse(record("", "get:(resolve)resolve rejecter:(reject)reject", true)));
    // Nor can a record without a way to call it.
    EXPECT_FALSE(MethodSignature::parse(MethodRecord{"", "reload", false, nullptr}));
}
