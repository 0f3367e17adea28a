#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fnd {

// An RFC 3986 URI reference kept as its text. Values are immutable; every accessor reads the text.
// Text outside the URI syntax (spaces, line breaks, control characters, non-ASCII) is refused.
class Url {
public:
    // An absolute URL or a relative reference; absent when the text is not a URI reference.
    static std::optional<Url> fromString(std::string_view text);
    // `text` resolved against `base` (RFC 3986 section 5); absent when either does not parse.
    static std::optional<Url> fromString(std::string_view text, const Url& base);
    // A file URL for a local path; a relative path is taken from the current directory. A directory's
    // URL ends in "/".
    static Url fileURLWithPath(const std::string& path, bool isDirectory = false);

    // The whole text, as given or as built.
    const std::string& absoluteString() const { return m_text; }
    std::string scheme() const; // "" when relative
    std::optional<std::string> host() const;
    std::optional<int> port() const;
    std::optional<std::string> user() const;
    std::optional<std::string> password() const;
    // Percent-decoded path without its trailing "/" (except for the root "/"); "" when empty.
    std::string path() const;
    std::string percentEncodedPath() const;
    std::optional<std::string> query() const; // percent-encoded, without "?"
    std::optional<std::string> fragment() const;

    bool isFileURL() const;
    bool hasDirectoryPath() const; // the path ends in "/"
    std::string lastPathComponent() const;
    std::string pathExtension() const;
    Url appendingPathComponent(const std::string& component, bool isDirectory = false) const;
    Url deletingLastPathComponent() const;

    bool operator==(const Url& other) const { return m_text == other.m_text; }
    bool operator!=(const Url& other) const { return m_text != other.m_text; }

private:
    explicit Url(std::string text) : m_text(std::move(text)) {}
    friend class UrlComponents;
    std::string m_text;
};

} // namespace fnd
