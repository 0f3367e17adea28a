/*
 * Tests View on the UiTest fixture: how subviews are ordered and moved between parents, how window
 * moves reach nested views, custom layers and an overridden bounds setter, which views hit testing
 * picks, point conversion and autoresizing, and how layout requests are merged. Probe is a View
 * subclass that counts the calls it receives, so a test can check how often and in what order View
 * calls its overridable methods.
 */
#include "UiTest.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ShapeLayer.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

// The fixture comes from UiTest, which supplies the showWindow and pump used below.
class ViewTest : public uitest::UiTest {};

// A view that records window moves and overrides the bounds setter, as overlay views do.
class Probe : public View {
public:
    // The constructor is private, so a Probe can only be made here, always owned by a shared_ptr
    // like the other views the tests pass to addSubview.
    static std::shared_ptr<Probe> create(Rect frame) { return std::shared_ptr<Probe>(new Probe(frame)); }
    // Records "in" when the new window is non-null and "out" when it is null, so a test can
    // compare the whole sequence of moves.
    void willMoveToWindow(const std::shared_ptr<Window>& w) override { moves.push_back(w ? "in" : "out"); }
    // Calls the base setter first so the frame still changes, then counts every call, including
    // one that repeats the current bounds.
    void setBounds(const Rect& b) override {
        View::setBounds(b);
        ++boundsSets;
    }
    void layoutSubviews() override { ++layouts; }
    std::vector<std::string> moves;
    int boundsSets = 0;
    int layouts = 0;

private:
    // Hands View a ShapeLayer, which LayerClassAndBoundsOverride finds again through layer().
    explicit Probe(Rect frame) : View(frame, ShapeLayer::create()) {}
};

} // namespace

TEST_F(ViewTest, SubviewOrder) {
    auto parent = View::create({0, 0, 100, 100});
    auto a = View::create(), b = View::create(), c = View::create();
    parent->addSubview(a);
    parent->addSubview(b);
    // Subviews are listed back to front, so inserting c below a puts it just before a: {c, a, b}.
    parent->insertSubview(c, a); // below a
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>>{c, a, b}));
    parent->bringSubviewToFront(c);
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>>{a, b, c}));
    b->removeFromSuperview();
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>>{a, c}));
    EXPECT_EQ(b->superview(), nullptr);
    // Moving a view to another parent takes it out of the first.
    auto other = View::create();
    other->addSubview(a);
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>>{c}));
    // A view cannot become its own ancestor.
    a->addSubview(other);
    EXPECT_EQ(other->superview(), nullptr);
}

TEST_F(ViewTest, WindowMovesReachEveryDescendant) {
    auto root = ViewController::create();
    auto w = showWindow(root);
    auto container = View::create({0, 0, 10, 10});
    auto probe = Probe::create({0, 0, 5, 5});
    container->addSubview(probe);
    root->view()->addSubview(container);
    EXPECT_EQ(probe->window(), w);
    container->removeFromSuperview();
    // There is exactly one "in": adding the probe to a container that had no window sent no move.
    EXPECT_EQ(probe->moves, (std::vector<std::string>{"in", "out"}));
    EXPECT_EQ(probe->window(), nullptr);
}

TEST_F(ViewTest, LayerClassAndBoundsOverride) {
    auto probe = Probe::create({0, 0, 320, 568});
    EXPECT_NE(std::dynamic_pointer_cast<ShapeLayer>(probe->layer()), nullptr);
    probe->setBounds({0, 0, 480, 320});
    // The same bounds set a second time still reach the override, so the count becomes 2.
    probe->setBounds({0, 0, 480, 320});
    EXPECT_EQ(probe->boundsSets, 2);
    EXPECT_EQ(probe->frame().size, (Size{480, 320}));
}

TEST_F(ViewTest, HitTestingSkipsHiddenDisabledAndTransparentViews) {
    auto root = View::create({0, 0, 100, 100});
    auto back = Button::create({0, 0, 100, 100});
    auto front = Button::create({0, 0, 100, 100});
    root->addSubview(back);
    root->addSubview(front);
    // front was added last and so lies on top.
    EXPECT_EQ(root->hitTest({50, 50}, nullptr), front);
    front->setHidden(true);
    EXPECT_EQ(root->hitTest({50, 50}, nullptr), back);
    front->setHidden(false);
    // A view with alpha 0 counts as transparent and is skipped, like a hidden one.
    front->setAlpha(0);
    EXPECT_EQ(root->hitTest({50, 50}, nullptr), back);
    front->setAlpha(1);
    front->setEnabled(false);
    EXPECT_EQ(root->hitTest({50, 50}, nullptr), back);
    back->setUserInteractionEnabled(false);
    // Neither button takes the touch, so root, which contains the point, answers; a point outside
    // root's bounds gives nullptr.
    EXPECT_EQ(root->hitTest({50, 50}, nullptr), root);
    EXPECT_EQ(root->hitTest({150, 50}, nullptr), nullptr);
    // Labels take no touches: the button under them does.
    back->setUserInteractionEnabled(true);
    auto label = Label::create({0, 0, 100, 100});
    back->addSubview(label);
    // The label lies on top of back but takes no touches, so back still answers.
    EXPECT_EQ(root->hitTest({50, 50}, nullptr), back);
}

TEST_F(ViewTest, CoordinatesAndAutoresizing) {
    auto root = View::create({0, 0, 375, 667});
    auto box = View::create({10, 20, 100, 100});
    auto inner = View::create({5, 5, 10, 10});
    root->addSubview(box);
    box->addSubview(inner);
    // inner's origin (5,5) is inside box at (10,20), so (1,1) becomes (6,6) in box and (16,26) in
    // root.
    EXPECT_EQ(inner->convert(Point{1, 1}, root.get()), (Point{16, 26}));
    EXPECT_EQ(root->convert(Point{16, 26}, inner.get()), (Point{1, 1}));
    auto fill = View::create({0, 0, 375, 667});
    fill->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight);
    root->addSubview(fill);
    // fill grows with root, from 375x667 to 667x375, while box has no mask and keeps its frame.
    root->setFrame({0, 0, 667, 375});
    EXPECT_EQ(fill->frame(), Rect(0, 0, 667, 375));
    EXPECT_EQ(box->frame(), Rect(10, 20, 100, 100));
}

TEST_F(ViewTest, LayoutRunsOncePerTurnAndOnDemand) {
    auto root = ViewController::create();
    showWindow(root);
    auto probe = Probe::create({0, 0, 10, 10});
    root->view()->addSubview(probe);
    // pump runs the layout pass that adding the probe requested.
    pump();
    int after = probe->layouts;
    EXPECT_GE(after, 1);
    probe->setNeedsLayout();
    // Two requests in a row are merged, so the next layoutIfNeeded runs layoutSubviews once and a
    // second call finds nothing pending.
    probe->setNeedsLayout();
    probe->layoutIfNeeded();
    EXPECT_EQ(probe->layouts, after + 1);
    probe->layoutIfNeeded();
    EXPECT_EQ(probe->layouts, after + 1);
}
