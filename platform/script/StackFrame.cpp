/*
 * Turns the engine's stack text into frames, one per non-blank line, and writes frames as a JSON
 * list. Each line splits at its first '@' into name and location. A trailing ":line:column" is
 * taken off only when both parts are whole numbers.
 */
#include "platform/script/StackFrame.h"

#include <charconv>
#include <sstream>

namespace js {

namespace {
// The whole text must be an int: "12" gives 12, while "", "12a" or a value beyond int gives
// nothing.
std::optional<int> number(const std::string& text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}
} // namespace

std::vector<StackFrame> StackFrame::parse(const std::string& stack) {
    std::vector<StackFrame> frames;
    std::istringstream in(stack);
    std::string line;
    while (std::getline(in, line)) {
        // Trailing carriage returns and spaces are dropped, so CRLF text parses like LF.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        auto start = line.find_first_not_of(' ');
        if (start == std::string::npos)
            continue;
        line = line.substr(start);
        StackFrame frame;
        std::string location = line;
        // A line without '@' is all location, and its name becomes "<anonymous>".
        if (auto at = line.find('@'); at != std::string::npos) {
            frame.methodName = line.substr(0, at);
            location = line.substr(at + 1);
        }
        if (frame.methodName == "global code" || frame.methodName == "module code")
            frame.methodName = "<global>";
        // The location ends in ":line:column" when the engine knows them.
        if (auto c2 = location.rfind(':'); c2 != std::string::npos) {
            auto column = number(location.substr(c2 + 1));
            // Looks for the colon before the last one; when c2 is 0, rfind can only find index 0
            // itself, which the c1 < c2 test rejects.
            auto c1 = location.rfind(':', c2 == 0 ? 0 : c2 - 1);
            if (column && c1 != std::string::npos && c1 < c2) {
                if (auto lineNumber = number(location.substr(c1 + 1, c2 - c1 - 1))) {
                    frame.lineNumber = lineNumber;
                    frame.column = column;
                    location = location.substr(0, c1);
                }
            }
        }
        frame.file = location;
        if (frame.methodName.empty())
            frame.methodName = "<anonymous>";
        frames.push_back(std::move(frame));
    }
    return frames;
}

nlohmann::json StackFrame::toJson(const std::vector<StackFrame>& frames) {
    auto list = nlohmann::json::array();
    for (const auto& f : frames) {
        list.push_back({{"methodName", f.methodName},
                        {"file", f.file},
                        {"lineNumber", f.lineNumber ? nlohmann::json(*f.lineNumber) : nlohmann::json()},
                        {"column", f.column ? nlohmann::json(*f.column) : nlohmann::json()}});
    }
    return list;
}

} // namespace js
