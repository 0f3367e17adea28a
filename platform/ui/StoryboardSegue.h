#pragma once

#include "platform/ui/Object.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {

class ViewController;

enum class SegueKind { show, push, present, embed, relationship };

// A transition between two scenes of a storyboard: its identifier, kind, source and a destination made
// fresh for each performance.
class StoryboardSegue : public Object {
public:
    static std::shared_ptr<StoryboardSegue> create(std::optional<std::string> identifier, SegueKind kind,
                                                   const std::shared_ptr<ViewController>& source,
                                                   std::shared_ptr<ViewController> destination);

    const std::optional<std::string>& identifier() const { return m_identifier; }
    SegueKind kind() const { return m_kind; }
    std::shared_ptr<ViewController> source() const { return m_source.lock(); }
    const std::shared_ptr<ViewController>& destination() const { return m_destination; }

    // Shows the destination: pushed onto the source's navigation controller (show, push; presented when
    // there is none), presented modally (present), or embedded as a child in a container view (embed).
    virtual void perform();
    // For embed segues: the view of the source that receives the destination's view.
    void setContainerView(std::weak_ptr<class View> container) { m_container = std::move(container); }

private:
    StoryboardSegue() = default;
    std::optional<std::string> m_identifier;
    SegueKind m_kind = SegueKind::show;
    std::weak_ptr<ViewController> m_source;
    std::shared_ptr<ViewController> m_destination;
    std::weak_ptr<class View> m_container;
};

} // namespace ui
