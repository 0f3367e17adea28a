#include "platform/foundation/HttpResponseHead.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

namespace fnd::detail {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// An HTTP token (RFC 9110): what a field name is made of.
bool isToken(std::string_view text) {
    static constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) || extra.find(static_cast<char>(c)) != std::string_view::npos;
    });
}

} // namespace

HttpResponseHead::Line HttpResponseHead::take(std::string_view raw) {
    const auto line = trim(raw);
    if (line.starts_with("HTTP/")) {
        m_fields.clear();
        m_status = 0;
        // "HTTP/x.y NNN reason": exactly three digits, then the end or a space.
        const auto space = line.find(' ');
        if (space != std::string_view::npos) {
            const auto code = line.substr(space + 1);
            if (code.size() >= 3 && isDigit(code[0]) && isDigit(code[1]) && isDigit(code[2]) &&
                (code.size() == 3 || code[3] == ' ') && code[0] != '0')
                m_status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
        }
        return Line::status;
    }
    if (line.empty())
        return m_status >= 100 && m_status < 200 ? Line::interim : Line::end;
    // A line that begins with white space continues the last one (obsolete folding): not a field.
    if (raw.front() == ' ' || raw.front() == '\t')
        return Line::ignored;
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return Line::ignored;
    // A name that is no token (a stray carriage return, a space inside) makes no field.
    const auto name = trim(line.substr(0, colon));
    if (!isToken(name))
        return Line::ignored;
    auto value = std::string(trim(line.substr(colon + 1)));
    // What a value carries to its reader stays on one line.
    std::replace_if(value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    m_fields.emplace_back(std::string(name), std::move(value));
    return Line::field;
}

bool HttpResponseHead::isRedirect() const {
    return m_status >= 300 && m_status < 400 && m_status != 304 &&
           std::any_of(m_fields.begin(), m_fields.end(),
                       [](const auto& field) { return lower(field.first) == "location"; });
}

void HttpResponseHead::fill(UrlResponse& response) const {
    response.statusCode = m_status;
    response.headerFields = m_fields;
    response.mimeType.reset();
    response.expectedContentLength = -1;
    if (auto type = response.value("Content-Type")) {
        auto mime = lower(trim(std::string_view(*type).substr(0, type->find(';'))));
        if (!mime.empty())
            response.mimeType = mime;
    }
    if (auto length = response.value("Content-Length")) {
        std::int64_t n = -1;
        const auto* end = length->data() + length->size();
        const auto [at, ec] = std::from_chars(length->data(), end, n);
        if (ec == std::errc() && at == end && n >= 0 && !length->empty() && isDigit(length->front()))
            response.expectedContentLength = n;
    }
}

} // namespace fnd::detail
