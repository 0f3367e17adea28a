/*
 * Maps each WarningsFilter case to its text and back through one table, so the two directions
 * cannot drift apart.
 */
#include "BrovakNative/WarningsFilter.h"

#include <array>
#include <utility>

namespace {
constexpr std::array<std::pair<WarningsFilter, std::string_view>, 3> texts{{
    {WarningsFilter::all, "all"},
    {WarningsFilter::partial, "partial"},
    {WarningsFilter::none, "none"},
}};
} // namespace

std::optional<WarningsFilter> warningsFilterFromRawValue(std::string_view rawValue) {
    // A linear scan over three entries; the first exact match wins.
    for (auto& [filter, text] : texts) {
        if (text == rawValue)
            return filter;
    }
    return std::nullopt;
}

std::string_view rawValue(WarningsFilter filter) {
    for (auto& [f, text] : texts) {
        if (f == filter)
            return text;
    }
    // Reached only for a value outside the three cases, such as an integer cast to the enum; it
    // yields an empty view.
    return {};
}
