/*
 * Tests root views, the error screen, the element inspector overlay and presented view controller
 * lookup against the test bundles. Two helpers read the view tree: find returns the first view
 * with an accessibility identifier in depth-first order, and texts lists label texts in the same
 * order. Most checks pump the manual clock until the rendered content appears.
 */
#include "tests/platform/script/ScriptFixture.h"

#include "platform/script/PresentedViewController.h"
#include "platform/script/RootView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <functional>

namespace {
// A parent is checked before its subviews, and the first match wins; a null root yields null.
std::shared_ptr<ui::View> find(const std::shared_ptr<ui::View>& root, const std::string& identifier) {
    if (!root)
        return nullptr;
    if (root->accessibilityIdentifier() == identifier)
        return root;
    for (const auto& sub : root->subviews()) {
        if (auto found = find(sub, identifier))
            return found;
    }
    return nullptr;
}
std::vector<std::string> texts(const std::shared_ptr<ui::View>& root) {
    std::vector<std::string> out;
    // Held in a std::function so the lambda can call itself.
    std::function<void(const std::shared_ptr<ui::View>&)> walk = [&](const std::shared_ptr<ui::View>& v) {
        if (auto label = std::dynamic_pointer_cast<ui::Label>(v))
            out.push_back(label->text().value_or(""));
        for (const auto& sub : v->subviews())
            walk(sub);
    };
    if (root)
        walk(root);
    return out;
}
} // namespace

TEST_F(ScriptTest, RootViewShowsWhatTheApplicationRendersAndRunsItAgainAfterReload) {
    start(bundle("app.js"));
    // The props map is passed to the application, whose greeting is built from the name.
    auto root = js::RootView::create(bridge, "App", {{"name", "Orvi"}}, ui::Rect(0, 0, 320, 480));
    root->setAutoresizingMask(ui::AutoresizingMask::flexibleWidth | ui::AutoresizingMask::flexibleHeight);
    auto host = ui::View::create(ui::Rect(0, 0, 320, 480));
    host->addSubview(root);
    // Content arrives asynchronously after the bundle runs, hence the pumping.
    ASSERT_TRUE(pumpUntil([&] { return root->contentView() != nullptr; }));
    // The root tag is known only at run time, so the expected line is built from it.
    EXPECT_EQ(texts(root), (std::vector<std::string>{"Hello Orvi", "tag " + std::to_string(root->rootTag()),
                                                     "plain text"}));
    auto greeting = find(root, "greeting");
    ASSERT_TRUE(greeting);
    EXPECT_EQ(greeting->frame().width(), 320);

    // With the flexible mask the root follows its host from 320 to 200 points wide, and the
    // greeting follows the root.
    host->setFrame(ui::Rect(0, 0, 200, 400));
    root->layoutIfNeeded();
    EXPECT_EQ(root->frame().width(), 200);
    EXPECT_EQ(find(root, "greeting")->frame().width(), 200);

    // One second of manual time; the expected texts show the application then renders only the
    // clock line.
    advance(1);
    ASSERT_TRUE(pumpUntil([&] { return find(root, "clock") != nullptr; }));
    EXPECT_EQ(texts(root), (std::vector<std::string>{"seconds 1"}));

    // Reload runs the application again in the same root view, so runCount becomes 2.
    bridge->reload();
    ASSERT_TRUE(pumpUntil([&] { return root->runCount() == 2 && find(root, "greeting") != nullptr; }));
    EXPECT_EQ(texts(root)[0], "Hello Orvi");
}

TEST_F(ScriptTest, RootViewMadeAfterTheBundleRanStillRunsItsApplication) {
    start(bundle("app.js"));
    // The bundle has already finished here, yet creating the root view still starts the
    // application.
    ASSERT_TRUE(settled());
    pump();
    auto root = js::RootView::create(bridge, "App");
    ASSERT_TRUE(pumpUntil([&] { return root->contentView() != nullptr; }));
    // Without props the greeting falls back to "Hello world".
    EXPECT_EQ(texts(root)[0], "Hello world");
    // A further pump checks that the application ran exactly once, not again.
    pump();
    EXPECT_EQ(root->runCount(), 1);
}

TEST_F(ScriptTest, AnUnknownApplicationNameReachesTheErrorScreen) {
    start(bundle("app.js"));
    auto root = js::RootView::create(bridge, "Missing");
    ASSERT_TRUE(showsError());
    // An unknown application name shows the error screen with its name in the message.
    EXPECT_NE(bridge->errorScreen()->message().find("No application \"Missing\""), std::string::npos);
}

TEST_F(ScriptTest, TheElementInspectorOverlayFollowsTheDeveloperSettings) {
    start(bundle("app.js"));
    auto root = js::RootView::create(bridge, "App", nullptr, ui::Rect(0, 0, 100, 100));
    auto settings = bridge->devSettings();
    // Shake-to-show starts enabled, and each setting reads back what was set.
    EXPECT_TRUE(settings->isShakeToShowDevMenuEnabled());
    settings->setIsShakeToShowDevMenuEnabled(false);
    EXPECT_FALSE(settings->isShakeToShowDevMenuEnabled());
    settings->setIsDebuggingRemotely(true);
    EXPECT_TRUE(settings->isDebuggingRemotely());

    EXPECT_FALSE(find(root, js::RootView::inspectorIdentifier));
    settings->toggleElementInspector();
    EXPECT_TRUE(settings->isElementInspectorShown());
    EXPECT_TRUE(find(root, js::RootView::inspectorIdentifier));
    // Content rendered later stays below the overlay.
    ASSERT_TRUE(pumpUntil([&] { return root->contentView() != nullptr; }));
    // The overlay stays the last subview, above the content that arrived after it.
    EXPECT_EQ(root->subviews().back()->accessibilityIdentifier(), js::RootView::inspectorIdentifier);
    settings->toggleElementInspector();
    EXPECT_FALSE(find(root, js::RootView::inspectorIdentifier));
}

TEST_F(ScriptTest, TheErrorScreenIsAWindowAboveTheAppWithDismissAndReload) {
    auto appWindow = ui::Window::create();
    appWindow->setRootViewController(ui::ViewController::create());
    appWindow->makeKeyAndVisible();

    // Request 1 (first load) and request 2 (first reload) get throws.js; request 3 and any later
    // ones get hello.js.
    start(std::vector<fnd::Url>{bundle("throws.js"), bundle("throws.js"), bundle("hello.js")});
    ASSERT_TRUE(showsError());
    auto window = bridge->errorScreen()->window();
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->isHidden());
    // The error window sits at a higher window level than the app window.
    EXPECT_GT(window->windowLevel(), appWindow->windowLevel());
    auto message = std::dynamic_pointer_cast<ui::Label>(find(window, js::ErrorScreen::messageIdentifier));
    ASSERT_TRUE(message);
    EXPECT_NE(message->text()->find("boom at start"), std::string::npos);
    auto frame = std::dynamic_pointer_cast<ui::Label>(find(window, js::ErrorScreen::frameIdentifier));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->text()->rfind("explode @ ", 0), 0u);
    // While the error shows, the top-most presented controller is the error window's root.
    EXPECT_EQ(js::presentedViewController(), window->rootViewController());

    auto dismiss =
        std::dynamic_pointer_cast<ui::Button>(find(window, js::ErrorScreen::dismissButtonIdentifier));
    ASSERT_TRUE(dismiss);
    // Dismiss hides the window and returns key status and the presented controller to the app
    // window.
    dismiss->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_FALSE(bridge->errorScreen()->isShowing());
    EXPECT_TRUE(window->isHidden());
    EXPECT_TRUE(appWindow->isKeyWindow());
    EXPECT_EQ(js::presentedViewController(), appWindow->rootViewController());

    // This is the second request, so throws.js again and the error returns.
    bridge->reload();
    ASSERT_TRUE(showsError());
    auto reload = std::dynamic_pointer_cast<ui::Button>(
        find(bridge->errorScreen()->window(), js::ErrorScreen::reloadButtonIdentifier));
    ASSERT_TRUE(reload);
    // The reload button causes the third request, which loads hello.js, so the bridge settles and
    // the error screen hides.
    reload->sendActions(ui::ControlEvent::touchUpInside);
    ASSERT_TRUE(settled());
    EXPECT_EQ(delegate->asked, 3);
    EXPECT_FALSE(bridge->errorScreen()->isShowing());
}

TEST_F(ScriptTest, TheTopMostPresentedScreenFollowsPresentations) {
    EXPECT_EQ(js::presentedViewController(), nullptr);
    auto window = ui::Window::create();
    auto root = ui::ViewController::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    EXPECT_EQ(js::presentedViewController(), root);
    auto modal = ui::ViewController::create();
    root->present(modal, false);
    // The presentation takes effect only after the run loop turns.
    pump();
    EXPECT_EQ(js::presentedViewController(), modal);
}
