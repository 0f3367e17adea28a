#include "Orvitane/URLValidator.h"

#include "Orvitane/URLValidatorDelegate.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/UrlSession.h"

fnd::UrlSessionConfiguration URLValidator::sessionConfiguration() {
    auto configuration = fnd::UrlSessionConfiguration::defaultSessionConfiguration();
    configuration.timeoutIntervalForRequest = 10;
    return configuration;
}

void URLValidator::validate(const fnd::Url& url, std::function<void(bool)> onCompletion) {
    auto delegate = URLValidatorDelegate::create(std::move(onCompletion));
    // The session keeps its delegate until it has invalidated itself; nothing here keeps the session.
    auto session = fnd::UrlSession::create(sessionConfiguration(), delegate, fnd::DispatchQueue::main());
    session->dataTask(url)->resume();
}
