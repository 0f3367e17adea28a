/*
 * Loads storyboards, from the fixture bundle and from inline JSON, and checks what their scenes
 * produce: controllers, outlets, segues, alerts, tables, pagers and gesture recognizers. It also
 * checks the errors given for bad input. SetUp registers the test classes before reading the Main
 * storyboard, so the classes its scenes name can be built. Some tests register extra classes in
 * the shared ClassRegistry before building boards that use them. Input and ScreenDump then observe
 * the shown windows, as a user would.
 */
#include "TestClasses.h"
#include "UiTest.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/Input.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/Storyboard.h"

#include <gtest/gtest.h>

using namespace ui;
using namespace uitest;

class StoryboardTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Must run before any scene naming a test class is instantiated.
        registerTestClasses();
        // named receives only a raw pointer, so the fixture holds the owning shared_ptr for the
        // whole test.
        bundle = fnd::Bundle::create(ORVI_UI_FIXTURES);
        storyboard = Storyboard::named("Main", bundle.get());
    }
    std::shared_ptr<fnd::Bundle> bundle;
    std::shared_ptr<Storyboard> storyboard;
};

TEST_F(StoryboardTest, InitialSceneIsANavigationControllerWithItsRoot) {
    auto nav =
        std::dynamic_pointer_cast<NavigationController>(storyboard->instantiateInitialViewController());
    ASSERT_TRUE(nav);
    auto list = std::dynamic_pointer_cast<TestListController>(nav->topViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title(), "Samples");
    EXPECT_EQ(list->storyboard(), storyboard);
    // Scene objects and their outlets come with the controller; view outlets with the view.
    ASSERT_TRUE(list->helper.lock());
    EXPECT_EQ(list->helper.lock()->flavour, "sweet");
    EXPECT_FALSE(list->heading.lock());
    list->loadViewIfNeeded();
    ASSERT_TRUE(list->heading.lock());
    EXPECT_EQ(list->heading.lock()->text(), "Pick one");
    // outletName records which outlet the view was connected through.
    EXPECT_EQ(list->heading.lock()->outletName(), "heading");
    EXPECT_TRUE(list->devMode.lock()->isOn());
    // The embed segue ran its preparation while the view loaded, before viewDidLoad.
    EXPECT_EQ(list->events, (std::vector<std::string>{"prepareForSegue Embedded", "viewDidLoad"}));
    ASSERT_TRUE(list->embedded);
    EXPECT_EQ(list->embedded->parent(), list);
    // The embedded controller's view sits inside the last subview of the view that holds the open
    // button.
    EXPECT_EQ(list->embedded->view()->superview(), list->openButton.lock()->superview()->subviews().back());
}

// Outlets are held as weak_ptrs. Once the label leaves its superview nothing keeps it alive, so
// lock returns null.
TEST_F(StoryboardTest, OutletsAreWeak) {
    auto list = std::dynamic_pointer_cast<TestListController>(storyboard->instantiateViewController("List"));
    list->loadViewIfNeeded();
    ASSERT_TRUE(list->heading.lock());
    list->heading.lock()->removeFromSuperview();
    EXPECT_FALSE(list->heading.lock());
}

TEST_F(StoryboardTest, EachInstantiationIsANewController) {
    auto a = storyboard->instantiateViewController("Detail");
    auto b = storyboard->instantiateViewController("Detail");
    // Two lookups of the same identifier give distinct controllers, each knowing the identifier it
    // came from.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->storyboardIdentifier(), "Detail");
}

// Load from disk, push through a segue, present an alert, tap its action through the input API, and
// compare the screen before and after.
TEST_F(StoryboardTest, SegueAlertAndInputThroughTheScreenDump) {
    auto nav = storyboard->instantiateInitialViewController();
    showWindow(nav);
    // The navigation bar is listed after the content, so it is drawn on top, and its title comes
    // from the list's title.
    const std::string listScreen = "Window (0, 0, 375, 667) key\n"
                                   "  View (0, 0, 375, 667)\n"
                                   "    View (0, 0, 375, 667)\n"
                                   "      View (0, 0, 375, 667)\n"
                                   "        Label #list_title @heading \"Pick one\" (16, 80, 343, 30)\n"
                                   "        Button #open_button @openButton \"Open\" (16, 120, 343, 44)\n"
                                   "        Switch @devMode \"on\" (16, 180, 51, 31)\n"
                                   "        View (0, 300, 375, 200)\n"
                                   "          View (0, 0, 375, 200)\n"
                                   "            Label \"Embedded child\" (0, 0, 375, 20)\n"
                                   "    NavigationBar (0, 20, 375, 44)\n"
                                   "      Label \"Samples\" (86, 0, 203, 44)\n";
    EXPECT_EQ(ScreenDump::dump(), listScreen);

    // find resolves an outlet name as well as an accessibility identifier; both give the button
    // here.
    EXPECT_EQ(Input::find("openButton"), Input::find("open_button")); // by outlet name too
    // The tap runs the segue, and advance lets the slide finish before the dump.
    ASSERT_TRUE(Input::tap("open_button"));
    advance(1);
    const std::string detailScreen = "Window (0, 0, 375, 667) key\n"
                                     "  View (0, 0, 375, 667)\n"
                                     "    View (0, 0, 375, 667)\n"
                                     "      View (0, 0, 375, 667)\n"
                                     "        Label @message \"Opened from the list\" (16, 80, 343, 30)\n"
                                     "        Button \"Warn\" (16, 120, 100, 44)\n"
                                     "    NavigationBar (0, 20, 375, 44)\n"
                                     "      BarButtonItemView #BackButton \"Back\" (8, 0, 70, 44)\n"
                                     "      Label (86, 0, 203, 44)\n";
    EXPECT_EQ(ScreenDump::dump(), detailScreen);

    ASSERT_TRUE(Input::tap("Warn"));
    advance(1);
    // The alert is listed after the window's own entries, at the window's indentation.
    EXPECT_EQ(ScreenDump::dump(), detailScreen + "  Alert \"Careful\" message=\"Really?\" style=alert\n"
                                                 "    Action \"OK\"\n");
    // Tapping OK changes the message label's text, the only difference from detailScreen.
    ASSERT_TRUE(Input::tapAlertAction("OK"));
    advance(1);
    std::string confirmed = detailScreen;
    confirmed.replace(confirmed.find("Opened from the list"), std::string("Opened from the list").size(),
                      "Confirmed");
    EXPECT_EQ(ScreenDump::dump(), confirmed);
}

// A segue triggered by a view runs when that view is tapped. The controller it presents shows the
// embedded child's label.
TEST_F(StoryboardTest, TriggeredSegueRunsOnATapOfItsView) {
    auto vc = storyboard->instantiateViewController("Tappable");
    showWindow(vc);
    ASSERT_TRUE(Input::tap("face"));
    advance(1);
    ASSERT_TRUE(vc->presentedViewController());
    EXPECT_TRUE(Input::find("Embedded child"));
}

// EXPECT_DEATH runs the call in a child process and matches its output against a regex. A missing
// storyboard and one that fails to load give different messages.
TEST_F(StoryboardTest, MissingStoryboardIsAFatalError) {
    EXPECT_DEATH(Storyboard::named("Nowhere", bundle.get()), "Could not find a storyboard named 'Nowhere'");
    EXPECT_DEATH(Storyboard::named("Broken", bundle.get()),
                 "Could not load the storyboard named 'Broken'.*nowhere");
}

TEST_F(StoryboardTest, MissingIdentifierOrSegueIsAFatalError) {
    // An unknown identifier and an unknown segue identifier each end the process with their own
    // message.
    EXPECT_DEATH(storyboard->instantiateViewController("Tutorial9"),
                 "Storyboard 'Main': doesn't contain a view controller with identifier 'Tutorial9'");
    auto detail = storyboard->instantiateViewController("Detail");
    EXPECT_DEATH(detail->performSegue("NoSuchSegue", nullptr), "has no segue with identifier 'NoSuchSegue'");
}

TEST_F(StoryboardTest, MalformedDocumentsAreRefusedWithAReason) {
    struct Case {
        const char* json;
        const char* reason;
    };
    // Each case breaks one rule: no scenes array, a scene without a class, duplicate ids, an
    // initialScene naming no scene, and an unknown segue kind.
    const Case cases[] = {
        {R"([])", "\"scenes\" array"},
        {R"({"scenes": [{"id": "a"}]})", "\"class\""},
        {R"({"scenes": [{"id": "a", "class": "ViewController"}, {"id": "a", "class": "ViewController"}]})",
         "unique"},
        {R"({"initialScene": "b", "scenes": [{"id": "a", "class": "ViewController"}]})", "initial scene"},
        {R"({"scenes": [{"class": "ViewController", "segues": [{"destination": "a", "kind": "teleport"}], "id": "a"}]})",
         "unknown segue kind"},
    };
    for (const auto& c : cases) {
        std::string error;
        // fromJson returns null and fills error, rather than ending the process as the lookups
        // above do.
        EXPECT_FALSE(Storyboard::fromJson("T", nlohmann::json::parse(c.json), &error)) << c.json;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::string error;
    // A file that is not JSON is refused by load with its own reason.
    EXPECT_FALSE(Storyboard::load(std::string(ORVI_UI_FIXTURES) + "/Info.plist", &error));
    EXPECT_NE(error.find("not valid JSON"), std::string::npos);
}

// The unknown property and the unknown class both get through fromJson. Each fails only when used:
// the property when the view is decoded, the class when its scene is instantiated.
TEST_F(StoryboardTest, UnknownPropertyOrClassIsAPackagingFault) {
    auto bad = Storyboard::fromJson("Bad", nlohmann::json::parse(R"({"scenes": [
            {"id": "a", "class": "ViewController", "storyboardIdentifier": "A",
             "view": {"subviews": [{"class": "Label", "colour": "red"}]}},
            {"id": "b", "class": "NoSuchController", "storyboardIdentifier": "B"}]})"));
    ASSERT_TRUE(bad);
    auto a = bad->instantiateViewController("A");
    EXPECT_DEATH(a->loadViewIfNeeded(),
                 "Storyboard 'Bad': view 'Label' \\(Label\\) has no settable property 'colour'");
    EXPECT_DEATH(bad->instantiateViewController("B"), "unknown class 'NoSuchController'");
}

TEST_F(StoryboardTest, PrototypeCellsAndRowTapsThroughInput) {
    auto table =
        std::dynamic_pointer_cast<TestTableController>(storyboard->instantiateViewController("Table"));
    ASSERT_TRUE(table);
    showWindow(table);
    // pump lets the table lay out its rows before a cell is looked up.
    pump();
    auto cell = std::dynamic_pointer_cast<TestCell>(table->tableView()->cellForRow({0, 1}));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->awoken);
    EXPECT_EQ(cell->nameLabel.lock()->text(), "Beta");
    // Row 1 begins at y = 60, one 60-point row below row 0.
    EXPECT_EQ(cell->frame(), Rect(0, 60, 375, 60));
    EXPECT_TRUE(Input::tap("Gamma"));
    EXPECT_TRUE(Input::tapRow(1));
    // selected keeps rows in tap order: Gamma, found by its label, is row 2, then row 1.
    EXPECT_EQ(table->selected, (std::vector<int>{2, 1}));
    // The finger down highlights the row; lifting it takes the highlight off.
    EXPECT_EQ(cell->highlights, (std::vector<bool>{true, false}));
    EXPECT_EQ(table->tableView()->indexPathForSelectedRow(), (IndexPath{0, 1}));
    // A background view sits behind the rows, the size of the table, and takes no touches.
    auto background = View::create();
    table->tableView()->setBackgroundView(background);
    // The background view is the first subview, so it lies behind the rows.
    EXPECT_EQ(table->tableView()->subviews().front(), background);
    EXPECT_EQ(background->frame(), table->tableView()->bounds());
    EXPECT_TRUE(Input::tapRow(0));
    EXPECT_EQ(table->selected.back(), 0);
    // A row below the screen is scrolled into view before the tap.
    table->names.assign(30, "Row");
    table->names[25] = "Twenty-five";
    table->tableView()->reloadData();
    EXPECT_TRUE(Input::tapRow(25));
    EXPECT_EQ(table->selected.back(), 25);
    // A positive vertical offset shows the scroll happened.
    EXPECT_GT(table->tableView()->contentOffset().y, 0);
}

TEST_F(StoryboardTest, PagerSwipesTellTheDelegate) {
    auto pager =
        std::dynamic_pointer_cast<PageViewController>(storyboard->instantiateViewController("Pager"));
    ASSERT_TRUE(pager);
    auto pages = std::dynamic_pointer_cast<TestPages>(std::dynamic_pointer_cast<Object>(pager->dataSource()));
    ASSERT_TRUE(pages);
    pager->loadViewIfNeeded();
    pager->setViewControllers({pages->pages[0]}, PageViewControllerNavigationDirection::forward, false);
    showWindow(pager);
    ASSERT_TRUE(pager->pageControl());
    EXPECT_EQ(pager->pageControl()->numberOfPages(), 3);
    // The first argument picks forward and the second whether the swipe completes. Swiping back
    // from the first page finds no page.
    EXPECT_FALSE(Input::swipePage(false, true)); // nothing before the first page
    // A forward swipe that is abandoned leaves the first page in place.
    EXPECT_TRUE(Input::swipePage(true, false));
    EXPECT_EQ(pager->viewControllers().front(), pages->pages[0]);
    EXPECT_TRUE(Input::swipePage(true, true));
    EXPECT_EQ(pager->viewControllers().front(), pages->pages[1]);
    EXPECT_EQ(pager->pageControl()->currentPage(), 1);
    // Each swipe first reports the page it heads for. The abandoned one then reports abandoned,
    // and the completed one reports completed, both from the page it left.
    EXPECT_EQ(pages->events, (std::vector<std::string>{"will Page 2", "abandoned from Page 1", "will Page 2",
                                                       "completed from Page 1"}));
    // The scroll view and the page control are direct subviews of the pager's view.
    auto& subs = pager->view()->subviews();
    EXPECT_EQ(subs.size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<ScrollView>(subs[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<PageControl>(subs[1]));
}

namespace {

// Rounded to half its height when it is made, from the height it is decoded with.
class RoundButton : public Button {
public:
    // Returns null when the decoded broken value is true. The storyboard turns that into a fatal
    // error when the view loads.
    static std::shared_ptr<RoundButton> create(const Coder& coder) {
        if (coder.decode("broken") == true)
            return nullptr;
        return std::shared_ptr<RoundButton>(new RoundButton(coder.frame()));
    }

private:
    // The radius is set once, from the decoded frame: a height of 44 gives 22.
    explicit RoundButton(Rect frame) : Button(frame) { layer()->setCornerRadius(frame.height() / 2); }
};

} // namespace

TEST_F(StoryboardTest, ViewsAreDecodedWithTheirStoryboardFrame) {
    // The coder factory builds RoundButton from its decoded frame. The broken key gets an empty
    // setter, so it is accepted rather than refused as unknown.
    ClassRegistry::shared()
        .registerClass<RoundButton>("RoundButton", "Button", ClassRegistry::CoderFactory([](const Coder& c) {
                                        return RoundButton::create(c);
                                    }))
        .property("broken", [](RoundButton&, const Value&) {});
    auto board = Storyboard::fromJson("Round", nlohmann::json::parse(R"({"scenes": [
        {"id": "a", "class": "ViewController", "storyboardIdentifier": "A",
         "view": {"subviews": [{"class": "RoundButton", "id": "go", "frame": [0, 0, 100, 44], "accessibilityIdentifier": "go"}]}},
        {"id": "b", "class": "ViewController", "storyboardIdentifier": "B",
         "view": {"subviews": [{"class": "RoundButton", "broken": true}]}}]})"));
    ASSERT_TRUE(board);
    auto a = board->instantiateViewController("A");
    showWindow(a);
    auto go = Input::find("go");
    ASSERT_TRUE(go);
    EXPECT_EQ(go->layer()->cornerRadius(), 22);
    // Later frame changes leave the radius set at decoding.
    go->setFrame({0, 0, 100, 60});
    EXPECT_EQ(go->layer()->cornerRadius(), 22);
    auto b = board->instantiateViewController("B");
    EXPECT_DEATH(b->loadViewIfNeeded(), "could not be decoded");
}

TEST_F(StoryboardTest, ValuesOfTheWrongTypeAreAPackagingFault) {
    auto board = Storyboard::fromJson("Typed", nlohmann::json::parse(R"({"scenes": [
        {"id": "a", "class": "NavigationController", "storyboardIdentifier": "A", "rootViewController": 7}]})"));
    ASSERT_TRUE(board);
    // rootViewController must name a scene; a number is refused only when the scene is
    // instantiated.
    EXPECT_DEATH(board->instantiateViewController("A"), "Storyboard 'Typed': malformed storyboard");
    // A colour component of the wrong type falls back to its default instead of throwing.
    EXPECT_EQ(Color::fromJson({{"red", 1}, {"green", 0}, {"blue", 0}, {"alpha", "opaque"}}), Color::red());
}

// A segue can lead into a scene of another storyboard, and the presented controller reports that
// storyboard as its own.
TEST_F(StoryboardTest, SeguesLeadIntoReferencedStoryboards) {
    auto detail = storyboard->instantiateViewController("Detail");
    showWindow(detail);
    detail->performSegue("Elsewhere", nullptr);
    advance(1);
    auto presented = detail->presentedViewController();
    ASSERT_TRUE(presented);
    EXPECT_EQ(presented->title(), "Start");
    EXPECT_EQ(presented->storyboard()->name(), "Other");
    EXPECT_TRUE(Input::find("Another storyboard"));
}

namespace {

// A pager that stretches its pages under the dots once laid out, as the tutorial's pager does.
class StretchingPager : public PageViewController {
public:
    static std::shared_ptr<StretchingPager> create() {
        return std::shared_ptr<StretchingPager>(new StretchingPager);
    }
    // Sets the first page once the view loads, from the data source the storyboard connected
    // through an outlet.
    void viewDidLoad() override {
        auto pages = std::dynamic_pointer_cast<TestPages>(std::dynamic_pointer_cast<Object>(dataSource()));
        setViewControllers({pages->pages[0]}, PageViewControllerNavigationDirection::forward, true);
    }
    // Runs after each layout pass. It finds the first ScrollView and the first PageControl among
    // the view's subviews, stretches the scroll view over the whole view and brings the dots to
    // the front. It counts each pass in which both were found.
    void viewDidLayoutSubviews() override {
        std::shared_ptr<ScrollView> scroll;
        std::shared_ptr<PageControl> dots;
        for (const auto& v : view()->subviews()) {
            if (!scroll)
                scroll = std::dynamic_pointer_cast<ScrollView>(v);
            if (!dots)
                dots = std::dynamic_pointer_cast<PageControl>(v);
        }
        if (scroll && dots) {
            scroll->setFrame(view()->bounds());
            view()->bringSubviewToFront(dots);
            ++stretched;
        }
    }
    int stretched = 0;
};

class Host : public ViewController {
public:
    static std::shared_ptr<Host> create() { return std::shared_ptr<Host>(new Host); }
    // Keeps the destination of the embed segue, which is prepared while the host's view loads.
    void prepareForSegue(const StoryboardSegue& segue, const std::shared_ptr<Object>&) override {
        pager = std::dynamic_pointer_cast<StretchingPager>(segue.destination());
    }
    std::shared_ptr<StretchingPager> pager;
};

} // namespace

TEST_F(StoryboardTest, EmbeddedPagerIsCapturedAndLaysItsPagesUnderTheDots) {
    ClassRegistry::shared().registerClass<StretchingPager>("StretchingPager", "PageViewController",
                                                           [] { return StretchingPager::create(); });
    ClassRegistry::shared().registerClass<Host>("Host", "ViewController", [] { return Host::create(); });
    // The host's box view is the embed segue's container, so the pager's view takes its 375 by 500
    // frame. The pager's data source comes from a scene object through an outlet.
    auto board =
        Storyboard::fromJson("Tutorialish", nlohmann::json::parse(R"({"initialScene": "host", "scenes": [
        {"id": "host", "class": "Host",
         "view": {"subviews": [{"class": "View", "id": "box", "frame": [0, 0, 375, 500]}]},
         "segues": [{"kind": "embed", "container": "box", "destination": "pager"}]},
        {"id": "pager", "class": "StretchingPager",
         "objects": [{"id": "pages", "class": "TestPages"}],
         "outlets": [{"property": "dataSource", "destination": "pages"}]}]})"));
    ASSERT_TRUE(board);
    auto host = std::dynamic_pointer_cast<Host>(board->instantiateInitialViewController());
    host->loadViewIfNeeded();
    ASSERT_TRUE(host->pager); // captured while the host's view loaded
    showWindow(host);
    advance(1);
    auto pager = host->pager;
    // At least one layout pass found both subviews and rearranged them.
    EXPECT_GE(pager->stretched, 1);
    EXPECT_EQ(pager->scrollView()->frame(), pager->view()->bounds());
    EXPECT_EQ(pager->view()->subviews().back(), pager->pageControl());
    EXPECT_EQ(pager->view()->frame(), Rect(0, 0, 375, 500));
    EXPECT_EQ(pager->pageControl()->numberOfPages(), 3);
    // Swiping on the pages reaches the pager through the touches.
    EXPECT_TRUE(Input::swipePage(true, true));
    EXPECT_EQ(pager->pageControl()->currentPage(), 1);
}

// A scene's tap recognizer is placed on its view and calls its target's action when it ends; the
// keys that say so are not taken for properties of the recognizer.
TEST_F(StoryboardTest, GestureRecognizerOfASceneCallsItsActionOnATap) {
    std::string error;
    auto board = Storyboard::fromJson("Gestures", nlohmann::json::parse(R"({
        "scenes": [ { "id": "list", "class": "TestListController", "storyboardIdentifier": "List",
                      "view": { "class": "View", "id": "root", "frame": [0, 0, 375, 667] },
                      "gestureRecognizers": [
                        { "id": "tap", "class": "TapGestureRecognizer", "view": "root", "destination": "self",
                          "selector": "onOpenPressed", "cancelsTouchesInView": false } ],
                      "segues": [ { "identifier": "ShowDetail", "kind": "present", "destination": "list" } ] } ] })"),
                                      &error);
    ASSERT_TRUE(board) << error;
    auto list = std::dynamic_pointer_cast<TestListController>(board->instantiateViewController("List"));
    ASSERT_TRUE(list);
    showWindow(list);
    ASSERT_EQ(list->view()->gestureRecognizers().size(), 1u);
    // cancelsTouchesInView is applied from its key, while view, destination and selector set where
    // the recognizer goes and what it calls.
    EXPECT_FALSE(list->view()->gestureRecognizers()[0]->cancelsTouchesInView());
    ASSERT_TRUE(Input::tapAt({100, 100}));
    // The tap's action is followed by the preparation for ShowDetail, the segue this scene
    // defines.
    EXPECT_EQ(list->events,
              (std::vector<std::string>{"viewDidLoad", "onOpenPressed", "prepareForSegue ShowDetail"}));
}
