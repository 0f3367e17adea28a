#pragma once

#include "platform/foundation/Url.h"
#include "platform/foundation/UrlSessionConfiguration.h"

#include <functional>

// Checks that an app's server answers before the app is opened.
class URLValidator {
public:
    URLValidator() = delete;

    // One GET of `url` in a session of its own; `onCompletion` (may be empty) runs once, later, on the
    // main queue: true only when the server answers 200 (after any redirects). Main thread.
    static void validate(const fnd::Url& url, std::function<void(bool)> onCompletion);

    // The platform's default configuration with a 10-second request time-out.
    static fnd::UrlSessionConfiguration sessionConfiguration();
};
