/*
 * Turns a log argument held in its variant into the text and integer forms that the formatter asks
 * for. text returns strings unchanged, numbers in decimal and JSON as a compact dump. integer
 * converts each alternative and falls back to parsing the text form for strings.
 */
#include "platform/log/Arg.h"

#include <charconv>
#include <cmath>

namespace oslog {

namespace {

std::string realText(double value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars gives the shortest form that reads back to the same double, e.g. 0.1 gives "0.1";
    // the "nan" text is used only when the 64-byte buffer is too small.
    return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}

} // namespace

std::string Arg::text() const {
    if (auto* s = std::get_if<std::string>(&m_value))
        return *s;
    if (auto* i = std::get_if<int64_t>(&m_value))
        return std::to_string(*i);
    if (auto* d = std::get_if<double>(&m_value))
        return realText(*d);
    const auto& object = std::get<nlohmann::json>(m_value);
    if (object.is_string())
        return object.get<std::string>();
    // Compact dump (indent -1); invalid UTF-8 inside strings is replaced instead of throwing.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

int64_t Arg::integer() const {
    if (auto* i = std::get_if<int64_t>(&m_value))
        return *i;
    double real = 0;
    if (auto* d = std::get_if<double>(&m_value))
        real = *d;
    else if (auto* j = std::get_if<nlohmann::json>(&m_value); j && !j->is_string()) {
        if (j->is_boolean())
            return j->get<bool>() ? 1 : 0;
        if (j->is_number_integer())
            return j->get<int64_t>();
        if (!j->is_number())
            return 0;
        real = j->get<double>();
    } else {
        // Reached for the string alternative and for JSON strings. from_chars stops at the first
        // non-digit and leaves n at 0 when nothing parses, e.g. "42abc" gives 42 and "abc" gives
        // 0.
        const std::string t = text();
        int64_t n = 0;
        std::from_chars(t.data(), t.data() + t.size(), n);
        return n;
    }
    // Reals truncate toward zero, e.g. -3.7 gives -3. NaN, infinities and magnitudes at or beyond
    // 9.2e18, near the int64 limit, give 0 instead of an out-of-range cast.
    return std::isfinite(real) && std::fabs(real) < 9.2e18 ? static_cast<int64_t>(real) : 0;
}

} // namespace oslog
