/*
 * Builds segues and carries one out by the kind chosen at creation. Show and push go through a
 * navigation controller when one can be found, present shows the destination modally, and embed
 * makes the destination a child whose view fills a container. The source is held weakly and the
 * destination strongly, so performing does nothing once the source is gone.
 */
#include "platform/ui/StoryboardSegue.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace ui {

std::shared_ptr<StoryboardSegue> StoryboardSegue::create(std::optional<std::string> identifier,
                                                         SegueKind kind,
                                                         const std::shared_ptr<ViewController>& source,
                                                         std::shared_ptr<ViewController> destination) {
    auto s = std::shared_ptr<StoryboardSegue>(new StoryboardSegue);
    s->m_identifier = std::move(identifier);
    s->m_kind = kind;
    // Stored as a weak reference, so the segue does not keep its source scene alive.
    s->m_source = source;
    s->m_destination = std::move(destination);
    return s;
}

void StoryboardSegue::perform() {
    auto source = m_source.lock();
    if (!source || !m_destination)
        return;
    switch (m_kind) {
    case SegueKind::show:
    case SegueKind::push:
        // A source that is itself a navigation controller pushes onto its own stack. Otherwise the
        // one enclosing the source is used, and with neither the destination is presented.
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(source)) {
            nav->pushViewController(m_destination, true);
            return;
        }
        if (auto nav = source->navigationController()) {
            nav->pushViewController(m_destination, true);
            return;
        }
        source->present(m_destination, true);
        return;
    case SegueKind::present:
        source->present(m_destination, true);
        return;
    case SegueKind::embed: {
        auto container = m_container.lock();
        if (!container)
            container = source->view();
        // The child is added before its view goes into the container, and didMoveToParent comes
        // last, once both are in place.
        source->addChild(m_destination);
        auto v = m_destination->view();
        v->setFrame(container->bounds());
        v->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight);
        container->addSubview(v);
        m_destination->didMoveToParent(source);
        return;
    }
    case SegueKind::relationship:
        return;
    }
}

} // namespace ui
