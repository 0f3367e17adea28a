/*
 * Checks the text ScreenDump produces for the shown windows and the views inside them. Also checks
 * that a controller hears about the layout passes that follow a change to its window's frame.
 * LayoutCounter records its view's size at each viewDidLayoutSubviews, so the last entry gives the
 * size of the latest pass.
 */
#include "UiTest.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenDump.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

class ScreenDumpTest : public uitest::UiTest {};

class LayoutCounter : public ViewController {
public:
    static std::shared_ptr<LayoutCounter> create() {
        return std::shared_ptr<LayoutCounter>(new LayoutCounter);
    }
    // Appends the view's size at each layout pass.
    void viewDidLayoutSubviews() override { sizes.push_back(view()->frame().size); }
    std::vector<Size> sizes;
};

} // namespace

TEST_F(ScreenDumpTest, ShowsVisibleWindowsTopMostLastWithFlagsAndShownOpacity) {
    auto back = ViewController::create();
    auto label = Label::create({10, 10, 100, 20});
    label->setText(std::string("Say \"hi\""));
    label->setAccessibilityIdentifier(std::string("greeting"));
    back->view()->addSubview(label);
    auto hidden = View::create({0, 40, 10, 10});
    hidden->setHidden(true);
    hidden->addSubview(Label::create({0, 0, 5, 5})); // not listed: its parent is hidden
    back->view()->addSubview(hidden);
    showWindow(back);

    auto front = ViewController::create();
    auto button = Button::create({0, 0, 50, 50});
    button->setTitle(std::string("Go"), ControlState::normal);
    front->view()->addSubview(button);
    auto w = showWindow(front);
    // A linear one-second fade to 0, advanced half way, leaves the shown opacity at 0.5, which the
    // dump prints.
    View::animate(1.0, 0, {AnimationCurve::linear}, [&] { button->setAlpha(0); });
    advance(0.5);

    // Never shown, so it is absent from the dump.
    auto offscreen = Window::create();
    offscreen->setRootViewController(ViewController::create()); // never shown

    // The back window comes first and the front one last, marked key. The hidden view is listed
    // with its flag but without its child. The quotes in the label's text are escaped.
    EXPECT_EQ(ScreenDump::dump(), "Window (0, 0, 375, 667)\n"
                                  "  View (0, 0, 375, 667)\n"
                                  "    Label #greeting \"Say \\\"hi\\\"\" (10, 10, 100, 20)\n"
                                  "    View (0, 40, 10, 10) hidden\n"
                                  "Window (0, 0, 375, 667) key\n"
                                  "  View (0, 0, 375, 667)\n"
                                  "    Button \"Go\" (0, 0, 50, 50) opacity=0.5\n");
}

TEST_F(ScreenDumpTest, ControllersHearAboutLayoutPasses) {
    auto vc = LayoutCounter::create();
    auto w = showWindow(vc);
    ASSERT_FALSE(vc->sizes.empty());
    EXPECT_EQ(vc->sizes.back(), (Size{375, 667}));
    // Turning the window to landscape swaps width and height. pump runs the pending layout, so the
    // last recorded size is 667 by 375.
    w->setFrame({0, 0, 667, 375});
    pump();
    EXPECT_EQ(vc->sizes.back(), (Size{667, 375}));
}
