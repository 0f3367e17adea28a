/*
 * UI tests for alerts and action sheets under the manual clock. Alerts are presented on a shown
 * window and inspected via ScreenDump and Input. They cover action identifiers, blocked taps,
 * handlers that run only after the alert has gone, associated objects, and scrolling of sheets too
 * tall for the screen.
 */
#include "UiTest.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Input.h"
#include "platform/ui/ScreenDump.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ui;

class AlertTest : public uitest::UiTest {};

// Only the address of this variable serves as the association key; its value is never read.
static const char identifierKey = 0;

TEST_F(AlertTest, ActionViewsCarryIdentifiersOncePresented) {
    auto root = ViewController::create();
    showWindow(root);
    auto sheet =
        AlertController::create(std::string("App menu"), std::string(""), AlertControllerStyle::actionSheet);
    auto refresh = AlertAction::create(std::string("Refresh"), AlertActionStyle::defaultStyle);
    auto cancel = AlertAction::create(std::string("Cancel"), AlertActionStyle::cancel);
    refresh->setAssociatedObject(&identifierKey, Value(std::string("reload_button")),
                                 AssociationPolicy::retain);
    sheet->addAction(refresh);
    sheet->addAction(cancel);
    // An action has no view until the sheet is presented.
    EXPECT_TRUE(refresh->valueForKey("__representer").isNull());
    bool presented = false;
    // The completion runs once the animated presentation ends, which advance(0.5) lets happen.
    root->present(sheet, true, [&] {
        presented = true;
        // Copy each action's identifier onto the view that shows it.
        for (const auto& a : sheet->actions()) {
            auto view = a->valueForKey("__representer").as<View>();
            ASSERT_TRUE(view);
            auto id = a->associatedObject(&identifierKey);
            // A value that is not a string clears the view's identifier.
            view->setAccessibilityIdentifier(id.json.is_string() ? std::optional(id.json.get<std::string>())
                                                                 : std::nullopt);
        }
    });
    advance(0.5);
    ASSERT_TRUE(presented);
    EXPECT_EQ(Input::find("reload_button"), refresh->representer());
    // Only Refresh carries an identifier; Cancel is marked by its style.
    EXPECT_EQ(ScreenDump::dump(), "Window (0, 0, 375, 667) key\n"
                                  "  View (0, 0, 375, 667)\n"
                                  "  Alert \"App menu\" style=actionSheet\n"
                                  "    Action \"Refresh\" #reload_button\n"
                                  "    Action \"Cancel\" cancel\n");
}

TEST_F(AlertTest, TapClosesTheAlertThenRunsTheHandler) {
    auto root = ViewController::create();
    showWindow(root);
    auto behind = Button::create({0, 0, 375, 667});
    behind->setAccessibilityIdentifier(std::string("behind"));
    root->view()->addSubview(behind);
    EXPECT_TRUE(Input::find("behind"));
    auto alert = AlertController::create(std::string("Error"), std::string("Something broke"),
                                         AlertControllerStyle::alert);
    std::vector<std::string> events;
    alert->addAction(AlertAction::create(
        std::string("Close App"), AlertActionStyle::defaultStyle, [&](const std::shared_ptr<AlertAction>& a) {
            events.push_back("handler " + *a->title() +
                             " presented=" + (root->presentedViewController() ? "yes" : "no"));
        }));
    auto disabled =
        AlertAction::create(std::string("Later"), AlertActionStyle::destructive,
                            [&](const std::shared_ptr<AlertAction>&) { events.push_back("later"); });
    disabled->setEnabled(false);
    alert->addAction(disabled);
    root->present(alert, false);
    EXPECT_NE(ScreenDump::dump().find("Alert \"Error\" message=\"Something broke\" style=alert\n"
                                      "    Action \"Close App\"\n"
                                      "    Action \"Later\" destructive disabled\n"),
              std::string::npos);
    // What lies under the alert cannot be reached.
    EXPECT_FALSE(Input::tap("behind"));
    // A disabled action takes the tap and does nothing.
    EXPECT_TRUE(Input::tapAlertAction("Later"));
    // Letting time pass proves the disabled action queued nothing.
    advance(1);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(root->presentedViewController(), alert);
    EXPECT_TRUE(Input::tapAlertAction("Close App"));
    EXPECT_TRUE(events.empty()); // the alert fades out first
    advance(1);
    // The handler runs after the dismissal, so it sees no presented controller.
    EXPECT_EQ(events, (std::vector<std::string>{"handler Close App presented=no"}));
    EXPECT_EQ(ScreenDump::dump().find("Alert"), std::string::npos);
    // Once the alert is gone, no action can be tapped.
    EXPECT_FALSE(Input::tapAlertAction("Close App"));
}

TEST_F(AlertTest, AssociatedObjectsByKeyIdentity) {
    auto action = AlertAction::create(std::string("x"), AlertActionStyle::defaultStyle);
    static const char other = 0;
    action->setAssociatedObject(&identifierKey, Value(std::string("a")), AssociationPolicy::retain);
    // A second value under the same key replaces the first.
    action->setAssociatedObject(&identifierKey, Value(std::string("b")), AssociationPolicy::retain);
    EXPECT_EQ(action->associatedObject(&identifierKey).json, "b");
    EXPECT_TRUE(action->associatedObject(&other).isNull());
    // An assigned (not retained) object goes away with its last owner.
    auto view = View::create();
    // With assign the association does not keep the view alive, so it reads as null after
    // view.reset().
    action->setAssociatedObject(&other, Value(view), AssociationPolicy::assign);
    EXPECT_EQ(action->associatedObject(&other).as<View>(), view);
    view.reset();
    EXPECT_TRUE(action->associatedObject(&other).isNull());
}

// Every visible part of the sheet lies inside the screen, and each action view inside the sheet's list.
static void expectSheetOnScreen(const AlertController& alert) {
    // The alert's own view bounds stand for the screen, e.g. 375 × 667 in portrait.
    Rect screen = alert.viewIfLoaded()->bounds();
    for (const auto& a : alert.actions()) {
        auto v = a->representer();
        ASSERT_TRUE(v);
        // Both rectangles go into the same common space that nullptr selects, so they can be
        // compared directly.
        Rect onScreen = v->convert(v->bounds(), nullptr);
        Rect visible = v->superview()->convert(v->superview()->bounds(), nullptr);
        // Only what the list shows counts; what it scrolls away is clipped.
        double top = std::max(onScreen.minY(), visible.minY()),
               bottom = std::min(onScreen.maxY(), visible.maxY());
        // A row scrolled wholly out of sight gives bottom ≤ top and is skipped.
        if (bottom > top) {
            EXPECT_GE(top, screen.minY()) << a->title().value_or("");
            EXPECT_LE(bottom, screen.maxY()) << a->title().value_or("");
        }
    }
    // The list's superview is the sheet body, which must lie wholly on screen.
    Rect sheet = alert.actionList()->superview()->frame();
    EXPECT_GE(sheet.minY(), screen.minY());
    EXPECT_LE(sheet.maxY(), screen.maxY());
    EXPECT_GE(sheet.minX(), screen.minX());
    EXPECT_LE(sheet.maxX(), screen.maxX());
}

TEST_F(AlertTest, ASheetTallerThanTheScreenFitsItAndScrollsItsActionsInEitherOrientation) {
    auto root = ViewController::create();
    showWindow(root);
    auto sheet =
        AlertController::create(std::string("App menu"), std::string(""), AlertControllerStyle::actionSheet);
    std::vector<std::string> tapped;
    // Twelve items plus a Cancel action.
    for (int i = 0; i < 12; ++i) {
        auto title = "Item " + std::to_string(i);
        sheet->addAction(AlertAction::create(
            title, AlertActionStyle::defaultStyle,
            [&tapped, title](const std::shared_ptr<AlertAction>&) { tapped.push_back(title); }));
    }
    sheet->addAction(AlertAction::create(std::string("Cancel"), AlertActionStyle::cancel));
    root->present(sheet, false);
    pump();
    auto list = sheet->actionList();
    // Twelve actions of 57 points do not fit 667: the list scrolls, the cancel action stays apart.
    EXPECT_TRUE(list->isScrollEnabled());
    EXPECT_LT(list->frame().height(), list->contentSize().height);
    // The Cancel action is shown outside the scrolling list.
    EXPECT_NE(sheet->actions().back()->representer()->superview(), list);
    expectSheetOnScreen(*sheet);
    // The list ends in the middle of a row, so that it is seen to go on.
    auto cutThroughARow = [&] { return std::fmod(list->frame().height(), 57.0); };
    // For example, a list 370.5 points tall shows six rows and half of a seventh: 370.5 mod 57 =
    // 28.5.
    EXPECT_EQ(cutThroughARow(), 57.0 / 2);

    Input::rotate(DeviceOrientation::landscapeLeft);
    advance(0.5);
    // Landscape swaps the bounds to 667 × 375.
    EXPECT_EQ(sheet->viewIfLoaded()->bounds().size, (Size{667, 375}));
    expectSheetOnScreen(*sheet);
    EXPECT_EQ(cutThroughARow(), 57.0 / 2);
    // The last item is out of sight; a tap on it scrolls it into view first, as a finger would.
    EXPECT_TRUE(Input::tapAlertAction("Item 11"));
    // The scroll happens at once; the handler waits for the dismissal below.
    EXPECT_GT(list->contentOffset().y, 0);
    advance(0.5);
    EXPECT_EQ(tapped, std::vector<std::string>{"Item 11"});
    // Returns the device to portrait before the test ends.
    Input::rotate(DeviceOrientation::portrait);
    advance(0.5);
}

TEST_F(AlertTest, ASheetThatFitsDoesNotScroll) {
    auto root = ViewController::create();
    showWindow(root);
    auto sheet =
        AlertController::create(std::string("App menu"), std::string(""), AlertControllerStyle::actionSheet);
    for (const char* title : {"Refresh", "Return To Homescreen"})
        sheet->addAction(AlertAction::create(std::string(title), AlertActionStyle::defaultStyle));
    sheet->addAction(AlertAction::create(std::string("Cancel"), AlertActionStyle::cancel));
    root->present(sheet, false);
    pump();
    EXPECT_FALSE(sheet->actionList()->isScrollEnabled());
    // Two rows of 57 points fit, so the list is exactly 114 points tall.
    EXPECT_EQ(sheet->actionList()->frame().height(), 2 * 57);
    expectSheetOnScreen(*sheet);
}
