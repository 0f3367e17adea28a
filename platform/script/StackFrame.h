#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace js {

// One frame of a script's stack.
struct StackFrame {
    std::string methodName; // "<global>" for top-level code, "<anonymous>" when unnamed
    std::string file;
    std::optional<int> lineNumber;
    std::optional<int> column;

    // Reads the engine's stack text, one "name@file:line:column" per line.
    static std::vector<StackFrame> parse(const std::string& stack);
    // {"methodName", "file", "lineNumber", "column"} per frame; null where a number is unknown.
    static nlohmann::json toJson(const std::vector<StackFrame>& frames);

    bool operator==(const StackFrame&) const = default;
};

} // namespace js
