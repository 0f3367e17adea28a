#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace js {

class Bridge;

// The base of every native module. The host makes one instance per bridge start through the factory
// given at registration; its methods run on a serial queue of the module's own.
class NativeModule {
public:
    virtual ~NativeModule() = default;

    // The constants hook: members the scripts see on the module object. Gathered once per bridge start,
    // on the main thread when the module asked for main-queue setup, off it otherwise.
    virtual nlohmann::json exportedConstants() { return nlohmann::json::object(); }
    // The bridge ended this instance (reload or invalidate). Script thread.
    virtual void invalidate() {}

    // The bridge that made this instance; null once that bridge is gone.
    std::shared_ptr<Bridge> bridge() const { return m_bridge.lock(); }
    const std::string& moduleName() const { return m_moduleName; }

private:
    friend class Bridge;
    std::weak_ptr<Bridge> m_bridge;
    std::string m_moduleName;
    std::uint64_t m_generation = 0; // the bridge start that made it
};

} // namespace js
