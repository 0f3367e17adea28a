#pragma once

#include "platform/foundation/HttpCookie.h"
#include "platform/foundation/Url.h"

#include <memory>
#include <mutex>
#include <vector>

namespace fnd {

// A cookie jar that URL sessions read and fill. The shared one serves every session with the default
// configuration; an ephemeral session gets one of its own. Any thread.
class HttpCookieStorage {
public:
    static std::shared_ptr<HttpCookieStorage> sharedHTTPCookieStorage();
    static std::shared_ptr<HttpCookieStorage> create();
    ~HttpCookieStorage();

    std::vector<HttpCookie> cookies() const;
    // The cookies a request to `url` would send.
    std::vector<HttpCookie> cookies(const Url& forUrl) const;
    void setCookie(const HttpCookie& cookie);
    // Removes the cookie of the same name, domain and path.
    void deleteCookie(const HttpCookie& cookie);
    void removeAllCookies();

    // The engine's shared handle, for the loader (a CURLSH*).
    void* shareHandle() const { return m_share; }

private:
    HttpCookieStorage();
    std::vector<HttpCookie> list() const;
    void command(const std::string& line) const;
    std::recursive_mutex& jarLock() const;

    void* m_share = nullptr;
    void* m_reader = nullptr; // a handle on the share used only to read and edit the jar
    void* m_locks = nullptr;  // the share's locks
    mutable std::mutex m_readerMutex;
};

} // namespace fnd
