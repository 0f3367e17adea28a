/*
 * Checks that StackFrame::parse reads one frame per engine stack line, with names, file, line and
 * column, and that toJson turns frames into dictionaries with null for missing numbers.
 */
#include "platform/script/StackFrame.h"

#include <gtest/gtest.h>

using js::StackFrame;

TEST(StackFrameTest, EngineStackLinesReadAsFrames) {
    struct Case {
        std::string line;
        StackFrame frame;
    };
    const std::vector<Case> cases = {
        {"explode@http://127.0.0.1:8081/index.bundle?platform=ios:12:34",
         {"explode", "http://127.0.0.1:8081/index.bundle?platform=ios", 12, 34}},
        {"global code@file:///app/main.js:1:7", {"<global>", "file:///app/main.js", 1, 7}},
        {"@probe.js:3:1", {"<anonymous>", "probe.js", 3, 1}},
        {"probe.js:3:1", {"<anonymous>", "probe.js", 3, 1}},
        {"forEach@[native code]", {"forEach", "[native code]", std::nullopt, std::nullopt}},
        {"   padded@a.js:2:9  ", {"padded", "a.js", 2, 9}},
        {"odd@a.js:x:9", {"odd", "a.js:x:9", std::nullopt, std::nullopt}},
    };
    for (const auto& c : cases) {
        auto frames = StackFrame::parse(c.line);
        ASSERT_EQ(frames.size(), 1u) << c.line;
        EXPECT_EQ(frames[0], c.frame) << c.line;
    }
    EXPECT_TRUE(StackFrame::parse("").empty());
    // Blank lines are skipped, so three lines with one empty give two frames.
    EXPECT_EQ(StackFrame::parse("a@x.js:1:1\n\nb@y.js:2:2\n").size(), 2u);
}

TEST(StackFrameTest, FramesBecomeDictionaries) {
    auto json = StackFrame::toJson({{"f", "a.js", 1, 2}, {"g", "[native code]", std::nullopt, std::nullopt}});
    EXPECT_EQ(json, nlohmann::json::parse(R"([{"methodName":"f","file":"a.js","lineNumber":1,"column":2},
        {"methodName":"g","file":"[native code]","lineNumber":null,"column":null}])"));
}
