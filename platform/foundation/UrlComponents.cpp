/*
 * Splits a URI reference into its parts with Boost.URL and keeps each part in its percent-encoded
 * form. Getters decode, and setters encode with the characters RFC 3986 allows in that part.
 * string() assembles the parts, refuses combinations that cannot be written unambiguously, and
 * reparses the result to confirm every part reads back as set. Url's accessors and edits all pass
 * through fromString and url().
 */
#include "platform/foundation/UrlComponents.h"

#include "platform/foundation/PercentEncoding.h"

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

#include <charconv>

namespace fnd {

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}
bool isSubDelim(unsigned char c) {
    switch (c) {
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
        return true;
    default:
        return false;
    }
}
// This is the RFC 3986 pchar set: unreserved, sub-delims, ':' and '@'; the path, query and
// fragment setters below build on it.
bool isPchar(unsigned char c) {
    return isUnreserved(c) || isSubDelim(c) || c == ':' || c == '@';
}




std::optional<std::string> decoded(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    return percentDecode(*text);
}

bool isScheme(std::string_view s) {
    // RFC 3986 scheme syntax is a letter, then letters, digits, '+', '-' or '.'; "1ab" and ""
    // fail.
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0])))
        return false;
    for (unsigned char c : s) {
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

} // namespace

std::optional<UrlComponents> UrlComponents::fromString(std::string_view text) {
    auto parsed = boost::urls::parse_uri_reference(boost::urls::string_view(text.data(), text.size()));
    if (!parsed)
        return std::nullopt;
    const boost::urls::url_view& u = *parsed;
    UrlComponents c;
    if (u.has_scheme())
        c.m_scheme = std::string(u.scheme());
    if (u.has_authority()) {
        c.m_host = std::string(u.encoded_host());
        if (u.has_userinfo()) {
            c.m_user = std::string(u.encoded_user());
            if (u.has_password())
                c.m_password = std::string(u.encoded_password());
        }
        if (u.has_port() && !u.port().empty()) {
            const auto portText = u.port();
            int port = 0;
            const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
            // Overflow of int, trailing text, or a value above 65535 such as "99999" makes the
            // whole text unparsed.
            if (ec != std::errc() || end != portText.data() + portText.size() || port > 65535)
                return std::nullopt;
            c.m_port = port;
        }
    }
    c.m_path = std::string(u.encoded_path());
    // After an authority the path is empty or begins with "/"; anything else is a part the parser
    // split wrongly (such as a port followed by letters).
    if (u.has_authority() && !c.m_path.empty() && c.m_path.front() != '/')
        return std::nullopt;
    if (u.has_query())
        c.m_query = std::string(u.encoded_query());
    if (u.has_fragment())
        c.m_fragment = std::string(u.encoded_fragment());
    return c;
}

UrlComponents UrlComponents::fromUrl(const Url& url) {
    // A Url's text has been parsed once already.
    auto c = fromString(url.absoluteString());
    // Falls back to empty components if the text doesn't parse.
    return c ? *c : UrlComponents();
}

std::optional<std::string> UrlComponents::user() const {
    return decoded(m_user);
}
void UrlComponents::setUser(const std::optional<std::string>& user) {
    m_user = user ? std::optional(percentEncode(
                        *user, [](unsigned char c) { return isUnreserved(c) || isSubDelim(c); }))
                  : std::nullopt;
}

std::optional<std::string> UrlComponents::password() const {
    return decoded(m_password);
}
void UrlComponents::setPassword(const std::optional<std::string>& password) {
    m_password =
        password
            ? std::optional(percentEncode(
                  *password, [](unsigned char c) { return isUnreserved(c) || isSubDelim(c) || c == ':'; }))
            : std::nullopt;
}

std::optional<std::string> UrlComponents::host() const {
    if (!m_host)
        return std::nullopt;
    // A bracketed IP literal is returned as written, without percent-decoding.
    if (!m_host->empty() && m_host->front() == '[')
        return m_host;
    return percentDecode(*m_host);
}
void UrlComponents::setHost(const std::optional<std::string>& host) {
    if (!host) {
        m_host.reset();
        return;
    }
    // An IP literal keeps its brackets and its colons.
    if (!host->empty() && host->front() == '[') {
        m_host = *host;
        return;
    }
    // Characters outside unreserved and sub-delims, such as ':' and '@', are percent-encoded so
    // they can't end the host.
    m_host = percentEncode(*host, [](unsigned char c) { return isUnreserved(c) || isSubDelim(c); });
}

std::string UrlComponents::path() const {
    return percentDecode(m_path);
}
void UrlComponents::setPath(const std::string& path) {
    // '/' stays literal so the path keeps its segments; '?' and '#' are encoded.
    m_path = percentEncode(path, [](unsigned char c) { return isPchar(c) || c == '/'; });
}

std::optional<std::string> UrlComponents::query() const {
    return decoded(m_query);
}
void UrlComponents::setQuery(const std::optional<std::string>& query) {
    m_query = query ? std::optional(percentEncode(
                          *query, [](unsigned char c) { return isPchar(c) || c == '/' || c == '?'; }))
                    : std::nullopt;
}

std::optional<std::string> UrlComponents::fragment() const {
    return decoded(m_fragment);
}
void UrlComponents::setFragment(const std::optional<std::string>& fragment) {
    m_fragment = fragment
                     ? std::optional(percentEncode(
                           *fragment, [](unsigned char c) { return isPchar(c) || c == '/' || c == '?'; }))
                     : std::nullopt;
}

std::vector<UrlQueryItem> UrlComponents::queryItems() const {
    std::vector<UrlQueryItem> items;
    // A query of "" ("?" alone) gives no items, not one empty item.
    if (!m_query || m_query->empty())
        return items;
    std::string_view rest = *m_query;
    while (true) {
        const auto amp = rest.find('&');
        // Each '&' ends an item: "a=1&b&c=" gives a="1", b with no value, and c=""; "a&&b" yields
        // an item with an empty name between them.
        const std::string_view item = rest.substr(0, amp);
        const auto eq = item.find('=');
        if (eq == std::string_view::npos)
            items.push_back({percentDecode(item), std::nullopt});
        else
            items.push_back({percentDecode(item.substr(0, eq)), percentDecode(item.substr(eq + 1))});
        if (amp == std::string_view::npos)
            break;
        rest = rest.substr(amp + 1);
    }
    return items;
}

void UrlComponents::setQueryItems(const std::optional<std::vector<UrlQueryItem>>& items) {
    if (!items) {
        m_query.reset();
        return;
    }
    auto allowed = [](unsigned char c) {
        // '&', '=' and '+' are encoded inside names and values so they read back as data and can't
        // split items.
        return (isPchar(c) || c == '/' || c == '?') && c != '&' && c != '=' && c != '+';
    };
    std::string query;
    for (const auto& item : *items) {
        // A separator goes before every item but the first, even when the first wrote nothing:
        // {name "", no value} then "b" gives "&b".
        if (!query.empty() || &item != &items->front())
            query += '&';
        query += percentEncode(item.name, allowed);
        if (item.value)
            query += '=' + percentEncode(*item.value, allowed);
    }
    // An empty list leaves the query as "", which assembles to "?" alone.
    m_query = std::move(query);
}

std::optional<std::string> UrlComponents::string() const {
    // Any one of these parts makes string() write "//" and an authority.
    const bool hasAuthority = m_host || m_user || m_password || m_port;
    if (m_scheme && !isScheme(*m_scheme))
        return std::nullopt;
    // A path after an authority must be empty or begin with '/', or it would join the host or
    // port.
    if (hasAuthority && !m_path.empty() && m_path.front() != '/')
        return std::nullopt;
    // Without an authority, "//" would be read back as one.
    if (!hasAuthority && m_path.starts_with("//"))
        return std::nullopt;
    if (!m_scheme && !hasAuthority) {
        // With no scheme or authority, a ':' in the first segment would read as a scheme, so the
        // path "a:b" is refused.
        const auto firstSegment = std::string_view(m_path).substr(0, m_path.find('/'));
        if (firstSegment.find(':') != std::string_view::npos)
            return std::nullopt;
    }
    std::string text;
    if (m_scheme)
        text += *m_scheme + ':';
    if (hasAuthority) {
        text += "//";
        if (m_user || m_password) {
            // A password without a user writes ":pw@" after the "//".
            text += m_user.value_or("");
            if (m_password)
                text += ':' + *m_password;
            text += '@';
        }
        text += m_host.value_or("");
        if (m_port)
            text += ':' + std::to_string(*m_port);
    }
    text += m_path;
    if (m_query)
        text += '?' + *m_query;
    if (m_fragment)
        text += '#' + *m_fragment;
    // Parts set in encoded form may hold anything: check that the whole reads back the same.
    auto back = fromString(text);
    // Hosts are compared through value_or, so an authority holding only a user, which reparses
    // with an empty host, still passes.
    if (!back || back->m_scheme != m_scheme || back->m_host.value_or("") != m_host.value_or("") ||
        back->m_port != m_port || back->m_path != m_path || back->m_query != m_query ||
        back->m_fragment != m_fragment)
        return std::nullopt;
    return text;
}

std::optional<Url> UrlComponents::url() const {
    auto text = string();
    if (!text)
        return std::nullopt;
    return Url(std::move(*text));
}

} // namespace fnd
