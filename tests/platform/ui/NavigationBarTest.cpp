/*
 * Checks that a navigation bar shows items a controller sets in viewWillAppear, both when first
 * shown and after a pushed screen is popped. ItemsOnAppearance counts its appearances and puts the
 * count in its title, so the dump shows which appearance the bar reflects. Its right item counts
 * the taps it receives.
 */
#include "platform/ui/Image.h"
#include "platform/ui/Input.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenDump.h"
#include "tests/platform/ui/UiTest.h"

using namespace ui;

namespace {

class NavigationBarTest : public uitest::UiTest {};

// Sets its bar items each time it is about to appear, as screens do.
class ItemsOnAppearance : public ViewController {
public:
    static std::shared_ptr<ItemsOnAppearance> create() {
        return std::shared_ptr<ItemsOnAppearance>(new ItemsOnAppearance);
    }
    // A new right item is built on every appearance, so the bar has to show the latest one.
    void viewWillAppear(bool) override {
        ++appearances;
        navigationItem()->setTitle("Shown " + std::to_string(appearances));
        navigationItem()->setRightBarButtonItem(
            BarButtonItem::create(Image::create("Help Icon", {24, 24}), BarButtonItemStyle::plain,
                                  [this](const std::shared_ptr<BarButtonItem>&) { ++taps; }));
    }
    int appearances = 0;
    int taps = 0;

private:
    // The private constructor makes create, which returns a shared_ptr, the only way to build one.
    ItemsOnAppearance() = default;
};

} // namespace

TEST_F(NavigationBarTest, ItemsSetAsTheScreenAppearsShowAtOnceAndAfterEachReturn) {
    auto root = ItemsOnAppearance::create();
    auto nav = NavigationController::create(root);
    showWindow(nav);
    ASSERT_EQ(root->appearances, 1);
    EXPECT_NE(ScreenDump::dump().find("\"Shown 1\""), std::string::npos) << ScreenDump::dump();
    // The same right item is reached twice, once by the bar-button helper and once by its image's
    // label, so taps ends at 2.
    EXPECT_TRUE(Input::tapRightBarButton());
    EXPECT_TRUE(Input::tap("Help Icon"));
    EXPECT_EQ(root->taps, 2);

    // A screen above: its own (empty) item shows; the covered screen's changes do not.
    auto above = ViewController::create();
    nav->pushViewController(above, true);
    advance(1);
    // The covered screen's title is changed while another screen is on top, and the dump must not
    // show it.
    root->navigationItem()->setTitle(std::string("Covered"));
    EXPECT_EQ(ScreenDump::dump().find("\"Covered\""), std::string::npos);
    EXPECT_FALSE(Input::tapRightBarButton());

    nav->popViewController(true);
    advance(1);
    // Popping makes the root appear a second time, so its title reads Shown 2 and a fresh item
    // replaces the one tapped earlier.
    ASSERT_EQ(root->appearances, 2);
    EXPECT_NE(ScreenDump::dump().find("\"Shown 2\""), std::string::npos) << ScreenDump::dump();
    EXPECT_TRUE(Input::tapRightBarButton());
    EXPECT_EQ(root->taps, 3);
}
