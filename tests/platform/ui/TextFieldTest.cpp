/*
 * Exercises a text field found by its accessibility identifier "url", using simulated taps,
 * typing, clearing and screen turns. The fixture shows a root controller, adds the field to its
 * view, and collects every keyboard will-show and will-hide notification from the default center
 * in seen. TearDown removes those observers before the base teardown. The tests check focus,
 * keyboard visibility, the frames carried in notifications, and delegates that refuse edits or
 * record returns.
 */
#include "UiTest.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

class TextFieldTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        root = ViewController::create();
        showWindow(root);
        // 16 + 343 + 16 = 375, so the field is centred across the portrait width, between y 100
        // and 144.
        field = TextField::create({16, 100, 343, 44});
        field->setAccessibilityIdentifier(std::string("url"));
        root->view()->addSubview(field);
        auto& center = fnd::NotificationCenter::defaultCenter();
        // Both names share one handler, and nullptr matches any sender. The returned ids are kept
        // so TearDown can remove them.
        for (const char* name : {Keyboard::willShowNotification, Keyboard::willHideNotification})
            observers.push_back(
                center.addObserver(name, nullptr, [this](const fnd::Notification& n) { seen.push_back(n); }));
    }
    void TearDown() override {
        // The handlers capture this, so they are removed before the fixture goes away.
        for (auto id : observers)
            fnd::NotificationCenter::defaultCenter().removeObserver(id);
        UiTest::TearDown();
    }
    std::shared_ptr<ViewController> root;
    std::shared_ptr<TextField> field;
    std::vector<fnd::Notification> seen;
    std::vector<fnd::NotificationCenter::ObserverId> observers;
};

struct ReturnCounter : TextFieldDelegate {
    // Records the text at the moment of return, "" when there is none, and allows the return.
    bool textFieldShouldReturn(TextField& f) override {
        returned.push_back(f.text().value_or(""));
        return true;
    }
    bool shouldChangeCharacters(TextField&, std::size_t, std::size_t,
                                const std::string& replacement) override {
        // Refuses only a replacement that is exactly "!", so typing "!" leaves the text as it was.
        return replacement != "!";
    }
    std::vector<std::string> returned;
};

} // namespace

TEST_F(TextFieldTest, TapShowsTheKeyboardAndResigningHidesIt) {
    ASSERT_TRUE(Input::tap("url"));
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(Keyboard::shared().isVisible());
    // One tap posts exactly one will-show notification.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].name, Keyboard::willShowNotification);
    Rect screen = Screen::main()->bounds();
    // The end frame sits at the bottom of the screen: y = screen height − portraitHeight, at full
    // width.
    EXPECT_EQ(rectFromJson(seen[0].userInfo[Keyboard::frameEndUserInfoKey]),
              Rect(0, screen.height() - Keyboard::portraitHeight, screen.width(), Keyboard::portraitHeight));
    EXPECT_EQ(seen[0].userInfo[Keyboard::animationDurationUserInfoKey], 0.25);
    // Tapping the focused field again posts nothing new.
    Input::tap("url");
    // The second tap on the already-focused field posted nothing.
    EXPECT_EQ(seen.size(), 1u);
    // Resigning posts will-hide at once, before the clock moves.
    EXPECT_TRUE(field->resignFirstResponder());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].name, Keyboard::willHideNotification);
    EXPECT_FALSE(Keyboard::shared().isVisible());
}

TEST_F(TextFieldTest, TypingAndReturnGoToTheFocusedField) {
    auto delegate = std::make_shared<ReturnCounter>();
    field->setDelegate(delegate);
    // With no focused field, typing reports false and changes nothing.
    EXPECT_FALSE(Input::type("ignored")); // nothing has focus yet
    Input::tap("url");
    EXPECT_TRUE(Input::type("http://exp.host"));
    // Typing reports true even though the delegate refused it.
    EXPECT_TRUE(Input::type("!")); // refused by the delegate
    EXPECT_TRUE(Input::type(":19000"));
    EXPECT_TRUE(Input::deleteBackward());
    EXPECT_TRUE(Input::pressReturn());
    EXPECT_EQ(delegate->returned, (std::vector<std::string>{"http://exp.host:1900"}));
    EXPECT_EQ(Input::find("url"), field);
}

TEST_F(TextFieldTest, PlaceholderAndRectangles) {
    struct Padded : TextField {
        static std::shared_ptr<Padded> create() { return std::shared_ptr<Padded>(new Padded); }
        // The second and fourth inset values trim left and right: x = 16 and width = 300 − 16 − 10
        // = 274.
        Rect textRect(const Rect& b) const override { return b.inset({0, 16, 0, 10}); }
        Padded() : TextField({0, 0, 300, 50}) {}
    };
    auto padded = Padded::create();
    EXPECT_EQ(padded->textRect(padded->bounds()), Rect(16, 0, 274, 50));
    padded->setPlaceholder(std::string("Type an address"));
    AttributedString placeholder;
    // The attributed placeholder reuses the plain placeholder's string and adds a light gray
    // colour.
    placeholder.string = *padded->placeholder();
    placeholder.foregroundColor = Color::lightGray();
    padded->setAttributedPlaceholder(placeholder);
    EXPECT_EQ(padded->attributedPlaceholder()->foregroundColor, Color::lightGray());
    // With no text, the visible text is the placeholder.
    EXPECT_EQ(padded->visibleText(), "Type an address");
    padded->setKeyboardType(KeyboardType::URL);
    EXPECT_EQ(padded->keyboardType(), KeyboardType::URL);
}

TEST_F(TextFieldTest, LeavingTheWindowGivesUpTheKeyboard) {
    Input::tap("url");
    // Taken out of the window, the field loses focus and the keyboard hides.
    field->removeFromSuperview();
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(Keyboard::shared().isVisible());
}

// A tap recognizer around the field that takes the focus away, as a screen's "tap outside" does; it
// does not cancel the touches in the views under it.
TEST_F(TextFieldTest, ATapOnTheFocusedFieldKeepsTheFocusAndATapBesideItTakesItAway) {
    int recognized = 0;
    // Only the ended state counts as a tap outside, so earlier states neither count nor take the
    // focus.
    auto unfocus = TapGestureRecognizer::create([&](GestureRecognizer& r) {
        if (r.state() != GestureRecognizerState::ended)
            return;
        ++recognized;
        field->resignFirstResponder();
    });
    // The field still receives its touches while this recognizer looks at them.
    unfocus->setCancelsTouchesInView(false);
    root->view()->addGestureRecognizer(unfocus);

    ASSERT_TRUE(Input::tap("url"));
    EXPECT_TRUE(field->isFirstResponder());
    ASSERT_TRUE(Input::tap("url"));
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(Input::type("kept"));
    EXPECT_EQ(field->text(), "kept");
    // Neither tap on the field ended the recognizer, so the focus and the typed text stayed.
    EXPECT_EQ(recognized, 0);
    // Point (200, 500) lies below the field's 100–144 band, on the root view, so this tap ends the
    // recognizer and it resigns the field.
    ASSERT_TRUE(Input::tapAt({200, 500}));
    EXPECT_EQ(recognized, 1);
    EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(TextFieldTest, ClearingAsksTheDelegateForTheWholeTextOnce) {
    struct Recorder : TextFieldDelegate {
        bool shouldChangeCharacters(TextField&, std::size_t location, std::size_t length,
                                    const std::string& replacement) override {
            asked.push_back({location, length});
            // An empty replacement is a deletion, allowed only while allowDeleting is true; any
            // other edit is allowed.
            return replacement.empty() ? allowDeleting : true;
        }
        std::vector<std::pair<std::size_t, std::size_t>> asked;
        bool allowDeleting = false;
    };
    auto delegate = std::make_shared<Recorder>();
    field->setDelegate(delegate);
    // With nothing focused, clearing reports false and asks the delegate nothing.
    EXPECT_FALSE(Input::clearText()); // nothing has focus yet
    field->setText(std::string("http://127.0.0.1:8080"));
    Input::tap("url");
    int changes = 0;
    // Added after setText, so only edits made from here on are counted.
    field->addTarget([&](const std::shared_ptr<Control>&) { ++changes; }, ControlEvent::editingChanged);

    EXPECT_TRUE(Input::clearText()); // refused: the text stays
    EXPECT_EQ(field->text(), "http://127.0.0.1:8080");
    delegate->allowDeleting = true;
    EXPECT_TRUE(Input::clearText());
    EXPECT_EQ(field->text(), "");
    // Each clear asked once for the whole range (0, 21): once refused, once allowed. Only the
    // allowed clear counted as a change.
    EXPECT_EQ(delegate->asked, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 21}, {0, 21}}));
    EXPECT_EQ(changes, 1);
    // An empty field has nothing to clear and asks nothing.
    EXPECT_TRUE(Input::clearText());
    EXPECT_EQ(delegate->asked.size(), 2u);
}

TEST_F(TextFieldTest, TheKeyboardTurnsWithTheScreenAndTellsOfItsNewFrame) {
    std::vector<fnd::Notification> changes;
    // A separate observer for frame changes, removed near the end of the test.
    auto id = fnd::NotificationCenter::defaultCenter().addObserver(
        Keyboard::willChangeFrameNotification, nullptr,
        [&](const fnd::Notification& n) { changes.push_back(n); });
    ASSERT_TRUE(Input::tap("url"));
    // Drops the will-show notification from the tap, so only what the turn posts is counted.
    seen.clear();
    changes.clear();
    Input::rotate(DeviceOrientation::landscapeLeft);
    // In landscape the screen is 667 wide and 375 tall, so the keyboard's top is at 375 −
    // landscapeHeight.
    const Rect landscape{0, 375 - Keyboard::landscapeHeight, 667, Keyboard::landscapeHeight};
    EXPECT_EQ(Keyboard::shared().frame(), landscape);
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(changes.size(), 1u);
    // The turn posts both a will-show and a will-change-frame notification, each carrying the old
    // and new frames.
    for (const auto* n : {&seen[0], &changes[0]}) {
        // The begin frame is the portrait one: y = 667 − portraitHeight, width 375.
        EXPECT_EQ(rectFromJson(n->userInfo[Keyboard::frameBeginUserInfoKey]),
                  Rect(0, 667 - Keyboard::portraitHeight, 375, Keyboard::portraitHeight));
        EXPECT_EQ(rectFromJson(n->userInfo[Keyboard::frameEndUserInfoKey]), landscape);
    }
    EXPECT_EQ(seen[0].name, Keyboard::willShowNotification);

    // Hidden, the keyboard says nothing when the screen turns back.
    EXPECT_TRUE(field->resignFirstResponder());
    // Drops the will-hide notification so the check below sees only what the turn back posts.
    seen.clear();
    Input::rotate(DeviceOrientation::portrait);
    EXPECT_TRUE(seen.empty());
    fnd::NotificationCenter::defaultCenter().removeObserver(id);
    // Moves the manual clock on so the turn back finishes before teardown.
    advance(0.5);
}
