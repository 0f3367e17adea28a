#include "platform/script/RootView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/script/Bridge.h"
#include "platform/ui/Label.h"

#include <atomic>

namespace js {

namespace {
std::atomic<int> nextRootTag{1};
// Main thread only, like the views it runs on.
RootView::WillMoveToWindowExtension& willMoveToWindowExtension() {
    static RootView::WillMoveToWindowExtension extension;
    return extension;
}

std::string textOf(const nlohmann::json& node) {
    if (node.is_string())
        return node.get<std::string>();
    if (node.is_number() || node.is_boolean())
        return node.dump();
    return {};
}

std::shared_ptr<ui::View> build(const nlohmann::json& node) {
    if (node.is_null())
        return nullptr;
    if (!node.is_object()) {
        auto label = ui::Label::create();
        label->setText(textOf(node));
        return label;
    }
    const auto type = node.value("type", std::string("View"));
    const auto props =
        node.contains("props") && node["props"].is_object() ? node["props"] : nlohmann::json::object();
    const auto children =
        node.contains("children") && node["children"].is_array() ? node["children"] : nlohmann::json::array();
    std::shared_ptr<ui::View> view;
    if (type == "Text") {
        auto label = ui::Label::create();
        std::string text = props.contains("text") ? textOf(props["text"]) : std::string();
        for (const auto& child : children)
            text += textOf(child);
        label->setText(text);
        label->setNumberOfLines(0);
        view = label;
    } else {
        view = ui::View::create();
        for (const auto& child : children) {
            if (auto sub = build(child))
                view->addSubview(sub);
        }
    }
    if (props.contains("testID") && props["testID"].is_string())
        view->setAccessibilityIdentifier(props["testID"].get<std::string>());
    return view;
}

// Stacks the subviews top to bottom at the given width; answers the height used.
double layoutColumn(ui::View& view, double width) {
    if (dynamic_cast<ui::Label*>(&view)) {
        auto size = view.intrinsicContentSize();
        return size.height > 0 ? size.height : 20;
    }
    double y = 0;
    for (const auto& sub : view.subviews()) {
        double height = layoutColumn(*sub, width);
        sub->setFrame(ui::Rect(0, y, width, height));
        y += height;
    }
    return y;
}
} // namespace

std::shared_ptr<RootView> RootView::create(const std::shared_ptr<Bridge>& bridge, std::string moduleName,
                                           nlohmann::json initialProperties, ui::Rect frame) {
    auto view = std::shared_ptr<RootView>(
        new RootView(bridge, std::move(moduleName), std::move(initialProperties), frame));
    view->observe();
    if (bridge && bridge->loadCount() > 0)
        view->runApplication(bridge->loadCount());
    if (bridge && bridge->devSettings()->isElementInspectorShown())
        view->showInspector(true);
    return view;
}

RootView::RootView(std::weak_ptr<Bridge> bridge, std::string moduleName, nlohmann::json initialProperties,
                   ui::Rect frame)
    : ui::View(frame), m_bridge(std::move(bridge)), m_moduleName(std::move(moduleName)),
      m_initialProperties(initialProperties.is_object() ? std::move(initialProperties)
                                                        : nlohmann::json::object()),
      m_rootTag(nextRootTag++) {}

void RootView::setWillMoveToWindowExtension(WillMoveToWindowExtension extension) {
    willMoveToWindowExtension() = std::move(extension);
}

void RootView::willMoveToWindow(const std::shared_ptr<ui::Window>& newWindow) {
    ui::View::willMoveToWindow(newWindow);
    if (const auto& extension = willMoveToWindowExtension())
        extension(*this, newWindow);
}

RootView::~RootView() {
    for (auto id : m_observers)
        fnd::NotificationCenter::defaultCenter().removeObserver(id);
}

void RootView::observe() {
    auto bridge = m_bridge.lock();
    if (!bridge)
        return;
    auto& center = fnd::NotificationCenter::defaultCenter();
    std::weak_ptr<RootView> weak = std::static_pointer_cast<RootView>(shared_from_this());
    m_observers.push_back(
        center.addObserver(Bridge::didLoadNotification, bridge.get(), [weak](const fnd::Notification& n) {
            if (auto self = weak.lock())
                self->runApplication(n.userInfo.value("loadCount", 0));
        }));
    m_observers.push_back(
        center.addObserver(Bridge::didRenderNotification, bridge.get(), [weak](const fnd::Notification& n) {
            auto self = weak.lock();
            if (self && n.userInfo.value("rootTag", 0) == self->m_rootTag)
                self->render(n.userInfo.value("tree", nlohmann::json()));
        }));
    m_observers.push_back(center.addObserver(DevSettings::elementInspectorDidChangeNotification,
                                             bridge->devSettings().get(), [weak](const fnd::Notification& n) {
                                                 if (auto self = weak.lock())
                                                     self->showInspector(n.userInfo.value("shown", false));
                                             }));
}

void RootView::runApplication(int loadCount) {
    if (loadCount <= m_ranForLoad)
        return;
    auto bridge = m_bridge.lock();
    if (!bridge)
        return;
    m_ranForLoad = loadCount;
    ++m_runCount;
    bridge->enqueueCall("AppRegistry.runApplication",
                        nlohmann::json::array(
                            {m_moduleName, {{"rootTag", m_rootTag}, {"initialProps", m_initialProperties}}}));
}

void RootView::render(const nlohmann::json& tree) {
    if (m_content)
        m_content->removeFromSuperview();
    m_content = build(tree);
    if (!m_content)
        m_content = ui::View::create();
    if (m_inspector)
        insertSubview(m_content, m_inspector);
    else
        addSubview(m_content);
    setNeedsLayout();
    layoutIfNeeded();
}

void RootView::showInspector(bool shown) {
    if (shown == isInspectorShown())
        return;
    if (!shown) {
        m_inspector->removeFromSuperview();
        m_inspector = nullptr;
        return;
    }
    m_inspector = ui::View::create(bounds());
    m_inspector->setAccessibilityIdentifier(std::string(inspectorIdentifier));
    m_inspector->setBackgroundColor(ui::Color{0.2, 0.4, 1, 0.2});
    m_inspector->setAutoresizingMask(ui::AutoresizingMask::flexibleWidth |
                                     ui::AutoresizingMask::flexibleHeight);
    addSubview(m_inspector);
}

void RootView::layoutSubviews() {
    const double width = bounds().size.width;
    if (m_content) {
        m_content->setFrame(ui::Rect(0, 0, width, bounds().size.height));
        layoutColumn(*m_content, width);
    }
    if (m_inspector)
        m_inspector->setFrame(bounds());
}

} // namespace js
