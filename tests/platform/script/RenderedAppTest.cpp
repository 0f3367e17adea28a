/*
 * Shows apps rendered by bundles in a window through RootView, and checks the resulting views. It
 * covers layout and styles, taps that reach onPress handlers, the element inspector, very deep and
 * very wide trees, and refused styles and node loops. RenderTree's colour parser and flat-list
 * parser are also tested on their own. RenderedAppTest::open builds a window and controller,
 * starts the bundle, adds a RootView for App sized to the controller's view, and waits for
 * content. Views are found by accessibility identifier, which carries a node's testID, and labels
 * are read through textOf.
 */
#include "tests/platform/script/ScriptFixture.h"

#include "platform/script/RenderTree.h"
#include "platform/script/RootView.h"
#include "platform/ui/Input.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

// Walks the views depth first with an explicit stack instead of recursion, and returns the first
// view with the identifier, or null if there is none.
std::shared_ptr<ui::View> find(const std::shared_ptr<ui::View>& root, const std::string& identifier) {
    std::vector<std::shared_ptr<ui::View>> stack{root};
    while (!stack.empty()) {
        auto v = stack.back();
        stack.pop_back();
        if (v->accessibilityIdentifier() == identifier)
            return v;
        for (const auto& sub : v->subviews())
            stack.push_back(sub);
    }
    return nullptr;
}

std::string textOf(const std::shared_ptr<ui::View>& view) {
    // A null view, a view that is not a Label, or a label with no text all read as "<no label>".
    auto label = std::dynamic_pointer_cast<ui::Label>(view);
    return label && label->text() ? *label->text() : std::string("<no label>");
}

// An application's root view in a window of the screen's size, as the host shows it.
class RenderedAppTest : public ScriptTest {
protected:
    std::shared_ptr<js::RootView> open(const std::string& bundleName) {
        window = ui::Window::create();
        auto controller = ui::ViewController::create();
        window->setRootViewController(controller);
        window->makeKeyAndVisible();
        // start creates the bridge that RootView::create is then given, and the root takes the
        // controller view's bounds as its frame.
        start(bundle(bundleName));
        root = js::RootView::create(bridge, "App", nullptr, controller->view()->bounds());
        controller->view()->addSubview(root);
        // The wait is an EXPECT, so a bundle that never renders fails the test but still returns
        // the root.
        EXPECT_TRUE(pumpUntil([&] { return root->contentView() != nullptr; }));
        return root;
    }
    std::string text(const std::string& id) { return textOf(find(root, id)); }
    void TearDown() override {
        // Releases the root view and the window before the fixture's own teardown runs.
        root = nullptr;
        window = nullptr;
        ScriptTest::TearDown();
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<js::RootView> root;
};

} // namespace

TEST_F(RenderedAppTest, StylesColourSizeAndPlaceTheNodesBelowTheStatusBar) {
    open("press.js");
    const auto screen = root->bounds();
    // Gives a node's frame in root coordinates, converted from its own bounds, so nesting makes no
    // difference.
    auto frame = [&](const std::string& id) {
        return find(root, id)->convert(find(root, id)->bounds(), root.get());
    };

    // The SafeAreaView fills the screen (flex) on its own background; its content starts below the
    // status bar and inside its padding.
    auto safe = find(root, "screen");
    EXPECT_EQ(frame("screen"), screen);
    EXPECT_EQ(safe->backgroundColor(), ui::Color(0x1E / 255.0, 0x3E / 255.0, 0x4F / 255.0));
    auto count = std::dynamic_pointer_cast<ui::Label>(find(root, "count"));
    ASSERT_TRUE(count);
    // count sits inside 10 of padding and below the status bar, so y is 10 plus statusBarHeight,
    // and its width loses 10 on each side.
    EXPECT_EQ(frame("count").origin, (ui::Point{10, 10 + js::RootView::statusBarHeight}));
    EXPECT_EQ(frame("count").width(), screen.width() - 20);
    EXPECT_EQ(*count->text(), "Count: 0");
    // Style lists merge, null entries skipped.
    EXPECT_EQ(count->textColor(), ui::Color::white());
    EXPECT_EQ(count->fontSize(), 24);
    EXPECT_EQ(count->fontWeight(), ui::FontWeight::bold);
    EXPECT_EQ(count->textAlignment(), ui::TextAlignment::center);

    // Height and margin.
    const auto plus = frame("plus");
    EXPECT_EQ(plus.height(), 44);
    // plus has a margin of 4, which puts it at x 14 (10 of padding plus 4) and 4 below count.
    EXPECT_EQ(plus.origin.x, 14);
    EXPECT_EQ(plus.origin.y, frame("count").maxY() + 4);
    EXPECT_EQ(find(root, "plus")->backgroundColor(), ui::Color(40 / 255.0, 120 / 255.0, 200 / 255.0));
    EXPECT_EQ(frame("minus").origin.y, plus.maxY() + 4);

    // A Text's padding keeps its text clear of the edges of its background.
    auto inert = find(root, "inert");
    EXPECT_EQ(inert->backgroundColor(), ui::Color::white());
    ASSERT_EQ(inert->subviews().size(), 1u);
    // The Text's label sits at (6, 6) inside its background.
    EXPECT_EQ(inert->subviews()[0]->frame().origin, (ui::Point{6, 6}));

    // flex: 1 takes the height left in the column, down to the padding's edge.
    EXPECT_EQ(frame("filler").origin.y, frame("inert").maxY());
    EXPECT_EQ(frame("filler").maxY(), screen.height() - 10);
    EXPECT_EQ(find(root, "filler")->backgroundColor(), ui::Color(0, 0, 0, 128 / 255.0));

    // In landscape the phone has no status bar: the content moves up.
    window->setFrame(ui::Rect(0, 0, 667, 375));
    // layoutIfNeeded runs while the screen reports landscape; the screen is then put back to
    // portrait, and the frames keep the landscape layout.
    ui::Screen::main()->setBounds(ui::Rect(0, 0, 667, 375));
    root->setFrame(ui::Rect(0, 0, 667, 375));
    root->layoutIfNeeded();
    ui::Screen::main()->setBounds(ui::Rect(0, 0, 375, 667));
    EXPECT_EQ(frame("count").origin, (ui::Point{10, 10}));
    EXPECT_EQ(frame("filler").maxY(), 375 - 10);
}

TEST_F(RenderedAppTest, ATapByIdTextOrPointCallsTheOnPressOfTheNodeOrOfItsNearestAncestorWithOne) {
    open("press.js");
    EXPECT_TRUE(ui::Input::tap("plus"));
    // The handler logs the new count, and the label follows on a later render, hence the pump.
    ASSERT_TRUE(waitConsole("count 1"));
    ASSERT_TRUE(pumpUntil([&] { return text("count") == "Count: 1"; }));

    // By text: the Text has a handler of its own.
    EXPECT_TRUE(ui::Input::tap("Take one"));
    ASSERT_TRUE(pumpUntil([&] { return text("count") == "Count: 0"; }));

    // At a point on the label inside "plus", which has no handler: the press goes to "plus".
    auto label = find(root, "plus_label");
    // The centre of plus_label is converted with a null target, the coordinate space that tapAt
    // takes.
    auto centre =
        label->convert(ui::Point{label->bounds().width() / 2, label->bounds().height() / 2}, nullptr);
    EXPECT_TRUE(ui::Input::tapAt(centre));
    ASSERT_TRUE(pumpUntil([&] { return text("count") == "Count: 1"; }));

    // A node with no handler on its way up calls nothing.
    oslog::ConsoleLog::clear();
    EXPECT_TRUE(ui::Input::tap("Nothing here"));
    EXPECT_TRUE(ui::Input::tap("filler"));
    EXPECT_TRUE(run("console.log('after the taps')", "after the taps"));
    // Clearing the log and then logging once shows that the taps on a handlerless Text and on
    // filler logged nothing.
    EXPECT_EQ(oslog::ConsoleLog::messages(), std::vector<std::string>{"after the taps"});
    EXPECT_EQ(text("count"), "Count: 1");
    EXPECT_FALSE(bridge->errorScreen()->isShowing());

    // A render that drops the handler drops it for taps too.
    EXPECT_TRUE(ui::Input::tap("lock"));
    ASSERT_TRUE(waitConsole("count 1 locked"));
    // Until the locked tree is shown, a tap still reaches the handler shown.
    ASSERT_TRUE(pumpUntil([&] {
        // Waits until plus in the tree that is shown has handler 0, which the tree holds once the
        // handler has been dropped.
        for (const auto& node : root->tree().nodes)
            if (node.testID == "plus")
                return node.handler == 0;
        return false;
    }));
    oslog::ConsoleLog::clear();
    EXPECT_TRUE(ui::Input::tap("plus"));
    EXPECT_TRUE(run("console.log('after the locked tap')", "after the locked tap"));
    // The tap now reaches nothing: nothing is logged and the count stays at 1.
    EXPECT_EQ(oslog::ConsoleLog::messages(), std::vector<std::string>{"after the locked tap"});
    EXPECT_EQ(text("count"), "Count: 1");

    // A press for a start that has ended reaches nothing.
    bridge->reload();
    // runCount 2 marks the second start, whose count begins again at 0; a tap then presses the new
    // start's handler.
    ASSERT_TRUE(pumpUntil([&] { return root->runCount() == 2 && text("count") == "Count: 0"; }));
    EXPECT_TRUE(ui::Input::tap("plus"));
    ASSERT_TRUE(pumpUntil([&] { return text("count") == "Count: 1"; }));
}

TEST_F(RenderedAppTest, TheInspectorSelectsWhatIsTappedAndDescribesItInAPanelThatATapMoves) {
    open("press.js");
    bridge->devSettings()->toggleElementInspector();
    ASSERT_TRUE(root->isInspectorShown());
    oslog::ConsoleLog::clear();

    // A tap selects instead of pressing.
    EXPECT_TRUE(ui::Input::tap("Add one"));
    auto selected = root->inspectedNode();
    ASSERT_TRUE(selected);
    // The tap by text selects the Text plus_label itself, not its pressable parent.
    EXPECT_EQ(root->tree().nodes[*selected].testID, "plus_label");
    auto highlight = find(root, js::RootView::inspectorHighlightIdentifier);
    ASSERT_TRUE(highlight);
    // The highlight takes the selected node's frame and has a visible border.
    EXPECT_EQ(highlight->frame(), root->frameOfNode(*selected));
    EXPECT_GT(highlight->layer()->borderWidth(), 0);
    auto panel = find(root, js::RootView::inspectorPanelIdentifier);
    ASSERT_TRUE(panel);
    // Each panel line is a label; for a Text they read kind, testID, frame, style and text.
    std::vector<std::string> lines;
    for (const auto& line : panel->subviews())
        lines.push_back(textOf(line));
    const auto f = root->frameOfNode(*selected);
    // Frame figures are cut to integers by static_cast, so 14.7 shows as 14.
    auto n = [](double v) { return std::to_string(static_cast<int>(v)); };
    EXPECT_EQ(lines, (std::vector<std::string>{"Text", "testID: plus_label",
                                               "frame: x " + n(f.origin.x) + ", y " + n(f.origin.y) +
                                                   ", width " + n(f.width()) + ", height " + n(f.height()),
                                               "style: none", "text: Add one"}));
    EXPECT_EQ(text("count"), "Count: 0");

    EXPECT_TRUE(ui::Input::tap("plus"));
    ASSERT_TRUE(root->inspectedNode());
    panel = find(root, js::RootView::inspectorPanelIdentifier);
    EXPECT_EQ(textOf(panel->subviews()[1]), "testID: plus");
    // Colours show as upper-case hex, and a node with a handler shows onPress: yes.
    EXPECT_EQ(textOf(panel->subviews()[3]), "style: backgroundColor #2878C8, margin 4, height 44");
    EXPECT_EQ(textOf(panel->subviews()[4]), "onPress: yes");

    // The panel starts at the bottom; a tap on it moves it to the top, and back.
    EXPECT_GT(panel->frame().origin.y, root->bounds().height() / 2);
    EXPECT_TRUE(ui::Input::tap(panel));
    EXPECT_LT(panel->frame().maxY(), root->bounds().height() / 2);
    EXPECT_EQ(textOf(panel->subviews()[1]), "testID: plus");
    EXPECT_TRUE(ui::Input::tap(panel));
    EXPECT_GT(panel->frame().origin.y, root->bounds().height() / 2);
    // None of the taps reached a handler: the script, done with all that came before, logged nothing.
    EXPECT_TRUE(run("console.log('after the taps')", "after the taps"));
    EXPECT_EQ(oslog::ConsoleLog::messages(), std::vector<std::string>{"after the taps"});

    // Hidden again, the inspector leaves nothing behind and taps press again.
    bridge->devSettings()->toggleElementInspector();
    EXPECT_FALSE(find(root, js::RootView::inspectorPanelIdentifier));
    EXPECT_FALSE(find(root, js::RootView::inspectorHighlightIdentifier));
    EXPECT_TRUE(ui::Input::tap("plus"));
    ASSERT_TRUE(pumpUntil([&] { return text("count") == "Count: 1"; }));
    EXPECT_EQ(text("count"), "Count: 1");
}

TEST_F(RenderedAppTest, DeepAndWideTreesAreShownWithShallowViews) {
    open("deep.js");
    // Runs the bundle's showDeep with 10000; the tree must reach 10001 nodes, and the wait is
    // raised to 60 s for trees this large.
    bridge->enqueueCall("showDeep", {10000});
    ASSERT_TRUE(pumpUntil([&] { return root->tree().nodes.size() == 10001; }, 60));
    auto bottom = find(root, "bottom");
    ASSERT_TRUE(bottom);
    EXPECT_EQ(textOf(bottom), "bottom of 10000");
    // bottom sits at the root's origin, so the nesting adds no offset.
    EXPECT_EQ(bottom->convert(ui::Point{0, 0}, root.get()), (ui::Point{0, 0}));
    int depth = 0;
    // Counts the superviews from bottom up to root; however deep the nodes go, the views may nest
    // at most maxViewDepth + 1 levels.
    for (auto v = bottom; v && v != root; v = v->superview())
        ++depth;
    EXPECT_LE(depth, js::RootView::maxViewDepth + 1);
    EXPECT_TRUE(find(root, "level_9999"));

    // A wide tree of 10000 rows replaces the deep one; the rows must stack downwards and the deep
    // tree's bottom must be gone.
    bridge->enqueueCall("showWide", {10000});
    ASSERT_TRUE(pumpUntil([&] { return find(root, "row_9999") != nullptr; }, 60));
    auto last = find(root, "row_9999");
    ASSERT_TRUE(last);
    EXPECT_EQ(textOf(last), "Row 9999");
    EXPECT_GT(last->frame().origin.y, find(root, "row_9998")->frame().origin.y);
    EXPECT_FALSE(find(root, "bottom"));
}

TEST_F(RenderedAppTest, StyleValuesThatCannotBeUsedAreLeftOutWithAWarning) {
    open("deep.js");
    bridge->enqueueScript(
        R"(globalThis.bad = { type: 'View', props: { testID: 'odd', style: { backgroundColor: 'sky', fontSize: -3,
            padding: '8', height: 'tall', textAlign: 'middle', flex: 1, colour: 'red' } } };)");
    // A null render comes first, followed by a wait for an empty tree, so the search for odd below
    // can only match the new render.
    bridge->enqueueCall("AppRegistry.render", {root->rootTag(), nullptr});
    ASSERT_TRUE(pumpUntil([&] { return root->tree().nodes.empty(); }));
    bridge->enqueueScript("AppRegistry.render(" + std::to_string(root->rootTag()) + ", bad)");
    ASSERT_TRUE(pumpUntil([&] { return find(root, "odd") != nullptr; }));
    // Only usable values stay: padding '8' is read as 8 and flex is kept, while sky and tall are
    // left out.
    auto style = root->tree().nodes[0].style;
    EXPECT_FALSE(style.backgroundColor);
    EXPECT_EQ(style.padding, 8);
    EXPECT_TRUE(style.flex);
    EXPECT_FALSE(style.height);
    // Each value left out is reported on the console with the property, the node's type and
    // testID, the accepted form and what was given.
    EXPECT_TRUE(
        hasConsole("AppRegistry.render: style.backgroundColor of View \"odd\" must be a colour such as "
                   "\"#1E3E4F\", \"rgba(30, 62, 79, 0.5)\" or \"white\", got \"sky\"; left out"));
    EXPECT_TRUE(
        hasConsole("AppRegistry.render: style.height of View \"odd\" must be a number from 0 to 1000000, "
                   "got \"tall\"; left out"));
    EXPECT_TRUE(hasConsole("AppRegistry.render: style.textAlign of View \"odd\" must be \"auto\", \"left\", "
                           "\"center\", \"right\" or \"justify\", got \"middle\"; left out"));
    // Values that are left out only warn; they never reach the error screen.
    EXPECT_FALSE(bridge->errorScreen()->isShowing());

    // A node inside itself is refused with an error, not walked forever.
    bridge->enqueueScript("const loop = { type: 'View', children: [] }; loop.children.push(loop);"
                          "AppRegistry.render(" +
                          std::to_string(root->rootTag()) + ", loop)");
    ASSERT_TRUE(showsError());
    EXPECT_NE(bridge->errorScreen()->message().find("a node is inside itself"), std::string::npos)
        << bridge->errorScreen()->message();
    // Dismissed before the next case, so the showsError that follows has to see a new error.
    bridge->errorScreen()->dismiss();
    bridge->enqueueScript("const list = []; list.push(list);"
                          "AppRegistry.render(" +
                          std::to_string(root->rootTag()) + ", list)");
    ASSERT_TRUE(showsError());
    EXPECT_NE(bridge->errorScreen()->message().find("a list of nodes is inside itself"), std::string::npos)
        << bridge->errorScreen()->message();
    // A tree that uses one node twice is no loop.
    bridge->errorScreen()->dismiss();
    // The same object appears twice, a repeat but not a cycle, and renders as two nodes.
    bridge->enqueueScript("const twice = { type: 'Text', props: { text: 'again' } };"
                          "AppRegistry.render(" +
                          std::to_string(root->rootTag()) + ", [twice, [twice]])");
    ASSERT_TRUE(pumpUntil([&] { return root->tree().nodes.size() == 2; }));
    EXPECT_FALSE(bridge->errorScreen()->isShowing());
}

TEST(RenderTreeTest, ColoursAsScriptsWriteThem) {
    struct Case {
        const char* text;
        std::optional<ui::Color> colour;
    } cases[] = {
        {"#fff", ui::Color::white()},
        {"#0000", ui::Color::clear()},
        {"#1E3E4F", ui::Color(30 / 255.0, 62 / 255.0, 79 / 255.0)},
        {" #1e3e4f80 ", ui::Color(30 / 255.0, 62 / 255.0, 79 / 255.0, 128 / 255.0)},
        {"rgb(255, 0, 0)", ui::Color::red()},
        {"RGBA(0,0,255,0.5)", ui::Color(0, 0, 1, 0.5)},
        {"transparent", ui::Color::clear()},
        {"white", ui::Color::white()},
        {"#12345", std::nullopt},
        {"#ggg", std::nullopt},
        {"rgb(256, 0, 0)", std::nullopt},
        {"rgba(0, 0, 0)", std::nullopt},
        {"rgb(1, 2, 3", std::nullopt},
        {"rgba(0, 0, 0, 2)", std::nullopt},
        {"", std::nullopt},
        {"sky", std::nullopt},
        {"#", std::nullopt},
    };
    // 3-, 4-, 6- and 8-digit hex, surrounding spaces, rgb and rgba in either case, and names all
    // parse. Five digits, bad hex digits, a channel over 255, rgba without alpha, a missing
    // parenthesis, alpha over 1, empty text and unknown names give nullopt.
    for (const auto& c : cases)
        EXPECT_EQ(js::RenderTree::parseColor(c.text), c.colour) << c.text;
}

TEST(RenderTreeTest, AFlatListThatIsNotATreeIsRefusedWithTheReason) {
    struct Case {
        const char* flat;
        const char* error;
    } cases[] = {
        {"[0,-1,null,null,0,0,1,0,\"a\",\"b\",7,0]", ""},
        {"[]", ""},
        {"{}", "an object in the list"},
        {"[0,-1,null,null,0,0,0,1,null,null,0,0]", "a parent must be -1 or an earlier node, got 1 (node 1)"},
        {"[0,-2,null,null,0,0]", "a parent must be -1 or an earlier node, got -2 (node 0)"},
        {"[4,-1,null,null,0,0]", "a node kind must be 0 to 3, got 4"},
        {"[1,-1,null,\"t\",0,0,0,0,null,null,0,0]", "a text cannot hold nodes (node 1)"},
        {"[0,-1,null,null,0,1,5,1]", "a style key must be text, got 5 (node 0)"},
        {"[0,-1,null,null,0]", "the list ends inside a node (node 0)"},
        {"[0,-1,[1],null,0,0]", "a list in the list (node 0)"},
        {"[0,-1,3,null,0,0]", "a testID must be text or null, got 3 (node 0)"},
        {"[0,-1,null,null,-1,0]", "a handler id must be a whole number, got -1 (node 0)"},
        {"[0,-1", "not JSON at byte"},
        {"5", "a value outside the list"},
    };
    // An empty error in a case means the list must parse; otherwise the parse must fail with an
    // error that begins with that text.
    for (const auto& c : cases) {
        std::string error;
        auto tree = js::RenderTree::parse(c.flat, &error);
        if (std::string(c.error).empty()) {
            EXPECT_TRUE(tree) << c.flat << ": " << error;
        } else {
            EXPECT_FALSE(tree) << c.flat;
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.flat << ": " << error;
        }
    }
    // Reads as two nodes. The first is kind 0, parent -1, testID a, no text, handler 3, one style
    // pair flex 1. The second is kind 3 (plainText), parent 0, no testID, text x, handler 0, no
    // style pairs.
    auto tree = js::RenderTree::parse("[0,-1,\"a\",null,3,1,\"flex\",1,3,0,null,\"x\",0,0]");
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->nodes.size(), 2u);
    EXPECT_EQ(tree->nodes[0].testID, "a");
    EXPECT_EQ(tree->nodes[0].handler, 3u);
    EXPECT_TRUE(tree->nodes[0].style.flex);
    EXPECT_EQ(tree->nodes[1].kind, js::RenderNode::Kind::plainText);
    EXPECT_EQ(tree->nodes[1].parent, 0);
    EXPECT_EQ(tree->nodes[1].text, "x");
}
