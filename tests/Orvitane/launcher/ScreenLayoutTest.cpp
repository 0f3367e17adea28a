// The launcher's screens as the shipped storyboards lay them out, in both orientations: every text
// shown whole, and the views of a screen clear of one another and of the screen's edges.

#include "LauncherTest.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StackView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextMeasure.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace launchertest;

namespace {

// Builds the name a failure message uses for a view: its class, then " #" and its accessibility
// identifier when it has one, then its visible text in quotes when there is any, as in Label
// #title "Next".
std::string describe(const ui::View& v) {
    std::ostringstream out;
    out << v.className();
    if (v.accessibilityIdentifier())
        out << " #" << *v.accessibilityIdentifier();
    if (auto text = v.visibleText())
        out << " \"" << *text << "\"";
    return out.str();
}

// Climbs from the view through each superview until superview() returns null. A view therefore
// counts as hidden when it or any ancestor is hidden.
bool hiddenOnTheWay(const ui::View& v) {
    for (auto p = v.shared_from_this(); p;) {
        auto view = std::static_pointer_cast<const ui::View>(p);
        if (view->isHidden())
            return true;
        p = view->superview();
    }
    return false;
}

// Visits the tree depth first, calling the callback on a view before any of its subviews, so a
// call on the window reaches every view in it.
void walk(const std::shared_ptr<ui::View>& v,
          const std::function<void(const std::shared_ptr<ui::View>&)>& f) {
    f(v);
    for (const auto& sub : v->subviews())
        walk(sub, f);
}

// Whether the text, in this font and this many lines (0: any), shows whole in a box of this size.
bool fits(const std::string& text, const ui::Font& font, int lines, ui::Size box) {
    // A single-line text is measured unwrapped, so it fits only if both its natural width and its
    // height fit the box.
    if (lines == 1) {
        auto s = ui::TextMeasure::size(text, font);
        return s.width <= box.width && s.height <= box.height;
    }
    // Any other count wraps the text at the box width with unbounded height (0). The wrapped
    // height must then fit the box, and for more than one line it must also fit that many line
    // heights. Example: 3 lines of 20-point line height in a 100-high box give a limit of 60.
    auto wrapped = ui::TextMeasure::size(text, font, {box.width, 0});
    double limit = box.height;
    if (lines > 1)
        limit = std::min(limit, lines * ui::TextMeasure::lineHeight(font));
    // The wrapped width is checked as well, so a wrapped result wider than the box fails.
    return wrapped.height <= limit && wrapped.width <= box.width;
}

class ScreenLayoutTest : public LauncherTest {
protected:
    // Rotating back to portrait and letting a second pass before the base teardown leaves the
    // device upright for the next test, even when this one failed in landscape.
    void TearDown() override {
        ui::Input::rotate(ui::DeviceOrientation::portrait);
        advance(1);
        LauncherTest::TearDown();
    }

    void turn(bool landscape) {
        ui::Input::rotate(landscape ? ui::DeviceOrientation::landscapeLeft : ui::DeviceOrientation::portrait);
        advance(1);
    }
    // Returns whether the tap found its target. The 1.5 seconds let pushes and page moves finish
    // before anything is checked.
    bool tapAndSettle(const std::string& target) {
        bool tapped = ui::Input::tap(target);
        advance(1.5);
        return tapped;
    }

    // Every label and button title shown in the window, measured the way the screen draws it, fits its
    // view; `also` gives texts that code puts into a view later.
    void expectTextsWhole(const std::map<std::string, std::vector<std::string>>& also = {}) {
        walk(window(), [&](const std::shared_ptr<ui::View>& v) {
            // Views under a hidden ancestor are skipped, because their text is not on screen.
            if (hiddenOnTheWay(*v))
                return;
            std::vector<std::string> texts;
            ui::Font font;
            // Buttons keep one line. Labels take their own numberOfLines, where 0 means any
            // number.
            int lines = 1;
            if (auto label = std::dynamic_pointer_cast<ui::Label>(v)) {
                font = label->font();
                lines = label->numberOfLines();
                // An absent or empty label text is not measured, but texts added through `also`
                // still are.
                if (label->text() && !label->text()->empty())
                    texts.push_back(*label->text());
            } else if (auto button = std::dynamic_pointer_cast<ui::Button>(v)) {
                // Once the button has loaded its title label, that label is a subview that walk
                // reaches and measures as a Label, so it is skipped here to avoid measuring it
                // twice.
                if (button->titleLabelIfLoaded())
                    return; // its label is measured itself
                // Otherwise the title is measured in the system font at the button's default title
                // size.
                font = ui::Font::systemFont(ui::Button::defaultTitleFontSize);
                if (auto title = button->currentTitle())
                    texts.push_back(*title);
            } else {
                return;
            }
            // Extra texts are looked up by accessibility identifier, then by outlet name, and
            // otherwise by the empty string.
            if (auto it = also.find(v->accessibilityIdentifier().value_or(v->outletName().value_or("")));
                it != also.end())
                texts.insert(texts.end(), it->second.begin(), it->second.end());
            // Each text is checked against the view's bounds size and line count, and the message
            // names the view and the box it did not fit.
            for (const auto& text : texts)
                EXPECT_TRUE(fits(text, font, lines, v->bounds().size))
                    << describe(*v) << ": \"" << text << "\" is cut in " << v->bounds().size.width << " x "
                    << v->bounds().size.height << " (" << lines << " lines)";
        });
    }

    // The texts, pictures and controls shown lie inside the screen, none over another (a view and what
    // it holds aside).
    void expectNothingOverlaps() {
        // Frames are taken in window coordinates and compared with the main screen's bounds.
        const ui::Rect screen = ui::Screen::main()->bounds();
        std::vector<std::pair<std::shared_ptr<ui::View>, ui::Rect>> shown;
        walk(window(), [&](const std::shared_ptr<ui::View>& v) {
            // Only these kinds count as shown content. Plain container views may overlap anything.
            bool content =
                std::dynamic_pointer_cast<ui::Label>(v) || std::dynamic_pointer_cast<ui::Button>(v) ||
                std::dynamic_pointer_cast<ui::ImageView>(v) || std::dynamic_pointer_cast<ui::TextField>(v) ||
                std::dynamic_pointer_cast<ui::Switch>(v) || std::dynamic_pointer_cast<ui::PageControl>(v) ||
                std::dynamic_pointer_cast<ui::StackView>(v);
            if (!content || !ui::Input::isVisible(*v))
                return;
            // A label with no text draws nothing, so its frame may overlap others.
            if (auto label = std::dynamic_pointer_cast<ui::Label>(v);
                label && label->text().value_or("").empty())
                return;
            // Converting to a null view gives the frame in window coordinates.
            ui::Rect f = v->convert(v->bounds(), nullptr);
            // Pages of a pager beside the one shown are out of sight, not off the screen.
            if (!f.intersects(screen))
                return;
            // Anything that touches the screen must lie wholly inside it, from 0,0 to the screen's
            // far corner.
            EXPECT_TRUE(f.minX() >= 0 && f.minY() >= 0 && f.maxX() <= screen.maxX() &&
                        f.maxY() <= screen.maxY())
                << describe(*v) << " leaves the screen";
            shown.emplace_back(v, f);
        });
        // Every unordered pair is checked once, so n views give n(n-1)/2 pairs; for example, 4
        // views give 6 pairs.
        for (std::size_t i = 0; i < shown.size(); ++i)
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                const auto& [a, fa] = shown[i];
                const auto& [b, fb] = shown[j];
                // A view always overlaps what it holds, such as a stack view and its buttons, so
                // pairs in one line of descent are skipped.
                if (a->isDescendant(*b) || b->isDescendant(*a))
                    continue;
                EXPECT_FALSE(fa.intersects(fb)) << describe(*a) << " overlaps " << describe(*b);
            }
    }

    // Checks portrait and then landscape, and turns back to portrait so the test's next step
    // starts upright.
    void expectLaidOut(const std::map<std::string, std::vector<std::string>>& also = {}) {
        for (bool landscape : {false, true}) {
            SCOPED_TRACE(landscape ? "landscape" : "portrait");
            turn(landscape);
            expectTextsWhole(also);
            expectNothingOverlaps();
        }
        turn(false);
    }
};

} // namespace

// Each of the three tutorial pages is checked in both orientations. next_button is tapped only
// between pages, so the loop ends on the third page.
TEST_F(ScreenLayoutTest, TheTutorialPagesShowWholeAndClearOfTheirButtonsInBothOrientations) {
    ASSERT_TRUE(launch());
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        // "Got it!" is the title next_button takes on the last page, so the button's box must also
        // hold it.
        expectLaidOut({{"next_button", {"Got it!"}}});
        if (page < 3) {
            ASSERT_TRUE(tapAndSettle("next_button"));
        }
    }
}

TEST_F(ScreenLayoutTest, TheStartAboutAndSampleListScreensShowWholeAndClearInBothOrientations) {
    // With the tutorial flag off, launch opens the start screen directly.
    fnd::UserDefaults::standard()->set("SHOW_TUTORIAL_ON_LAUNCH", false);
    ASSERT_TRUE(launch());
    {
        SCOPED_TRACE("start screen");
        expectLaidOut();
    }
    ASSERT_TRUE(ui::Input::tapRightBarButton());
    advance(1.5);
    // Finding the reference guide button proves the about screen has arrived before it is
    // measured.
    ASSERT_TRUE(ui::Input::find("reference_guide_button"));
    {
        SCOPED_TRACE("about screen");
        expectLaidOut();
    }
    // The edge swipe returns to the start screen, where the sample apps button is.
    ASSERT_TRUE(ui::Input::edgeSwipeBack(true));
    advance(1.5);
    ASSERT_TRUE(tapAndSettle("sample_apps_button"));
    // The list reads its catalogue off the main thread and shows its rows once that is done.
    ASSERT_TRUE(pumpUntil([] { return ui::Input::find("Native Modules Tour") != nullptr; }));
    {
        SCOPED_TRACE("sample list");
        // descriptionLabel also gets a sample app description, which the list's rows may show in
        // it.
        expectLaidOut({{"descriptionLabel", {"Brovak sample app"}}});
    }
}

// Only text is checked here, not overlap. error_label gets each of the three messages it can show,
// so every one of them must fit.
TEST_F(ScreenLayoutTest, TheOpenAnAppScreenShowsItsTextsWholeInBothOrientations) {
    fnd::UserDefaults::standard()->set("SHOW_TUTORIAL_ON_LAUNCH", false);
    ASSERT_TRUE(launch());
    ASSERT_TRUE(tapAndSettle("open_app_button"));
    ASSERT_TRUE(ui::Input::find("url_field"));
    for (bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        turn(landscape);
        expectTextsWhole({{"error_label",
                           {"The URL provided does not point to a valid Brovak app.",
                            "This is not a Brovak QR code.", "Could not initialize QR scanning."}}});
    }
}

TEST_F(ScreenLayoutTest, TheTutorialLeavesTheWindowOnceTheStartScreenHasComeAndReturnsWhenItGoes) {
    ASSERT_TRUE(launch());
    auto tutorial = root();
    auto tutorialView = tutorial->view();
    ASSERT_TRUE(ui::Input::find("tutorial_page_1"));
    ASSERT_TRUE(tapAndSettle("skip_button"));
    auto start = tutorial->presentedViewController();
    ASSERT_TRUE(start);
    // The start screen covers the window: nothing of the tutorial stays in it.
    EXPECT_EQ(tutorialView->window(), nullptr);
    EXPECT_FALSE(ui::Input::find("skip_button"));
    EXPECT_FALSE(ui::Input::find("tutorial_page_1"));
    // The window then holds exactly one subview, the start screen's view.
    EXPECT_EQ(window()->subviews(), std::vector<std::shared_ptr<ui::View>>{start->view()});

    // Dismissing without animation brings the tutorial's view, and its skip button, back into the
    // window.
    start->dismiss(false);
    advance(1);
    EXPECT_EQ(tutorialView->window(), window());
    EXPECT_TRUE(ui::Input::find("skip_button"));
}
