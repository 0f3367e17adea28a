/*
 * Exercises single controls placed in a window the fixture shows, so Input's taps and presses can
 * reach them. It covers button titles per state and touch tracking, switch toggling, stack layout,
 * image lookup in a bundle, page-control appearance defaults and navigation bar settings. SetUp
 * runs the base SetUp first, then shows a fresh root controller that the tests add their controls
 * to.
 */
#include "UiTest.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Input.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StackView.h"
#include "platform/ui/Switch.h"

#include <gtest/gtest.h>

using namespace ui;

class ControlsTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        root = ViewController::create();
        showWindow(root);
    }
    std::shared_ptr<ViewController> root;
};

TEST_F(ControlsTest, ButtonTitlesFollowTheState) {
    auto b = Button::create({0, 0, 100, 44});
    // A state with no title of its own falls back to the normal title; setting normal again
    // replaces it.
    b->setTitle(std::string("Next"), ControlState::normal);
    EXPECT_EQ(b->title(ControlState::highlighted), "Next"); // falls back to normal
    b->setTitle(std::string("Got it!"), ControlState::normal);
    EXPECT_EQ(b->currentTitle(), "Got it!");
    b->setTitle(std::string("Wait"), ControlState::disabled);
    // Once disabled, the disabled title wins and the title label shows it.
    b->setEnabled(false);
    EXPECT_EQ(b->currentTitle(), "Wait");
    EXPECT_EQ(b->titleLabel()->text(), "Wait");
    // Half the 44-point height gives a 22-point radius, rounding the ends.
    b->layer()->setCornerRadius(b->frame().height() / 2);
    EXPECT_EQ(b->layer()->cornerRadius(), 22);
}

TEST_F(ControlsTest, TouchUpInsideOnlyWhenTheFingerLiftsInside) {
    auto b = Button::create({0, 100, 100, 44});
    b->setTitle(std::string("Go"), ControlState::normal);
    root->view()->addSubview(b);
    std::vector<std::string> events;
    b->addTarget([&](const std::shared_ptr<Control>&) { events.push_back("down"); }, ControlEvent::touchDown);
    b->addTarget([&](const std::shared_ptr<Control>&) { events.push_back("up inside"); },
                 ControlEvent::touchUpInside);
    b->addTarget([&](const std::shared_ptr<Control>&) { events.push_back("up outside"); },
                 ControlEvent::touchUpOutside);
    // (50, 120) lies inside the frame (0, 100, 100, 44), so the button highlights; (50, 300) lies
    // outside it, so the highlight clears.
    Input::press({50, 120});
    EXPECT_TRUE(b->isHighlighted());
    Input::moveTo({50, 300});
    EXPECT_FALSE(b->isHighlighted());
    // Lifting outside sends touchUpOutside. The following tap, found by the title "Go", sends
    // touchDown then touchUpInside.
    Input::lift();
    EXPECT_TRUE(Input::tap("Go"));
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up outside", "down", "up inside"}));
    b->setHidden(true);
    // A hidden button cannot be tapped, so the lookup reports false.
    EXPECT_FALSE(Input::tap("Go"));
}

TEST_F(ControlsTest, SwitchFlipsOnTapAndSendsValueChanged) {
    auto s = Switch::create({0, 100, 51, 31});
    s->setAccessibilityIdentifier(std::string("dev"));
    root->view()->addSubview(s);
    int changes = 0;
    s->addTarget([&](const std::shared_ptr<Control>&) { ++changes; }, ControlEvent::valueChanged);
    // Found by accessibility identifier; each tap flips the switch and sends valueChanged once.
    Input::tap("dev");
    EXPECT_TRUE(s->isOn());
    Input::tap("dev");
    EXPECT_FALSE(s->isOn());
    EXPECT_EQ(changes, 2);
    s->setOn(true);
    EXPECT_EQ(changes, 2); // set in code: no action
}

TEST_F(ControlsTest, StackViewArrangesShownViewsWithSpacing) {
    auto stack = StackView::create({0, 0, 200, 300});
    stack->setAxis(LayoutAxis::vertical);
    stack->setSpacing(10);
    auto a = View::create({0, 0, 50, 40}), b = View::create({0, 0, 50, 60}), c = View::create({0, 0, 50, 20});
    stack->addArrangedSubview(a);
    stack->addArrangedSubview(b);
    stack->addArrangedSubview(c);
    // Hidden arranged views take no space. a fills 0 to 40, then 10 of spacing puts c at 50, and
    // each view is stretched to the stack's 200 width.
    b->setHidden(true);
    stack->layoutIfNeeded();
    EXPECT_EQ(a->frame(), Rect(0, 0, 200, 40));
    EXPECT_EQ(c->frame(), Rect(0, 50, 200, 20));
}

TEST_F(ControlsTest, ImagesAreFoundByNameInThePackage) {
    auto bundle = fnd::Bundle::create(ORVI_UI_FIXTURES);
    // Looked up by name in the fixture bundle; unknown names and a name reaching outside with
    // "../" both give null.
    auto icon = Image::named("Help Icon", *bundle);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size(), (Size{24, 20}));
    // withRenderingMode gives a separate image; the original keeps automatic.
    auto original = icon->withRenderingMode(ImageRenderingMode::alwaysOriginal);
    EXPECT_EQ(original->renderingMode(), ImageRenderingMode::alwaysOriginal);
    EXPECT_EQ(icon->renderingMode(), ImageRenderingMode::automatic);
    EXPECT_FALSE(Image::named("No Such Image", *bundle));
    EXPECT_FALSE(Image::named("../Main", *bundle));
    EXPECT_TRUE(Image::create()->isEmpty());
    EXPECT_EQ(ImageView::create(icon)->intrinsicContentSize(), (Size{24, 20}));
}

TEST_F(ControlsTest, PageControlsTakeTheAppearanceProxyAtCreation) {
    // Appearance values are copied only when a control is created, so the earlier control has no
    // tint.
    auto before = PageControl::create();
    PageControl::appearance().pageIndicatorTintColor = Color::gray();
    PageControl::appearance().currentPageIndicatorTintColor = Color::white();
    PageControl::appearance().backgroundColor = Color::clear();
    auto after = PageControl::create();
    EXPECT_FALSE(before->pageIndicatorTintColor());
    EXPECT_EQ(after->pageIndicatorTintColor(), Color::gray());
    EXPECT_EQ(after->currentPageIndicatorTintColor(), Color::white());
    EXPECT_EQ(after->backgroundColor(), Color::clear());
}

TEST_F(ControlsTest, NavigationBarBackgroundAndLargeTitles) {
    auto nav = NavigationController::create(ViewController::create());
    auto bar = nav->navigationBar();
    EXPECT_FALSE(bar->backgroundImage(BarMetrics::defaultMetrics));
    auto empty = Image::create();
    // Even an empty image is stored, and only under the metrics it was set for.
    bar->setBackgroundImage(empty, BarMetrics::defaultMetrics);
    EXPECT_EQ(bar->backgroundImage(BarMetrics::defaultMetrics), empty);
    EXPECT_FALSE(bar->backgroundImage(BarMetrics::compact));
    // The bar height switches between the two class constants as large titles are turned on and
    // off.
    bar->setPrefersLargeTitles(true);
    EXPECT_EQ(bar->frame().height(), NavigationBar::largeTitleHeight);
    bar->setPrefersLargeTitles(false);
    EXPECT_EQ(bar->frame().height(), NavigationBar::height);
}
