/*
 * Test doubles that a storyboard can build by class name; registerTestClasses tells the shared
 * ClassRegistry how to create each one, names its superclass, and binds its outlets, actions and
 * properties. The list controller records lifecycle, button and segue calls in events; its open
 * action performs "ShowDetail", and prepareForSegue hands the detail controller the text it copies
 * into its message label once its view loads. The table controller dequeues "Cell" cells as
 * TestCell, fills their label from names and records selected rows. TestPages supplies a page view
 * controller with three titled pages and records its transition callbacks. Outlets are weak
 * pointers and own nothing.
 */
#pragma once

#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageViewController.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewController.h"

#include <string>
#include <vector>

namespace uitest {

// A scene object made by the storyboard with a property set by name.
class TestHelper : public ui::Object {
public:
    static std::shared_ptr<TestHelper> create() { return std::shared_ptr<TestHelper>(new TestHelper); }
    // Set through the "flavour" property registered below, from the JSON string in the storyboard
    // value.
    std::string flavour;
};

class TestListController : public ui::ViewController {
public:
    static std::shared_ptr<TestListController> create() {
        return std::shared_ptr<TestListController>(new TestListController);
    }
    // Only records the call; the base version is not invoked.
    void viewDidLoad() override { events.push_back("viewDidLoad"); }
    void prepareForSegue(const ui::StoryboardSegue& segue,
                         const std::shared_ptr<ui::Object>& sender) override;
    // The press is pushed before the segue starts, so events lists it before anything
    // prepareForSegue adds.
    void onOpenPressed(const std::shared_ptr<ui::Object>& sender) {
        events.push_back("onOpenPressed");
        performSegue("ShowDetail", sender);
    }

    std::weak_ptr<ui::Label> heading;
    std::weak_ptr<ui::Button> openButton;
    std::weak_ptr<ui::Switch> devMode;
    std::weak_ptr<TestHelper> helper;
    std::vector<std::string> events;
    // The only owning reference here; prepareForSegue fills it for embed segues alone.
    std::shared_ptr<ui::ViewController> embedded;
};

class TestDetailController : public ui::ViewController {
public:
    static std::shared_ptr<TestDetailController> create() {
        return std::shared_ptr<TestDetailController>(new TestDetailController);
    }
    // The text is read only here, so it must be set before the view loads (prepareForSegue does
    // this). A released label is skipped.
    void viewDidLoad() override {
        if (auto m = message.lock())
            m->setText(text);
    }
    void onWarnPressed() {
        auto alert = ui::AlertController::create(std::string("Careful"), std::string("Really?"),
                                                 ui::AlertControllerStyle::alert);
        alert->addAction(ui::AlertAction::create(std::string("OK"), ui::AlertActionStyle::defaultStyle,
                                                 [this](const std::shared_ptr<ui::AlertAction>&) {
                                                     if (auto m = message.lock())
                                                         m->setText(std::string("Confirmed"));
                                                 }));
        // Presents animated, so the alert appears only as the clock advances.
        present(alert, true);
    }
    std::weak_ptr<ui::Label> message;
    std::string text;
};

inline void TestListController::prepareForSegue(const ui::StoryboardSegue& segue,
                                                const std::shared_ptr<ui::Object>&) {
    // A segue with no identifier logs "prepareForSegue " with a trailing space, because value_or
    // gives an empty string.
    events.push_back("prepareForSegue " + segue.identifier().value_or(""));
    // The cast is null for any other destination type, so only a detail controller receives the
    // text.
    if (auto detail = std::dynamic_pointer_cast<TestDetailController>(segue.destination()))
        detail->text = "Opened from the list";
    // Only embed segues keep their destination; other kinds leave embedded unchanged.
    if (segue.kind() == ui::SegueKind::embed)
        embedded = segue.destination();
}

class TestCell : public ui::TableViewCell {
public:
    static std::shared_ptr<TestCell> create() { return std::shared_ptr<TestCell>(new TestCell); }
    // Logs each change, then calls the base so the cell's own highlight handling still runs.
    void setHighlighted(bool highlighted, bool animated) override {
        highlights.push_back(highlighted);
        TableViewCell::setHighlighted(highlighted, animated);
    }
    // Marks that the cell was woken from the storyboard; the base version is not called.
    void awakeFromNib() override { awoken = true; }
    std::weak_ptr<ui::Label> nameLabel;
    std::vector<bool> highlights;
    bool awoken = false;

private:
    // Private, so cells come only from create, starting with a 320 × 44 frame.
    TestCell() : TableViewCell({0, 0, 320, 44}) {}
};

class TestTableController : public ui::TableViewController {
public:
    static std::shared_ptr<TestTableController> create() {
        return std::shared_ptr<TestTableController>(new TestTableController);
    }
    // The section is ignored; the row count is the size of names, 3 by default.
    int numberOfRowsInSection(ui::TableView&, int) override { return int(names.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& table,
                                                    const ui::IndexPath& path) override {
        // The storyboard's "Cell" prototype must be a TestCell with nameLabel connected. Neither
        // the cast result nor the locked label is checked before use.
        auto cell = std::dynamic_pointer_cast<TestCell>(table.dequeueReusableCell("Cell", path));
        cell->nameLabel.lock()->setText(names[std::size_t(path.row)]);
        return cell;
    }
    void didSelectRowAt(ui::TableView&, const ui::IndexPath& path) override { selected.push_back(path.row); }
    std::vector<std::string> names{"Alpha", "Beta", "Gamma"};
    // Rows in the order they were selected.
    std::vector<int> selected;
};

// Three pages, with page dots; it records what the pager tells it.
class TestPages : public ui::Object,
                  public ui::PageViewControllerDataSource,
                  public ui::PageViewControllerDelegate {
public:
    // Makes three plain controllers titled "Page 1" to "Page 3"; the pager callbacks below are
    // answered from this list.
    static std::shared_ptr<TestPages> create() {
        auto p = std::shared_ptr<TestPages>(new TestPages);
        for (int i = 1; i <= 3; ++i) {
            auto page = ui::ViewController::create();
            page->setTitle("Page " + std::to_string(i));
            p->pages.push_back(page);
        }
        return p;
    }
    // Compares by pointer identity and returns -1 for a controller not in the list.
    int indexOf(const std::shared_ptr<ui::ViewController>& vc) const {
        for (std::size_t i = 0; i < pages.size(); ++i)
            if (pages[i] == vc)
                return int(i);
        return -1;
    }
    std::shared_ptr<ui::ViewController>
    viewControllerBefore(ui::PageViewController&, const std::shared_ptr<ui::ViewController>& vc) override {
        int i = indexOf(vc);
        // For Page 2 (index 1) this returns Page 1. Page 1 (index 0) and unknown controllers (-1)
        // get nullptr, so paging stops at the start.
        return i > 0 ? pages[std::size_t(i - 1)] : nullptr;
    }
    std::shared_ptr<ui::ViewController>
    viewControllerAfter(ui::PageViewController&, const std::shared_ptr<ui::ViewController>& vc) override {
        int i = indexOf(vc);
        // For Page 2 this returns Page 3. The last page, and any unknown controller, gets nullptr.
        return i >= 0 && i + 1 < int(pages.size()) ? pages[std::size_t(i + 1)] : nullptr;
    }
    // Reporting 3 as the count is what gives the pager its page dots.
    std::optional<int> presentationCount(ui::PageViewController&) override { return int(pages.size()); }
    int presentationIndex(ui::PageViewController& pager) override {
        // Index of the first shown page. It is 0 when nothing is shown or the page is unknown, so
        // the dots never get -1.
        return pager.viewControllers().empty() ? 0 : std::max(0, indexOf(pager.viewControllers().front()));
    }
    void willTransitionTo(ui::PageViewController&,
                          const std::vector<std::shared_ptr<ui::ViewController>>& pending) override {
        // Logs the title of the last pending controller, for example "will Page 2", or "will "
        // when it has no title.
        events.push_back("will " + pending.back()->title().value_or(""));
    }
    void didFinishAnimating(ui::PageViewController&, bool,
                            const std::vector<std::shared_ptr<ui::ViewController>>& previous,
                            bool completed) override {
        // Logs, for example, "completed from Page 1", or "abandoned from Page 1" when the swipe
        // was given up.
        events.push_back(std::string(completed ? "completed" : "abandoned") + " from " +
                         previous.back()->title().value_or(""));
    }
    std::vector<std::shared_ptr<ui::ViewController>> pages;
    std::vector<std::string> events;
};

// Must run before a storyboard names any of these classes. Each entry gives the class name, its
// superclass name and a factory, and the chained calls bind members by the names a storyboard
// uses.
inline void registerTestClasses() {
    auto& r = ui::ClassRegistry::shared();
    // The "flavour" property copies the value's JSON string into the field.
    r.registerClass<TestHelper>("TestHelper", "Object", [] {
         return TestHelper::create();
     }).property("flavour", [](TestHelper& h, const ui::Value& v) { h.flavour = v.json.get<std::string>(); });
    // The four outlets fill the weak pointers. The action is wrapped in a lambda so the sender is
    // passed through to onOpenPressed.
    r.registerClass<TestListController>("TestListController", "ViewController",
                                        [] { return TestListController::create(); })
        .outlet("heading", &TestListController::heading)
        .outlet("openButton", &TestListController::openButton)
        .outlet("devMode", &TestListController::devMode)
        .outlet("helper", &TestListController::helper)
        .action("onOpenPressed",
                [](TestListController& c, const std::shared_ptr<ui::Object>& s) { c.onOpenPressed(s); });
    // onWarnPressed takes no sender, so its member pointer is bound directly.
    r.registerClass<TestDetailController>("TestDetailController", "ViewController",
                                          [] { return TestDetailController::create(); })
        .outlet("message", &TestDetailController::message)
        .action("onWarnPressed", &TestDetailController::onWarnPressed);
    // Only nameLabel is bound; cellForRowAt relies on it being filled.
    r.registerClass<TestCell>("TestCell", "TableViewCell", [] {
         return TestCell::create();
     }).outlet("nameLabel", &TestCell::nameLabel);
    // Registered with no outlets or actions; its table methods are reached through the base class.
    r.registerClass<TestTableController>("TestTableController", "TableViewController",
                                         [] { return TestTableController::create(); });
    // A plain Object with nothing bound; the storyboard only needs to be able to create it.
    r.registerClass<TestPages>("TestPages", "Object", [] { return TestPages::create(); });
}

} // namespace uitest
