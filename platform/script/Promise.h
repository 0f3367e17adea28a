#pragma once

#include "platform/foundation/Error.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

namespace js {

// The two ends of a script promise handed to a native promise method. Either may be called from any
// queue; the first call settles the promise on the script thread, any later call is ignored and logged.
// A null value resolves the script's promise with null.
using PromiseResolve = std::function<void(nlohmann::json value)>;
// The script receives an Error whose `code` and `message` are these; a platform error, when given,
// rides along as `nativeError` ({domain, code, localizedDescription}).
using PromiseReject =
    std::function<void(const std::string& code, const std::string& message, std::optional<fnd::Error> error)>;

} // namespace js
