#pragma once

#include "platform/ui/View.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

namespace js {

class Bridge;

// The view in which a bridge's application shows itself. Once the bundle has run (again after every
// reload) it runs the named application with the initial properties; what the application renders, a
// text or a small tree of views and texts, becomes views inside it. Main thread.
//
// A tree node is a text, or {type: "View" | "Text", props: {text?, testID?}, children: [nodes]}; a
// view stacks its children top to bottom, a text shows props.text or its text children.
class RootView : public ui::View {
public:
    // The element inspector's overlay, shown while the bridge's developer settings ask for it.
    static constexpr const char* inspectorIdentifier = "element_inspector";

    static std::shared_ptr<RootView> create(const std::shared_ptr<Bridge>& bridge, std::string moduleName,
                                            nlohmann::json initialProperties = nullptr, ui::Rect frame = {});
    ~RootView() override;

    std::shared_ptr<Bridge> bridge() const { return m_bridge.lock(); }
    const std::string& moduleName() const { return m_moduleName; }
    const nlohmann::json& initialProperties() const { return m_initialProperties; }
    int rootTag() const { return m_rootTag; }
    // The views of what the application shows last; null before it showed anything.
    std::shared_ptr<ui::View> contentView() const { return m_content; }
    // How many times the application was asked to run.
    int runCount() const { return m_runCount; }
    bool isInspectorShown() const { return m_inspector != nullptr; }

    void layoutSubviews() override;

    // A step that runs for every root view of the process after the view's own will-move-to-window
    // step, whether the view moves into a window or out of one (newWindow null). The application sets
    // it once at start-up; setting it again replaces it. Main thread.
    using WillMoveToWindowExtension =
        std::function<void(RootView& view, const std::shared_ptr<ui::Window>& newWindow)>;
    static void setWillMoveToWindowExtension(WillMoveToWindowExtension extension);
    void willMoveToWindow(const std::shared_ptr<ui::Window>& newWindow) override;

private:
    RootView(std::weak_ptr<Bridge> bridge, std::string moduleName, nlohmann::json initialProperties,
             ui::Rect frame);
    void observe();
    void runApplication(int loadCount);
    void render(const nlohmann::json& tree);
    void showInspector(bool shown);

    std::weak_ptr<Bridge> m_bridge;
    const std::string m_moduleName;
    const nlohmann::json m_initialProperties;
    const int m_rootTag;
    int m_ranForLoad = 0;
    int m_runCount = 0;
    std::shared_ptr<ui::View> m_content;
    std::shared_ptr<ui::View> m_inspector;
    std::vector<std::uint64_t> m_observers;
};

} // namespace js
