/*
 * Checks that values set on PageControl's shared appearance proxy reach a control made before they
 * were set, but only once the control is on screen. A value set on the control itself is kept over
 * the proxy's. The proxy is global state, so the test resets it at the end to keep its values out
 * of other tests.
 */
#include "platform/ui/PageControl.h"
#include "tests/platform/ui/UiTest.h"

using namespace ui;

namespace {

class PageControlAppearanceTest : public uitest::UiTest {};

} // namespace

TEST_F(PageControlAppearanceTest, TheProxyReachesControlsMadeBeforeItWasSetWhenTheyGoOnScreen) {
    auto early = PageControl::create({0, 600, 375, 37});
    auto own = PageControl::create({0, 560, 375, 37});
    own->setPageIndicatorTintColor(Color::red());
    PageControl::appearance().pageIndicatorTintColor = Color::gray();
    PageControl::appearance().currentPageIndicatorTintColor = Color::white();
    PageControl::appearance().backgroundColor = Color::clear();
    // Setting the proxy alone leaves existing controls alone; the tint is still empty.
    EXPECT_FALSE(early->pageIndicatorTintColor());

    auto screen = ViewController::create();
    screen->view()->addSubview(early);
    screen->view()->addSubview(own);
    showWindow(screen);
    EXPECT_EQ(early->pageIndicatorTintColor(), Color::gray());
    EXPECT_EQ(early->currentPageIndicatorTintColor(), Color::white());
    EXPECT_EQ(early->backgroundColor(), Color::clear());
    // A value set on the control itself wins.
    EXPECT_EQ(own->pageIndicatorTintColor(), Color::red());
    // Values the control did not set itself still come from the proxy.
    EXPECT_EQ(own->currentPageIndicatorTintColor(), Color::white());
    PageControl::appearance() = {};
}
