#pragma once

#include "platform/foundation/Url.h"

#include <optional>

namespace js {

class Bridge;

// Tells a bridge where its bundle is. Main thread; asked at start and at every reload.
class BridgeDelegate {
public:
    virtual ~BridgeDelegate() = default;
    virtual std::optional<fnd::Url> bundleURL(Bridge& bridge) = 0;
};

} // namespace js
