/*
 * Keeps a cookie jar inside a libcurl share handle and reads and edits it through one private easy
 * handle attached to that share. Reading uses CURLINFO_COOKIELIST, whose lines in the Netscape
 * cookie-file form parseLine turns back into HttpCookie values, dropping expired ones. Writing
 * uses CURLOPT_COOKIELIST, fed lines built by netscapeLine or the "ALL" command. m_readerMutex
 * serialises use of the private handle, while the share's lock callbacks guard the jar against
 * transfers on other handles using the same share.
 */
#include "platform/foundation/HttpCookieStorage.h"

#include <curl/curl.h>

#include <array>
#include <chrono>

namespace fnd {

namespace detail {
// libcurl's process-wide set-up, done once before any handle is made.
void ensureCurlInitialized() {
    // call_once makes concurrent first constructions run the global init exactly once; later calls
    // return at once.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
} // namespace detail

namespace {

// The jar's lock is recursive so that an edit made of several engine calls can hold it throughout.
struct ShareLocks {
    // One recursive mutex per kind of lock data, indexed by the curl_lock_data value libcurl
    // passes; only the cookie one is ever shared here.
    std::array<std::recursive_mutex, CURL_LOCK_DATA_LAST> locks;
};

// The access kind (shared or single) is ignored, so concurrent readers of the jar exclude each
// other too.
void lockShare(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<ShareLocks*>(user)->locks[data].lock();
}
void unlockShare(CURL*, curl_lock_data data, void* user) {
    static_cast<ShareLocks*>(user)->locks[data].unlock();
}

// Empty fields are kept: "a\t\tb" gives three fields, and "" gives one empty field.
std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const auto end = line.find(separator, start);
        fields.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return fields;
}

// One line of the engine's Netscape cookie-file form.
std::optional<HttpCookie> parseLine(const std::string& line) {
    // Columns are domain, subdomain flag, path, secure, expiry, name, value; the flag in fields[1]
    // is not read. A line with fewer than seven fields yields nothing.
    auto fields = split(line, '\t');
    if (fields.size() < 7)
        return std::nullopt;
    HttpCookie cookie;
    std::string domain = fields[0];
    static constexpr std::string_view httpOnly = "#HttpOnly_";
    if (domain.starts_with(httpOnly)) {
        cookie.isHTTPOnly = true;
        domain.erase(0, httpOnly.size());
    }
    cookie.domain = domain;
    cookie.path = fields[2];
    cookie.isSecure = fields[3] == "TRUE";
    // atoll gives 0 for text that is not a number, so 0 or a negative value leaves a session
    // cookie.
    const long long expires = std::atoll(fields[4].c_str());
    if (expires > 0)
        cookie.expiresDate = expires;
    cookie.name = fields[5];
    cookie.value = fields[6];
    return cookie;
}

std::string netscapeLine(const HttpCookie& cookie) {
    // The subdomain flag is derived from a leading dot, the same form HttpCookie::domain uses.
    const bool subdomains = cookie.domain.starts_with('.');
    // A session cookie is written with expiry 0, which parseLine reads back as no expiry; an empty
    // path is written as "/".
    return (cookie.isHTTPOnly ? "#HttpOnly_" : "") + cookie.domain + '\t' + (subdomains ? "TRUE" : "FALSE") +
           '\t' + (cookie.path.empty() ? "/" : cookie.path) + '\t' + (cookie.isSecure ? "TRUE" : "FALSE") +
           '\t' + std::to_string(cookie.expiresDate.value_or(0)) + '\t' + cookie.name + '\t' + cookie.value;
}

std::string lower(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Identity for deleteCookie: exact name, domain compared case-insensitively without a leading dot,
// empty path taken as "/"; so ".Example.com" and "example.com" count as the same.
bool sameCookie(const HttpCookie& a, const HttpCookie& b) {
    auto bare = [](const std::string& d) { return lower(d.starts_with('.') ? d.substr(1) : d); };
    return a.name == b.name && bare(a.domain) == bare(b.domain) &&
           (a.path.empty() ? "/" : a.path) == (b.path.empty() ? "/" : b.path);
}

} // namespace

std::shared_ptr<HttpCookieStorage> HttpCookieStorage::sharedHTTPCookieStorage() {
    // Kept for the life of the process: transfers may still use it while statics are torn down.
    static auto* storage = new std::shared_ptr<HttpCookieStorage>(new HttpCookieStorage);
    return *storage;
}

std::shared_ptr<HttpCookieStorage> HttpCookieStorage::create() {
    return std::shared_ptr<HttpCookieStorage>(new HttpCookieStorage);
}

HttpCookieStorage::HttpCookieStorage() {
    detail::ensureCurlInitialized();
    // The locks are heap-allocated and given to the share as user data, so they must outlive the
    // share; the destructor deletes them last.
    auto* locks = new ShareLocks;
    m_locks = locks;
    CURLSH* share = curl_share_init();
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, lockShare);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, unlockShare);
    curl_share_setopt(share, CURLSHOPT_USERDATA, locks);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    m_share = share;
    CURL* reader = curl_easy_init();
    curl_easy_setopt(reader, CURLOPT_SHARE, share);
    // An empty cookie file name turns on the cookie engine for this handle without reading any
    // file, which COOKIELIST needs.
    curl_easy_setopt(reader, CURLOPT_COOKIEFILE, "");
    m_reader = reader;
}

HttpCookieStorage::~HttpCookieStorage() {
    // The easy handle goes before the share it is attached to, and the share before the locks its
    // callbacks use.
    curl_easy_cleanup(static_cast<CURL*>(m_reader));
    curl_share_cleanup(static_cast<CURLSH*>(m_share));
    delete static_cast<ShareLocks*>(m_locks);
}

std::vector<HttpCookie> HttpCookieStorage::list() const {
    std::vector<HttpCookie> cookies;
    curl_slist* lines = nullptr;
    if (curl_easy_getinfo(static_cast<CURL*>(m_reader), CURLINFO_COOKIELIST, &lines) != CURLE_OK)
        return cookies;
    // Compared in wall-clock seconds since 1970; a cookie expiring exactly now is left out.
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    for (auto* line = lines; line; line = line->next) {
        if (auto cookie = parseLine(line->data);
            cookie && (!cookie->expiresDate || *cookie->expiresDate > now))
            cookies.push_back(std::move(*cookie));
    }
    curl_slist_free_all(lines);
    return cookies;
}

void HttpCookieStorage::command(const std::string& line) const {
    curl_easy_setopt(static_cast<CURL*>(m_reader), CURLOPT_COOKIELIST, line.c_str());
}

std::recursive_mutex& HttpCookieStorage::jarLock() const {
    return static_cast<ShareLocks*>(m_locks)->locks[CURL_LOCK_DATA_COOKIE];
}

std::vector<HttpCookie> HttpCookieStorage::cookies() const {
    std::lock_guard lock(m_readerMutex);
    return list();
}

// Host and scheme are compared in lower case; a URL without a path is taken as "/".
std::vector<HttpCookie> HttpCookieStorage::cookies(const Url& forUrl) const {
    const auto host = lower(forUrl.host().value_or(""));
    auto path = forUrl.path();
    if (path.empty())
        path = "/";
    const bool secure = lower(forUrl.scheme()) == "https";
    std::vector<HttpCookie> matching;
    for (auto& cookie : cookies()) {
        const auto domain = lower(cookie.domain);
        // ".example.com" matches "example.com" and "a.example.com" but not "badexample.com",
        // because the suffix compared keeps the dot.
        const bool domainMatches =
            domain.starts_with('.') ? host == domain.substr(1) || host.ends_with(domain) : host == domain;
        const auto& cookiePath = cookie.path.empty() ? std::string("/") : cookie.path;
        // Cookie path "/docs" matches "/docs" and "/docs/a" but not "/docsx"; a cookie path ending
        // in "/" matches any path that begins with it.
        const bool pathMatches =
            path.starts_with(cookiePath) &&
            (path.size() == cookiePath.size() || cookiePath.ends_with('/') || path[cookiePath.size()] == '/');
        if (domainMatches && pathMatches && (!cookie.isSecure || secure))
            matching.push_back(std::move(cookie));
    }
    return matching;
}

void HttpCookieStorage::setCookie(const HttpCookie& cookie) {
    // Such cookies are dropped silently: a tab would shift the Netscape columns and a line break
    // would end the command line.
    if (cookie.name.empty() || cookie.domain.empty())
        return;
    for (const auto& field : {cookie.name, cookie.value, cookie.domain, cookie.path}) {
        if (field.find_first_of("\t\r\n") != std::string::npos)
            return;
    }
    std::lock_guard lock(m_readerMutex);
    command(netscapeLine(cookie));
}

void HttpCookieStorage::deleteCookie(const HttpCookie& cookie) {
    // The reader mutex is taken before the jar lock; libcurl's own callbacks lock the jar again
    // inside each command.
    std::lock_guard lock(m_readerMutex);
    // The engine can only drop the whole jar: hold it while the others are put back.
    std::lock_guard jar(jarLock());
    auto all = list();
    // Every cookie sameCookie matches is left out when the rest are put back, so duplicates all
    // go.
    command("ALL");
    for (const auto& kept : all) {
        if (!sameCookie(kept, cookie))
            command(netscapeLine(kept));
    }
}

void HttpCookieStorage::removeAllCookies() {
    std::lock_guard lock(m_readerMutex);
    // Clears the whole shared jar, including cookies that transfers on other handles set.
    command("ALL");
}

} // namespace fnd
