/*
 * Gives a view controller a table as its view. loadView either takes the storyboard's view, which
 * must be a table, or makes a table the size of the main screen. It then sets the controller as
 * data source and delegate unless those are already set. The default data source has no rows, and
 * each appearance can clear the selection.
 */
#include "platform/ui/TableViewController.h"

#include "platform/foundation/FatalError.h"
#include "platform/ui/Screen.h"

namespace ui {

std::shared_ptr<TableViewController> TableViewController::create(TableViewStyle style) {
    return std::shared_ptr<TableViewController>(new TableViewController(style));
}

std::shared_ptr<TableView> TableViewController::tableView() {
    // Loads the view first, so the table exists from the first call.
    loadViewIfNeeded();
    return m_tableView;
}

void TableViewController::loadView() {
    if (storyboard()) {
        ViewController::loadView();
        m_tableView = std::dynamic_pointer_cast<TableView>(viewIfLoaded());
        // A storyboard view of any other type ends the program.
        if (!m_tableView)
            fnd::fatalError("-[" + className() + " loadView] loaded a view that is not a table view");
    } else {
        m_tableView = TableView::create(Screen::main()->bounds(), m_style);
        m_tableView->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight);
        setView(m_tableView);
    }
    // The shared pointer is cast to the controller so it can be handed out as both interface
    // pointers; the table keeps only weak references to them.
    auto self = std::dynamic_pointer_cast<TableViewController>(shared_from_this());
    // Data sources and delegates already connected, such as by the storyboard, are kept.
    if (!m_tableView->dataSource())
        m_tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    if (!m_tableView->delegate())
        m_tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
}

int TableViewController::numberOfRowsInSection(TableView& tableView, int section) {
    (void)tableView, (void)section;
    return 0;
}

std::shared_ptr<TableViewCell> TableViewController::cellForRowAt(TableView& tableView,
                                                                 const IndexPath& indexPath) {
    (void)tableView, (void)indexPath;
    return TableViewCell::create();
}

void TableViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Skipped while the view is not loaded, since m_tableView is still null then.
    if (m_clearsSelection && m_tableView)
        if (auto selected = m_tableView->indexPathForSelectedRow())
            m_tableView->deselectRow(*selected, animated);
}

} // namespace ui
