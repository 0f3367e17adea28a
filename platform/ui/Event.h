#pragma once

#include "platform/foundation/Clock.h"
#include "platform/ui/Touch.h"

#include <memory>
#include <vector>

namespace ui {

enum class EventType { touches, motion, presses, remoteControl };
enum class EventSubtype { none, motionShake };

// One input event as the device delivers it: a set of touches, or a motion such as a shake.
class Event {
public:
    EventType type = EventType::touches;
    EventSubtype subtype = EventSubtype::none;
    fnd::TimePoint timestamp{};
    std::vector<std::shared_ptr<Touch>> touches;

    std::size_t numberOfTouches() const { return touches.size(); }

    // How many phases of a motion went up the whole responder chain with no responder taking them:
    // both (began and ended) means the motion reached nothing.
    mutable int motionPhasesUnhandled = 0;
};

} // namespace ui
