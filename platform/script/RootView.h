#pragma once

#include "platform/script/RenderTree.h"
#include "platform/ui/View.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace js {

class Bridge;

// The view in which a bridge's application shows itself. Once the bundle has run (again after every
// reload) it runs the named application with the initial properties; what the application renders, a
// text or a small tree of views and texts, becomes views inside it. Main thread.
//
// A tree node is a text, or {type: "View" | "Text" | "SafeAreaView", props: {text?, testID?, style?,
// onPress?}, children: [nodes]}; a view stacks its children top to bottom, a text shows props.text and
// its text children. A tap on a node calls the onPress of the node or of its nearest ancestor with one.
//
// Nodes nest in views only so deep: below that their views are laid into the deepest allowed one, at
// the same places, so that no walk of the view hierarchy needs a deep stack.
class RootView : public ui::View {
public:
    // The element inspector's overlay, shown while the bridge's developer settings ask for it.
    static constexpr const char* inspectorIdentifier = "element_inspector";
    // While the inspector is shown: the frame around the selected element and the panel describing it.
    static constexpr const char* inspectorHighlightIdentifier = "element_inspector_highlight";
    static constexpr const char* inspectorPanelIdentifier = "element_inspector_panel";
    // How deep views nest below the content view.
    static constexpr int maxViewDepth = 64;
    // The status bar's height in portrait, where a SafeAreaView's content starts; the phone has none in
    // landscape.
    static constexpr double statusBarHeight = 20;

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
    // What the application shows now, and each node's view (same order), laid out.
    const RenderTree& tree() const { return m_tree; }
    const std::vector<std::shared_ptr<ui::View>>& nodeViews() const { return m_views; }
    // A node's frame in this view's coordinates.
    ui::Rect frameOfNode(std::size_t index) const;
    // The front-most node at a point of this view, or absent.
    std::optional<std::size_t> nodeAt(ui::Point point) const;
    // The node the inspector selected, absent when none is.
    std::optional<std::size_t> inspectedNode() const { return m_selected; }

    // Shows a tree (what the script side renders arrives here). Main thread.
    void show(RenderTree tree);

    void layoutSubviews() override;
    void touchesBegan(const ui::Touches& touches, const ui::Event& event) override;
    void touchesEnded(const ui::Touches& touches, const ui::Event& event) override;
    void touchesCancelled(const ui::Touches& touches, const ui::Event& event) override;

    // The root view of a bridge with this tag, or null. Main thread.
    static std::shared_ptr<RootView> forTag(int rootTag);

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
    void showInspector(bool shown);
    void layoutNodes();
    void select(std::optional<std::size_t> node);
    void placePanel();
    std::optional<std::size_t> pressableAt(ui::Point point) const;

    std::weak_ptr<Bridge> m_bridge;
    const std::string m_moduleName;
    const nlohmann::json m_initialProperties;
    const int m_rootTag;
    int m_ranForLoad = 0;
    int m_runCount = 0;
    std::shared_ptr<ui::View> m_content;
    std::shared_ptr<ui::View> m_inspector;
    std::shared_ptr<ui::View> m_highlight;
    std::shared_ptr<ui::View> m_panel;
    bool m_panelAtTop = false;
    std::optional<std::size_t> m_selected;
    RenderTree m_tree;
    std::vector<std::shared_ptr<ui::View>> m_views;
    std::vector<ui::Rect> m_frames;         // each node's frame in the content view
    std::vector<std::int32_t> m_viewParent; // the node whose view holds the node's view; -1: the content view
    std::vector<ui::Label*> m_labels;       // a text's label (its view, or inside it); null for others
    std::vector<std::int32_t> m_firstChild;
    std::vector<std::int32_t> m_nextSibling;
    std::int32_t m_topFirst = -1;
    std::optional<std::size_t> m_pressed; // the node with the handler a touch began on
    std::vector<std::uint64_t> m_observers;
};

} // namespace js
