/*
 * Checks the error screen's layout for a long error in both portrait and landscape. The body
 * scroll view must sit above the dismiss button and span the screen's width. Every label must be
 * tall enough for its wrapped text and start below the one before it, with the message label first
 * and each stack frame after it. The body must scroll far enough to show the last frame. Views are
 * found by accessibility identifier through a recursive walk, and teardown turns the device back
 * to portrait.
 */
#include "tests/platform/script/ScriptFixture.h"

#include "platform/script/ErrorScreen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Input.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/Window.h"

#include <functional>

namespace {

// Collects the matching views under root, root included, parents before children and siblings in
// subview order, so frame labels come out in stack order.
std::vector<std::shared_ptr<ui::View>> all(const std::shared_ptr<ui::View>& root,
                                           const std::string& identifier) {
    std::vector<std::shared_ptr<ui::View>> found;
    // A std::function is needed so the lambda can call itself for each subview.
    std::function<void(const std::shared_ptr<ui::View>&)> walk = [&](const std::shared_ptr<ui::View>& v) {
        if (v->accessibilityIdentifier() == identifier)
            found.push_back(v);
        for (const auto& sub : v->subviews())
            walk(sub);
    };
    walk(root);
    return found;
}

class ErrorScreenTest : public ScriptTest {
protected:
    // Rotating back and advancing the clock before the base teardown means a landscape pass never
    // leaks into the next test.
    void TearDown() override {
        ui::Input::rotate(ui::DeviceOrientation::portrait);
        advance(0.5);
        ScriptTest::TearDown();
    }
};

} // namespace

TEST_F(ErrorScreenTest, TheWholeMessageWrapsAndTheStackScrollsWithEachFramesFullText) {
    start(bundle("long_throw.js"));
    ASSERT_TRUE(showsError());
    for (auto orientation : {ui::DeviceOrientation::portrait, ui::DeviceOrientation::landscapeLeft}) {
        SCOPED_TRACE(int(orientation));
        ui::Input::rotate(orientation);
        // Half a second on the test clock lets the rotation take effect before the layout is read.
        advance(0.5);
        auto window = bridge->errorScreen()->window();
        ASSERT_TRUE(window);
        window->layoutIfNeeded();
        const ui::Rect screen = ui::Screen::main()->bounds();
        auto body =
            std::dynamic_pointer_cast<ui::ScrollView>(all(window, js::ErrorScreen::bodyIdentifier).at(0));
        ASSERT_TRUE(body);
        auto dismiss = all(window, js::ErrorScreen::dismissButtonIdentifier).at(0);
        // The body's bounds are converted into window coordinates so they can be compared with the
        // button's frame.
        const ui::Rect bodyFrame = body->convert(body->bounds(), window.get());
        EXPECT_LE(bodyFrame.maxY(), dismiss->convert(dismiss->bounds(), window.get()).minY());
        EXPECT_GE(bodyFrame.minY(), 0);
        EXPECT_EQ(bodyFrame.width(), screen.width());

        // Every text is whole: its label is as tall as its text wrapped at the label's width, lies
        // within the screen's width, and the next one begins below it.
        auto labels = all(window, js::ErrorScreen::messageIdentifier);
        ASSERT_EQ(labels.size(), 1u);
        auto frames = all(window, js::ErrorScreen::frameIdentifier);
        ASSERT_GE(frames.size(), 25u);
        // The message goes first, so that one pass checks the message and then every frame in
        // order.
        labels.insert(labels.end(), frames.begin(), frames.end());
        double previousBottom = 0;
        for (const auto& v : labels) {
            auto label = std::dynamic_pointer_cast<ui::Label>(v);
            ASSERT_TRUE(label && label->text());
            const ui::Rect f = label->frame();
            // A height of 0 asks for the unbounded height of the text wrapped at the label's
            // width.
            const auto wrapped = ui::TextMeasure::size(*label->text(), label->font(), {f.width(), 0});
            EXPECT_GE(f.height(), wrapped.height) << *label->text();
            // This also rules out an empty text that would pass the height check with a height of
            // zero.
            EXPECT_GE(wrapped.height, ui::TextMeasure::lineHeight(label->font()));
            EXPECT_GE(f.minX(), 0);
            EXPECT_LE(f.maxX(), screen.width());
            EXPECT_GE(f.minY(), previousBottom);
            previousBottom = f.maxY();
        }
        auto message = std::dynamic_pointer_cast<ui::Label>(labels.front())->text().value_or("");
        EXPECT_NE(message.find("AppRegistry.registerComponent."), std::string::npos) << message;
        // Each frame names its function, file, line and column.
        auto top = std::dynamic_pointer_cast<ui::Label>(frames.front())->text().value_or("");
        // An rfind at position 0 that returns 0 means the text starts with that prefix.
        EXPECT_EQ(top.rfind("check @ ", 0), 0u) << top;
        EXPECT_NE(top.find("long_throw.js:4:"), std::string::npos) << top;

        // The stack is taller than the body and scrolls to its last frame.
        EXPECT_GE(body->contentSize().height, previousBottom);
        ASSERT_GT(body->contentSize().height, body->bounds().height());
        // The largest offset is the content height minus the bounds height; for example, 1200 of
        // content in a 500-tall body scrolls to 700.
        body->setContentOffset({0, body->contentSize().height - body->bounds().height()});
        const ui::Rect last = frames.back()->convert(frames.back()->bounds(), window.get());
        EXPECT_GE(last.minY(), bodyFrame.minY());
        // Half a point of slack allows for rounding in the conversion.
        EXPECT_LE(last.maxY(), bodyFrame.maxY() + 0.5);
        // The offset is reset so the next orientation starts at the top.
        body->setContentOffset({0, 0});
    }
}
