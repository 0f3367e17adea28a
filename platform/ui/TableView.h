/*
 * Declares the table view together with the two interfaces it calls. The data source supplies
 * section counts, row counts and the cell for each row. The delegate supplies row heights and is
 * asked and told about highlighting and selection. Both are held weakly, so the table never keeps
 * them alive and acts as if they were unset once they are gone, while it owns its cells,
 * factories, reuse pools and background view.
 */
#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class TableView;

// Only numberOfRowsInSection and cellForRowAt must be written; a data source that does not
// override numberOfSections has one section.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView& tableView) {
        (void)tableView;
        return 1;
    }
    virtual int numberOfRowsInSection(TableView& tableView, int section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRowAt(TableView& tableView, const IndexPath& indexPath) = 0;
};

// Every operation has a default: no height of its own, highlighting allowed, and notifications
// that do nothing.
class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    // nullopt means the table's rowHeight is used for this row.
    virtual std::optional<double> heightForRowAt(TableView& tableView, const IndexPath& indexPath) {
        (void)tableView, (void)indexPath;
        return std::nullopt;
    }
    // Returning false keeps the touch from highlighting the row, and so from selecting it.
    virtual bool shouldHighlightRowAt(TableView& tableView, const IndexPath& indexPath) {
        (void)tableView, (void)indexPath;
        return true;
    }
    virtual void didHighlightRowAt(TableView& tableView, const IndexPath& indexPath) {
        (void)tableView, (void)indexPath;
    }
    virtual void didUnhighlightRowAt(TableView& tableView, const IndexPath& indexPath) {
        (void)tableView, (void)indexPath;
    }
    virtual void didSelectRowAt(TableView& tableView, const IndexPath& indexPath) {
        (void)tableView, (void)indexPath;
    }
    virtual void didDeselectRowAt(TableView& tableView, const IndexPath& indexPath) {
        (void)tableView, (void)indexPath;
    }
};

enum class TableViewStyle { plain, grouped, insetGrouped };

// Rows in sections, one cell per row, stacked from the top. Cells are made by the data source, usually
// by dequeuing a registered (or storyboard prototype) cell by reuse identifier. The rows load at the
// first layout pass or at reloadData.
class TableView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<TableViewCell>()>;

    static std::shared_ptr<TableView> create(Rect frame = {}, TableViewStyle style = TableViewStyle::plain);

    std::shared_ptr<TableViewDataSource> dataSource() const { return m_dataSource.lock(); }
    // Takes a weak reference, so the caller must keep the data source alive for as long as the
    // table uses it.
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
        m_dataSource = std::move(dataSource);
    }
    std::shared_ptr<TableViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate) { m_delegate = std::move(delegate); }

    // The factory is called by dequeueReusableCell only when the identifier's reuse pool is empty.
    void registerCell(const std::string& reuseIdentifier, CellFactory factory);
    // A reused or new cell for the identifier, or null when nothing is registered under it.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& withIdentifier);
    // The same, but an unregistered identifier is a programming fault that ends the program.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& withIdentifier,
                                                       const IndexPath& forIndexPath);

    // Replaces every row; the cells the table held go back to their reuse pools first.
    void reloadData();
    int numberOfSections();
    int numberOfRows(int inSection);
    // Loads the rows if needed; returns null for an index path that has no loaded row.
    std::shared_ptr<TableViewCell> cellForRow(const IndexPath& at);
    // Does not load rows; returns nullopt for a cell that is not among the current rows.
    std::optional<IndexPath> indexPath(const TableViewCell& forCell) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    // The last selected index path, kept across a reload only if that row still exists.
    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    void selectRow(const IndexPath& at, bool animated);
    void deselectRow(const IndexPath& at, bool animated);

    std::shared_ptr<View> backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<View> view);
    double rowHeight() const { return m_rowHeight; }
    // Used for each row whose height the delegate does not give; it takes effect at the next
    // reload.
    void setRowHeight(double height) { m_rowHeight = height; }
    TableViewStyle style() const { return m_style; }

    // What a touch does: highlight the row under the finger, select it when the finger lifts there.
    void touchesBegan(const Touches& touches, const Event& event) override;
    void touchesMoved(const Touches& touches, const Event& event) override;
    void touchesEnded(const Touches& touches, const Event& event) override;
    void touchesCancelled(const Touches& touches, const Event& event) override;
    void layoutSubviews() override;

protected:
    TableView(Rect frame, TableViewStyle style) : ScrollView(frame), m_style(style) {}

private:
    void loadIfNeeded();
    std::shared_ptr<TableViewCell> cellAt(Point point);
    void unhighlight();

    std::weak_ptr<TableViewDataSource> m_dataSource;
    std::weak_ptr<TableViewDelegate> m_delegate;
    // Keyed by reuse identifier. m_reusePool holds the cells that reloadData gave back, waiting
    // for dequeueReusableCell.
    std::map<std::string, CellFactory> m_factories;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> m_reusePool;
    // The loaded rows in load order with their index paths, searched linearly rather than indexed.
    std::vector<std::pair<IndexPath, std::shared_ptr<TableViewCell>>> m_cells;
    std::shared_ptr<View> m_backgroundView;
    std::optional<IndexPath> m_selected;
    // Weak, so a cell the table has dropped during a touch leaves no highlight to clear.
    std::weak_ptr<TableViewCell> m_highlightedCell;
    double m_rowHeight = 44;
    // The distance in points from the touch start beyond which a held row stops being highlighted.
    static constexpr double dragDistance = 10;
    Point m_touchStart;
    TableViewStyle m_style = TableViewStyle::plain;
    // False until the first reloadData; layout and lookups load the rows on first use through
    // loadIfNeeded.
    bool m_loaded = false;
};

} // namespace ui
