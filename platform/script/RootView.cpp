/*
 * Turns the flat node list a script renders into views, lays them out as top-to-bottom columns and
 * sends taps back to the script side. create registers the view under its root tag and subscribes
 * it to the bridge's load and inspector notifications; each new load count leads to one
 * runApplication call. show rebuilds every node's view, links children and siblings by index and
 * limits how deep views nest, then calls layoutNodes, which works out every frame from the node
 * list alone. Touches are mapped to a node through the stored frames, and the node's parents are
 * walked to find a handler; while the inspector overlay is shown, taps select nodes and a panel
 * describes the selected one.
 */
#include "platform/script/RootView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/script/Bridge.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMeasure.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>

namespace js {

namespace {
// Tags start at 1 and only grow, so no two views of the process ever share a tag.
std::atomic<int> nextRootTag{1};
// Main thread only, like the views it runs on.
RootView::WillMoveToWindowExtension& willMoveToWindowExtension() {
    static RootView::WillMoveToWindowExtension extension;
    return extension;
}

// Holds each view weakly, so the registry never keeps a view alive; forTag turns an expired entry
// into null.
std::map<int, std::weak_ptr<RootView>>& registry() {
    static std::map<int, std::weak_ptr<RootView>> views;
    return views;
}

bool isText(const RenderNode& node) {
    return node.kind == RenderNode::Kind::text || node.kind == RenderNode::Kind::plainText;
}

// Rounds each value to one decimal and prints it with %g, so 12.345 shows as "12.3" and 40.0 as
// "40".
std::string frameText(const ui::Rect& r) {
    auto n = [](double v) {
        char out[32];
        std::snprintf(out, sizeof out, "%g", std::round(v * 10) / 10);
        return std::string(out);
    };
    return "x " + n(r.origin.x) + ", y " + n(r.origin.y) + ", width " + n(r.width()) + ", height " +
           n(r.height());
}

// A text's height at a width, as the label measures it. A short text of printable ASCII that fits on
// one line even at the font's widest character is one line high: no layout of it is needed, which for a
// list of thousands of rows is most of the time a render takes.
class TextHeights {
public:
    // Example: 10 bytes of text with a widest glyph of 9.5 points need 95 points; at a width of
    // 100 the line height is returned with no layout. A byte outside 0x20...0x7E fails the check
    // whether char is signed or not, so UTF-8 text always goes to the label.
    double height(const ui::Label& label, double width) {
        const auto& text = *label.text();
        const ui::Font font = label.font();
        auto& metrics = metricsFor(font);
        // size() counts bytes, so multi-byte text counts as wider and seldom passes.
        bool plain = text.size() * metrics.widestAscii <= width;
        for (std::size_t i = 0; plain && i < text.size(); ++i)
            plain = text[i] >= 0x20 && text[i] < 0x7F;
        if (plain)
            return metrics.lineHeight;
        // A height of 0 lets the label report the height it needs when it wraps at that width.
        return label.sizeThatFits({width, 0}).height;
    }

private:
    struct Metrics {
        double widestAscii = 0;
        double lineHeight = 0;
    };
    // Fonts are compared by equality in a linear search; a new font is measured once and appended.
    // The returned reference is only read before the next call, which may append and move the
    // vector.
    Metrics& metricsFor(const ui::Font& font) {
        for (auto& [f, m] : m_metrics)
            if (f == font)
                return m;
        Metrics m;
        for (char c = 0x20; c < 0x7F; ++c)
            m.widestAscii = std::max(m.widestAscii, ui::TextMeasure::size(std::string(1, c), font).width);
        // Kerning only brings letters closer; one point more covers the rounding up of each measure.
        m.widestAscii += 1;
        // Measures text with both a tall letter and a descender to get a full line's height.
        m.lineHeight = ui::TextMeasure::size("Ag", font).height;
        m_metrics.emplace_back(font, m);
        return m_metrics.back().second;
    }
    std::vector<std::pair<ui::Font, Metrics>> m_metrics;
};

// One cache for the whole process, so each font's metrics are measured only once.
TextHeights& textHeights() {
    static TextHeights heights; // main thread, like the measures
    return heights;
}

// The status bar's height over the view, which a SafeAreaView's content keeps clear of.
double statusBarInset(const ui::View& view) {
    // A screen wider than tall is landscape, where the inset is 0.
    const auto screen = ui::Screen::main()->bounds();
    if (screen.width() > screen.height())
        return 0;
    // The view's top in window coordinates; a view outside a window counts as being at the top.
    // Example: a view 12 points down keeps 8 points clear, and one 20 or more points down keeps
    // none.
    double top = view.window() ? view.convert(ui::Point{0, 0}, nullptr).y : 0;
    return std::max(0.0, RootView::statusBarHeight - top);
}
} // namespace

// The view must be owned by a shared pointer before observe, which calls shared_from_this. A
// bridge that has already loaded runs the application at once with its current load count; later
// loads arrive through the notification.
std::shared_ptr<RootView> RootView::create(const std::shared_ptr<Bridge>& bridge, std::string moduleName,
                                           nlohmann::json initialProperties, ui::Rect frame) {
    auto view = std::shared_ptr<RootView>(
        new RootView(bridge, std::move(moduleName), std::move(initialProperties), frame));
    view->observe();
    registry()[view->m_rootTag] = view;
    if (bridge && bridge->loadCount() > 0)
        view->runApplication(bridge->loadCount());
    // If the developer settings already show the inspector, the new view shows it too; later
    // changes arrive through the notification.
    if (bridge && bridge->devSettings()->isElementInspectorShown())
        view->showInspector(true);
    return view;
}

// Initial properties that are not an object, such as the default null, become an empty object, so
// the script always gets an object as initialProps.
RootView::RootView(std::weak_ptr<Bridge> bridge, std::string moduleName, nlohmann::json initialProperties,
                   ui::Rect frame)
    : ui::View(frame), m_bridge(std::move(bridge)), m_moduleName(std::move(moduleName)),
      m_initialProperties(initialProperties.is_object() ? std::move(initialProperties)
                                                        : nlohmann::json::object()),
      m_rootTag(nextRootTag++) {
    // What an app draws goes on white, as on the phone, unless the app says otherwise.
    setBackgroundColor(ui::Color::white());
}

// Replaces the one process-wide extension; willMoveToWindow reads it on each move.
void RootView::setWillMoveToWindowExtension(WillMoveToWindowExtension extension) {
    willMoveToWindowExtension() = std::move(extension);
}

// The base class's step runs first, then the extension, if one is set.
void RootView::willMoveToWindow(const std::shared_ptr<ui::Window>& newWindow) {
    ui::View::willMoveToWindow(newWindow);
    if (const auto& extension = willMoveToWindowExtension())
        extension(*this, newWindow);
}

// While the view is being destroyed its weak entry has expired, so its own entry is erased. The
// observer tokens are removed so the center holds no blocks for this view.
RootView::~RootView() {
    if (auto it = registry().find(m_rootTag); it != registry().end() && it->second.expired())
        registry().erase(it);
    for (auto id : m_observers)
        fnd::NotificationCenter::defaultCenter().removeObserver(id);
}

// With no live bridge nothing is observed, and the view will never run the application on later
// loads. Each block holds the view only weakly, so the center never keeps it alive, and a
// notification that comes after the view is gone does nothing.
void RootView::observe() {
    auto bridge = m_bridge.lock();
    if (!bridge)
        return;
    auto& center = fnd::NotificationCenter::defaultCenter();
    std::weak_ptr<RootView> weak = std::static_pointer_cast<RootView>(shared_from_this());
    m_observers.push_back(
        center.addObserver(Bridge::didLoadNotification, bridge.get(), [weak](const fnd::Notification& n) {
            // A notification without a load count gives 0, which runApplication always ignores.
            if (auto self = weak.lock())
                self->runApplication(n.userInfo.value("loadCount", 0));
        }));
    m_observers.push_back(center.addObserver(DevSettings::elementInspectorDidChangeNotification,
                                             bridge->devSettings().get(), [weak](const fnd::Notification& n) {
                                                 if (auto self = weak.lock())
                                                     self->showInspector(n.userInfo.value("shown", false));
                                             }));
}

// Runs at most once per load: a count no higher than the last one run, such as load 1 arriving
// both from create and from the notification, is dropped. The count is recorded only when the
// bridge is still alive, so a later call can still run it.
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

std::shared_ptr<RootView> RootView::forTag(int rootTag) {
    auto it = registry().find(rootTag);
    return it == registry().end() ? nullptr : it->second.lock();
}

// The pressed node and the selection are indices into the old tree, so they are cleared before the
// new tree replaces it.
void RootView::show(RenderTree tree) {
    m_tree = std::move(tree);
    m_pressed.reset();
    select(std::nullopt);
    auto& nodes = m_tree.nodes;
    const std::size_t n = nodes.size();
    m_views.assign(n, nullptr);
    m_labels.assign(n, nullptr);
    m_viewParent.assign(n, -1);
    m_firstChild.assign(n, -1);
    m_nextSibling.assign(n, -1);
    m_topFirst = -1;
    // Per-parent tails of the child lists, so each node is appended in constant time; a parent's
    // index is always lower than its children's, so its entry already exists.
    std::vector<std::int32_t> lastChild(n, -1);
    std::vector<int> depth(n, 0);
    std::int32_t topLast = -1;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& node = nodes[i];
        const auto index = static_cast<std::int32_t>(i);
        const std::int32_t p = node.parent;
        // A reference to either the top-level tail or the parent's tail, updated in place.
        std::int32_t& last = p < 0 ? topLast : lastChild[p];
        if (last < 0)
            (p < 0 ? m_topFirst : m_firstChild[p]) = index;
        else
            m_nextSibling[last] = index;
        last = index;
        // Past maxViewDepth a node's view goes into its parent's container, at the parent's depth:
        // with a limit of 64, a child of a node at depth 64 stays at 64. Layout still follows the
        // tree parent, and frames are made relative to the container, so the node shows in the
        // same place.
        if (p < 0) {
            depth[i] = 1;
        } else if (depth[p] < maxViewDepth) {
            m_viewParent[i] = p;
            depth[i] = depth[p] + 1;
        } else {
            m_viewParent[i] = m_viewParent[p];
            depth[i] = depth[p];
        }

        std::shared_ptr<ui::View> view;
        const auto& style = node.style;
        // A text becomes a label with no line limit; a style value is applied only when set, so
        // the label keeps its defaults otherwise.
        if (isText(node)) {
            auto label = ui::Label::create();
            label->setNumberOfLines(0);
            if (style.color)
                label->setTextColor(*style.color);
            if (style.fontSize)
                label->setFontSize(*style.fontSize);
            if (style.fontWeight)
                label->setFontWeight(*style.fontWeight);
            if (style.textAlign)
                label->setTextAlignment(*style.textAlign);
            label->setText(node.text);
            m_labels[i] = label.get();
            // Only with padding does the label get a box around it; without padding the label is
            // the node's view, and m_labels and m_views point to the same view.
            if (style.padding > 0) {
                // The text keeps clear of the box's edges: a box around it holds the background.
                view = ui::View::create();
                view->addSubview(label);
            } else {
                view = label;
            }
        } else {
            view = ui::View::create();
        }
        if (style.backgroundColor)
            view->setBackgroundColor(*style.backgroundColor);
        if (node.testID)
            view->setAccessibilityIdentifier(*node.testID);
        m_views[i] = std::move(view);
    }

    // Each view gets its subviews, in the order of the walk (an element shows above the ones before
    // it), before it goes into its own superview, so that adding one never walks up a chain of superviews.
    auto content = ui::View::create(bounds());
    // The same linking as above, but by the view parent, giving each container its views in walk
    // order.
    std::vector<std::int32_t> firstViewChild(n, -1), lastViewChild(n, -1), nextViewSibling(n, -1);
    std::int32_t contentFirst = -1, contentLast = -1;
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t vp = m_viewParent[i];
        std::int32_t& last = vp < 0 ? contentLast : lastViewChild[vp];
        if (last < 0)
            (vp < 0 ? contentFirst : firstViewChild[vp]) = static_cast<std::int32_t>(i);
        else
            nextViewSibling[last] = static_cast<std::int32_t>(i);
        last = static_cast<std::int32_t>(i);
    }
    // Every view child has a higher index than its container, so walking down from the last index
    // fills each view before it is added to its own container.
    for (std::size_t i = n; i-- > 0;) {
        for (std::int32_t c = firstViewChild[i]; c >= 0; c = nextViewSibling[c])
            m_views[i]->addSubview(m_views[c]);
    }
    for (std::int32_t c = contentFirst; c >= 0; c = nextViewSibling[c])
        content->addSubview(m_views[c]);

    // The old content goes only after the new one is built; putting the new one below the
    // inspector keeps the overlay on top.
    if (m_content)
        m_content->removeFromSuperview();
    m_content = content;
    if (m_inspector)
        insertSubview(m_content, m_inspector);
    else
        addSubview(m_content);
    layoutNodes();
    // A serial of 0 means the script sent no usable serial, so nothing is reported as shown.
    if (auto bridge = m_bridge.lock(); bridge && m_tree.serial)
        bridge->treeShown(m_tree.generation, m_rootTag, m_tree.serial);
}

// Three passes over the nodes in index order: widths from the parents down, heights from the
// children up, then vertical places from the parents down. Frames come from the node list and
// m_labels alone.
void RootView::layoutNodes() {
    if (!m_content)
        return;
    const ui::Size size = bounds().size;
    m_content->setFrame(ui::Rect(0, 0, size.width, size.height));
    const auto& nodes = m_tree.nodes;
    const std::size_t n = nodes.size();
    m_frames.assign(n, ui::Rect());
    std::vector<double> x(n), y(n), w(n), h(n), childSum(n, 0.0);
    std::vector<char> definite(n, 0);
    const double safeTop = statusBarInset(*this);
    auto inset = [&](std::size_t i) { return nodes[i].kind == RenderNode::Kind::safeArea ? safeTop : 0.0; };

    // Example: a parent at x 0, 320 wide with padding 10, and a child with margin 5 give the child
    // x 15 and width 290; a width never drops below 0.
    for (std::size_t i = 0; i < n; ++i) {
        const auto& style = nodes[i].style;
        const std::int32_t p = nodes[i].parent;
        const double left = p < 0 ? 0 : x[p] + nodes[p].style.padding;
        const double width = p < 0 ? size.width : w[p] - 2 * nodes[p].style.padding;
        x[i] = left + style.margin;
        w[i] = std::max(0.0, width - 2 * style.margin);
    }
    // Walking from the last index, all of a node's children have added their outer heights to
    // childSum before the node itself is reached.
    for (std::size_t i = n; i-- > 0;) {
        const auto& style = nodes[i].style;
        double content;
        if (isText(nodes[i])) {
            const double width = std::max(0.0, w[i] - 2 * style.padding);
            const auto& text = m_labels[i]->text();
            // Absent or empty text measures 0, so only the padding is left.
            const double measured = text && !text->empty() ? textHeights().height(*m_labels[i], width) : 0;
            content = measured + 2 * style.padding;
        } else {
            content = childSum[i] + 2 * style.padding + inset(i);
        }
        // Example: children 40 and 30 high with margin 5 each add 90; padding 10 makes the view
        // 110 high unless the style gives a height.
        h[i] = style.height ? *style.height : content;
        const double outer = h[i] + 2 * style.margin;
        if (nodes[i].parent >= 0)
            childSum[nodes[i].parent] += outer;
    }
    // A column with a definite height shares what its children leave among those with flex.
    auto arrange = [&](std::int32_t first, double top, double innerHeight, bool isDefinite) {
        if (isDefinite) {
            double used = 0;
            int flexing = 0;
            for (std::int32_t c = first; c >= 0; c = m_nextSibling[c]) {
                const auto& style = nodes[c].style;
                used += 2 * style.margin;
                if (style.flex && !style.height)
                    ++flexing;
                else
                    used += h[c];
            }
            const double share = flexing ? std::max(0.0, innerHeight - used) / flexing : 0;
            for (std::int32_t c = first; c >= 0; c = m_nextSibling[c]) {
                const auto& style = nodes[c].style;
                if (style.flex && !style.height)
                    h[c] = share;
            }
        }
        for (std::int32_t c = first; c >= 0; c = m_nextSibling[c]) {
            const auto& style = nodes[c].style;
            // Only columns that are definite pass their height to flex children: a flex child
            // inside a column that sizes to its content keeps its measured height.
            definite[c] = style.height || (style.flex && isDefinite);
            y[c] = top + style.margin;
            top += h[c] + 2 * style.margin;
        }
    };
    // The top-level nodes form one definite column as tall as the view.
    arrange(m_topFirst, 0, size.height, true);
    // Index order places a node, with any flex height it was given, before its children are
    // arranged; a text's children get no column of their own.
    for (std::size_t i = 0; i < n; ++i) {
        if (isText(nodes[i]))
            continue;
        const double pad = nodes[i].style.padding;
        arrange(m_firstChild[i], y[i] + pad + inset(i), h[i] - 2 * pad - inset(i), definite[i]);
    }

    // m_frames stays in content coordinates for hit tests and the inspector, while each view's
    // frame is relative to its container, which may be a more distant ancestor for deep nodes.
    for (std::size_t i = 0; i < n; ++i) {
        m_frames[i] = ui::Rect(x[i], y[i], w[i], h[i]);
        const std::int32_t vp = m_viewParent[i];
        const double ox = vp < 0 ? 0 : x[vp];
        const double oy = vp < 0 ? 0 : y[vp];
        m_views[i]->setFrame(ui::Rect(x[i] - ox, y[i] - oy, w[i], h[i]));
        // A label inside a padding box is inset from the box's edges by the padding.
        if (m_labels[i] && m_labels[i] != m_views[i].get()) {
            const double pad = nodes[i].style.padding;
            m_labels[i]->setFrame(
                ui::Rect(pad, pad, std::max(0.0, w[i] - 2 * pad), std::max(0.0, h[i] - 2 * pad)));
        }
    }
    // Selecting again moves the highlight and rebuilds the panel with the new frame.
    if (m_selected)
        select(m_selected);
}

ui::Rect RootView::frameOfNode(std::size_t index) const {
    return index < m_frames.size() ? m_frames[index] : ui::Rect();
}

std::optional<std::size_t> RootView::nodeAt(ui::Point point) const {
    // Searching from the last index finds the node drawn front-most, since later nodes, children
    // included, sit above earlier ones.
    for (std::size_t i = m_frames.size(); i-- > 0;) {
        if (m_frames[i].contains(point))
            return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> RootView::pressableAt(ui::Point point) const {
    auto node = nodeAt(point);
    // Walks from the hit node through its tree parents to the nearest node with a handler, so a
    // tap on a text inside a pressable view counts for the view.
    for (std::int32_t i = node ? static_cast<std::int32_t>(*node) : -1; i >= 0; i = m_tree.nodes[i].parent) {
        if (m_tree.nodes[i].handler != 0)
            return static_cast<std::size_t>(i);
    }
    return std::nullopt;
}

void RootView::touchesBegan(const ui::Touches& touches, const ui::Event&) {
    m_pressed.reset();
    // Multi-touch and touches while the inspector is shown never start a press; since the pressed
    // node is cleared first, a stale one is never used.
    if (touches.size() != 1 || m_inspector)
        return;
    m_pressed = pressableAt(touches.front()->location(this));
}

void RootView::touchesEnded(const ui::Touches& touches, const ui::Event&) {
    if (touches.size() != 1)
        return;
    const ui::Point point = touches.front()->location(this);
    // With the inspector shown, a tap on the panel moves it between top and bottom; a tap
    // elsewhere selects the node under it, or clears the selection when there is none.
    if (m_inspector) {
        if (m_panel && m_panel->frame().contains(point)) {
            m_panelAtTop = !m_panelAtTop;
            placePanel();
        } else {
            select(nodeAt(point));
        }
        return;
    }
    auto pressed = m_pressed;
    m_pressed.reset();
    // A press counts where it began and ended on the same handler.
    if (!pressed || pressableAt(point) != pressed)
        return;
    if (auto bridge = m_bridge.lock())
        bridge->press(m_tree.generation, m_rootTag, m_tree.nodes[*pressed].handler);
}

void RootView::touchesCancelled(const ui::Touches&, const ui::Event&) {
    m_pressed.reset();
}

// An index outside the tree counts as none; with no node or no inspector, the highlight and panel
// are removed.
void RootView::select(std::optional<std::size_t> node) {
    if (node && *node >= m_tree.nodes.size())
        node.reset();
    m_selected = node;
    if (!node || !m_inspector) {
        m_selected.reset();
        if (m_highlight)
            m_highlight->removeFromSuperview();
        if (m_panel)
            m_panel->removeFromSuperview();
        m_highlight = nullptr;
        m_panel = nullptr;
        return;
    }
    const auto& element = m_tree.nodes[*node];
    // The highlight is made once and reused; it takes no touches, so taps fall through to the
    // view's own handlers.
    if (!m_highlight) {
        m_highlight = ui::View::create();
        m_highlight->setAccessibilityIdentifier(std::string(inspectorHighlightIdentifier));
        m_highlight->setBackgroundColor(ui::Color{0.2, 0.4, 1, 0.15});
        m_highlight->layer()->setBorderWidth(2);
        m_highlight->layer()->setBorderColor(ui::Color{0.1, 0.35, 1, 1});
        m_highlight->setUserInteractionEnabled(false);
        addSubview(m_highlight);
    }
    m_highlight->setFrame(frameOfNode(*node));

    if (m_panel)
        m_panel->removeFromSuperview();
    // The panel is rebuilt on each selection, since its lines depend on the node.
    m_panel = ui::View::create();
    m_panel->setAccessibilityIdentifier(std::string(inspectorPanelIdentifier));
    // Opaque, so that the app's texts under it do not show through its own.
    m_panel->setBackgroundColor(ui::Color{0.08, 0.08, 0.1, 1});
    // Type, testID, frame and style always appear; text and onPress only when they apply. The
    // first line is larger and bold, and the lines are identified as _line_0, _line_1 and so on.
    std::vector<std::string> lines{element.typeName(), "testID: " + element.testID.value_or("none"),
                                   "frame: " + frameText(frameOfNode(*node)),
                                   "style: " + element.style.describe()};
    if (isText(element))
        lines.push_back("text: " + element.text);
    if (element.handler)
        lines.push_back("onPress: yes");
    int i = 0;
    for (const auto& line : lines) {
        auto label = ui::Label::create();
        label->setNumberOfLines(0);
        label->setFontSize(i == 0 ? 15 : 13);
        if (i == 0)
            label->setFontWeight(ui::FontWeight::bold);
        label->setTextColor(ui::Color::white());
        label->setText(line);
        label->setAccessibilityIdentifier(std::string(inspectorPanelIdentifier) + "_line_" +
                                          std::to_string(i++));
        m_panel->addSubview(label);
    }
    addSubview(m_panel);
    placePanel();
}

// Example: in a view 320 wide the panel is 304 wide with labels 288 wide, stacked 8 points from
// the top with 2 points between them. A panel taller than the space gets a top of 0 instead of a
// negative one.
void RootView::placePanel() {
    if (!m_panel)
        return;
    const ui::Size size = bounds().size;
    const double width = std::max(0.0, size.width - 16);
    double y = 8;
    for (const auto& label : m_panel->subviews()) {
        double height = label->sizeThatFits({width - 16, 0}).height;
        label->setFrame(ui::Rect(8, y, width - 16, height));
        y += height + 2;
    }
    const double height = y + 6;
    const double top = m_panelAtTop ? statusBarInset(*this) + 8 : size.height - height - 8;
    m_panel->setFrame(ui::Rect(8, std::max(0.0, top), width, height));
}

// Nothing happens when the state does not change; hiding the overlay also clears the selection.
void RootView::showInspector(bool shown) {
    if (shown == isInspectorShown())
        return;
    if (!shown) {
        m_inspector->removeFromSuperview();
        m_inspector = nullptr;
        select(std::nullopt);
        return;
    }
    m_inspector = ui::View::create(bounds());
    m_inspector->setAccessibilityIdentifier(std::string(inspectorIdentifier));
    m_inspector->setBackgroundColor(ui::Color{0.2, 0.4, 1, 0.2});
    // Touches go through to the element under them, and from there up to this view, which selects it.
    m_inspector->setUserInteractionEnabled(false);
    // The overlay follows the view's size as it resizes, and layoutSubviews also sets its frame.
    m_inspector->setAutoresizingMask(ui::AutoresizingMask::flexibleWidth |
                                     ui::AutoresizingMask::flexibleHeight);
    addSubview(m_inspector);
}

// Relayout comes first, so the panel is placed against the current bounds.
void RootView::layoutSubviews() {
    layoutNodes();
    if (m_inspector)
        m_inspector->setFrame(bounds());
    placePanel();
}

} // namespace js
