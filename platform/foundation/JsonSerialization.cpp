/*
 * Wraps nlohmann parsing and dumping so that failures come back as JsonResult descriptions instead
 * of exceptions. Both parse overloads reduce to parseRange over a char range, and describe words
 * the failures of the header's decode templates.
 */
#include "platform/foundation/JsonSerialization.h"

namespace fnd {

namespace {
// nlohmann's texts begin with "[json.exception.type_error.302] "; the reason is what follows.
std::string reason(std::string what) {
    // "[json.exception.parse_error.101] parse error at ..." becomes "parse error at ..."; any text
    // not in that form is kept whole.
    if (const auto close = what.find("] ");
        what.starts_with("[json.exception.") && close != std::string::npos)
        what = what.substr(close + 2);
    return what;
}

JsonResult<nlohmann::json> parseRange(const char* begin, const char* end) {
    try {
        return JsonResult<nlohmann::json>::success(nlohmann::json::parse(begin, end));
    } catch (const nlohmann::json::parse_error& e) {
        return JsonResult<nlohmann::json>::failure(
            "The data couldn't be read because it isn't in the correct format: " + reason(e.what()));
    } catch (const std::exception& e) {
        return JsonResult<nlohmann::json>::failure(
            "The data couldn't be read because it isn't in the correct format: " + reason(e.what()));
    }
}
} // namespace

JsonResult<nlohmann::json> JsonSerialization::parse(std::string_view text) {
    return parseRange(text.data(), text.data() + text.size());
}

JsonResult<nlohmann::json> JsonSerialization::parse(std::span<const std::uint8_t> bytes) {
    const auto* begin = reinterpret_cast<const char*>(bytes.data());
    return parseRange(begin, begin + bytes.size());
}

std::string JsonSerialization::serialize(const nlohmann::json& value) {
    // Invalid UTF-8 in a text becomes U+FFFD instead of an exception.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string JsonSerialization::describe(const nlohmann::json::exception& e) {
    return "The data couldn't be read because it is missing or of the wrong type: " + reason(e.what());
}

} // namespace fnd
