/*
 * Checks the text form of WarningsFilter: only the exact lower-case names parse, and each level's
 * text parses back to that level.
 */
#include "BrovakNative/WarningsFilter.h"

#include <gtest/gtest.h>

TEST(WarningsFilterTest, OnlyTheExactTextsNameALevel) {
    EXPECT_EQ(warningsFilterFromRawValue("none"), WarningsFilter::none);
    EXPECT_EQ(warningsFilterFromRawValue("all"), WarningsFilter::all);
    // Capitals, spaces and the empty string all give nullopt; the failure message quotes the text,
    // so spaces show.
    for (auto text : {"None", "", "partial ", " all", "ALL"})
        EXPECT_EQ(warningsFilterFromRawValue(text), std::nullopt) << '"' << text << '"';
}

TEST(WarningsFilterTest, EveryLevelRoundTripsThroughItsText) {
    for (auto f : {WarningsFilter::all, WarningsFilter::partial, WarningsFilter::none})
        EXPECT_EQ(warningsFilterFromRawValue(rawValue(f)), f);
    EXPECT_EQ(rawValue(WarningsFilter::partial), "partial");
}
