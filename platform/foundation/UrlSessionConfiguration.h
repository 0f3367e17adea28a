#pragma once

#include "platform/foundation/HttpCookieStorage.h"

#include <map>
#include <memory>
#include <string>

namespace fnd {

// How a session loads. Copied into the session when it is made.
struct UrlSessionConfiguration {
    // The shared cookie store.
    static UrlSessionConfiguration defaultSessionConfiguration() { return {}; }
    // A cookie store of the session's own, forgotten with the session.
    static UrlSessionConfiguration ephemeralSessionConfiguration() {
        UrlSessionConfiguration c;
        c.httpCookieStorage = HttpCookieStorage::create();
        return c;
    }

    // The longest wait, in seconds, for the response or for more of it: no byte for that long fails the
    // task with the time-out error. A request's own time-out, when set, wins.
    double timeoutIntervalForRequest = 60;
    // The longest a whole task may take, in seconds.
    double timeoutIntervalForResource = 7 * 24 * 3600;
    bool httpShouldSetCookies = true;
    int httpMaximumRedirects = 16;
    std::map<std::string, std::string> httpAdditionalHeaders;
    // Null: no cookies are sent or kept.
    std::shared_ptr<HttpCookieStorage> httpCookieStorage = HttpCookieStorage::sharedHTTPCookieStorage();
};

} // namespace fnd
