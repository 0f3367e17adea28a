/*
 * Declares the table controller, which is its own table's data source and delegate by inheriting
 * both interfaces. Subclasses override numberOfRowsInSection and cellForRowAt to fill the table.
 * The table is made lazily through tableView() and kept in m_tableView. Clearing the selection on
 * appearance is on by default.
 */
#pragma once

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace ui {

// A screen whose view is a table, with itself as the table's data source and delegate.
class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    static std::shared_ptr<TableViewController> create(TableViewStyle style = TableViewStyle::plain);

    std::shared_ptr<TableView> tableView();
    bool clearsSelectionOnViewWillAppear() const { return m_clearsSelection; }
    void setClearsSelectionOnViewWillAppear(bool clears) { m_clearsSelection = clears; }

    int numberOfRowsInSection(TableView& tableView, int section) override;
    std::shared_ptr<TableViewCell> cellForRowAt(TableView& tableView, const IndexPath& indexPath) override;

    void loadView() override;
    void viewWillAppear(bool animated) override;

protected:
    explicit TableViewController(TableViewStyle style = TableViewStyle::plain) : m_style(style) {}

private:
    TableViewStyle m_style;
    std::shared_ptr<TableView> m_tableView;
    bool m_clearsSelection = true;
};

} // namespace ui
