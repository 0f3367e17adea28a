#pragma once

#include "platform/foundation/Url.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

// One item of a query: "a=1" has the value "1", "a" has none, "a=" has the empty value.
struct UrlQueryItem {
    std::string name;
    std::optional<std::string> value;
    bool operator==(const UrlQueryItem&) const = default;
};

// The parts of an RFC 3986 URI reference, each settable on its own. Parts are kept exactly as set:
// no part is rewritten to suit another (a path that begins with "//" stays so), and the text is
// assembled only when asked for.
class UrlComponents {
public:
    UrlComponents() = default;
    // Absent when the text is not a URI reference (spaces, line breaks, control characters,
    // non-ASCII, unbalanced brackets, a bad port...).
    static std::optional<UrlComponents> fromString(std::string_view text);
    static UrlComponents fromUrl(const Url& url);

    // Decoded values; setters percent-encode what the part does not allow. An IP-literal host keeps
    // its brackets ("[::1]").
    const std::optional<std::string>& scheme() const { return m_scheme; }
    void setScheme(std::optional<std::string> scheme) { m_scheme = std::move(scheme); }
    std::optional<std::string> user() const;
    void setUser(const std::optional<std::string>& user);
    std::optional<std::string> password() const;
    void setPassword(const std::optional<std::string>& password);
    std::optional<std::string> host() const;
    void setHost(const std::optional<std::string>& host);
    const std::optional<int>& port() const { return m_port; }
    void setPort(std::optional<int> port) { m_port = port; }
    std::string path() const;
    void setPath(const std::string& path);
    std::optional<std::string> query() const;
    void setQuery(const std::optional<std::string>& query);
    std::optional<std::string> fragment() const;
    void setFragment(const std::optional<std::string>& fragment);

    // The same parts as they appear in the text.
    const std::optional<std::string>& percentEncodedUser() const { return m_user; }
    const std::optional<std::string>& percentEncodedPassword() const { return m_password; }
    const std::optional<std::string>& percentEncodedHost() const { return m_host; }
    const std::string& percentEncodedPath() const { return m_path; }
    void setPercentEncodedPath(std::string path) { m_path = std::move(path); }
    const std::optional<std::string>& percentEncodedQuery() const { return m_query; }
    void setPercentEncodedQuery(std::optional<std::string> query) { m_query = std::move(query); }
    const std::optional<std::string>& percentEncodedFragment() const { return m_fragment; }

    // The query's items, decoded. No query, and an empty query ("?" alone), give no items.
    std::vector<UrlQueryItem> queryItems() const;
    // Replaces the query; an empty list leaves an empty query, absent removes it.
    void setQueryItems(const std::optional<std::vector<UrlQueryItem>>& items);

    // The assembled text, absent when the parts form no URI reference (a path without "/" after an
    // authority, a bad scheme...).
    std::optional<std::string> string() const;
    std::optional<Url> url() const;

private:
    std::optional<std::string> m_scheme;
    std::optional<std::string> m_user;
    std::optional<std::string> m_password;
    std::optional<std::string> m_host;
    std::optional<int> m_port;
    std::string m_path;
    std::optional<std::string> m_query;
    std::optional<std::string> m_fragment;
};

} // namespace fnd
