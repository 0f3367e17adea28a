/*
 * Url answers each question by parsing its text again through UrlComponents, and builds new URLs
 * by editing those components and assembling them back. Paths are percent-encoded here with the
 * RFC 3986 path characters plus "/" before they enter the text. fromString accepts only text that
 * UrlComponents can parse. Resolving against a base goes through Boost.URL, and the result is
 * checked again.
 */
#include "platform/foundation/Url.h"

#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/UrlComponents.h"

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include <filesystem>

namespace fnd {

namespace {

bool isPathChar(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // '/' is kept so that a path's separators stay as they are.
    static constexpr std::string_view allowed = "-._~!$&'()*+,;=:@/";
    return allowed.find(static_cast<char>(c)) != std::string_view::npos;
}

std::string encodePath(std::string_view text) { return percentEncode(text, isPathChar); }

UrlComponents components(const Url& url) {
    return UrlComponents::fromUrl(url);
}

// The components' text; the parts come from a valid URL and stay valid when only the path changes.
Url rebuilt(const UrlComponents& c, const Url& fallback) {
    // When the edited parts don't assemble into a URI reference, the URL is returned unchanged.
    auto url = c.url();
    return url ? *url : fallback;
}

} // namespace

std::optional<Url> Url::fromString(std::string_view text) {
    if (!UrlComponents::fromString(text))
        return std::nullopt;
    return Url(std::string(text));
}

std::optional<Url> Url::fromString(std::string_view text, const Url& base) {
    auto ref = boost::urls::parse_uri_reference(boost::urls::string_view(text.data(), text.size()));
    auto baseView = boost::urls::parse_uri_reference(base.m_text);
    // The text itself must also pass UrlComponents, as in the one-argument form.
    if (!ref || !baseView || !UrlComponents::fromString(text))
        return std::nullopt;
    boost::urls::url dest;
    if (!boost::urls::resolve(*baseView, *ref, dest))
        return std::nullopt;
    // The resolved text is checked once more before it becomes a Url.
    return fromString(std::string_view(dest.buffer().data(), dest.buffer().size()));
}

Url Url::fileURLWithPath(const std::string& path, bool isDirectory) {
    std::string absolute = path;
    if (absolute.empty() || absolute.front() != '/') {
        std::error_code ec;
        auto cwd = std::filesystem::current_path(ec).string();
        // A relative path is joined to the current directory; if that can't be read, cwd is empty
        // and "a/b" becomes "/a/b".
        absolute = cwd + (cwd.ends_with('/') ? "" : "/") + absolute;
    }
    if (isDirectory && !absolute.ends_with('/'))
        absolute += '/';
    return Url("file://" + encodePath(absolute));
}

std::string Url::scheme() const {
    return components(*this).scheme().value_or("");
}
std::optional<std::string> Url::host() const {
    return components(*this).host();
}
std::optional<int> Url::port() const {
    return components(*this).port();
}
std::optional<std::string> Url::user() const {
    return components(*this).user();
}
std::optional<std::string> Url::password() const {
    return components(*this).password();
}

std::string Url::path() const {
    auto path = components(*this).path();
    // "/a/b/" gives "/a/b"; the root "/" keeps its slash.
    if (path.size() > 1 && path.ends_with('/'))
        path.pop_back();
    return path;
}

std::string Url::percentEncodedPath() const {
    return components(*this).percentEncodedPath();
}
std::optional<std::string> Url::query() const {
    return components(*this).percentEncodedQuery();
}
std::optional<std::string> Url::fragment() const {
    return components(*this).percentEncodedFragment();
}

bool Url::isFileURL() const {
    auto s = scheme();
    // OR-ing 0x20 lowercases ASCII letters, so "FILE" and "File" match too.
    return s.size() == 4 && (s[0] | 0x20) == 'f' && (s[1] | 0x20) == 'i' && (s[2] | 0x20) == 'l' &&
           (s[3] | 0x20) == 'e';
}

bool Url::hasDirectoryPath() const {
    return percentEncodedPath().ends_with('/');
}

std::string Url::lastPathComponent() const {
    const auto p = path();
    if (p == "/" || p.empty())
        return p;
    // "/a/b.txt" gives "b.txt"; a path with no '/' is returned whole, since npos + 1 wraps to 0.
    return p.substr(p.rfind('/') + 1);
}

std::string Url::pathExtension() const {
    const auto last = lastPathComponent();
    const auto dot = last.rfind('.');
    // ".profile" and "a." have no extension; "a.tar.gz" gives "gz".
    if (dot == std::string::npos || dot == 0 || dot + 1 == last.size())
        return "";
    return last.substr(dot + 1);
}

Url Url::appendingPathComponent(const std::string& component, bool isDirectory) const {
    auto c = components(*this);
    std::string path = c.percentEncodedPath();
    if (!path.ends_with('/'))
        path += '/';
    std::string_view piece = component;
    // Leading slashes are dropped so "/a" plus "/b" gives "/a/b", not "/a//b".
    while (piece.starts_with('/'))
        piece.remove_prefix(1);
    path += encodePath(piece);
    if (isDirectory && !path.ends_with('/'))
        path += '/';
    c.setPercentEncodedPath(path);
    return rebuilt(c, *this);
}

Url Url::deletingLastPathComponent() const {
    auto c = components(*this);
    std::string path = c.percentEncodedPath();
    if (path.empty() || path == "/")
        return *this;
    if (path.ends_with('/'))
        path.pop_back();
    const auto slash = path.rfind('/');
    // "/a/b/" becomes "/a/", and "b" with no slash becomes "".
    path = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    c.setPercentEncodedPath(path);
    return rebuilt(c, *this);
}

} // namespace fnd
