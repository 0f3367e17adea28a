/*
 * Keeps the rows of a table as laid-out cells. reloadData asks the data source for counts and
 * cells, stacks them top to bottom and records each with its index path in m_cells, which the
 * lookups, hit tests and selection then search. Cells removed by a reload go to a per-identifier
 * reuse pool that dequeueReusableCell drains before it calls a registered factory. Touches
 * highlight a row on begin, unhighlight it on a move out or a drag, and select it and call
 * didSelectRowAt on end.
 */
#include "platform/ui/TableView.h"

#include "platform/foundation/FatalError.h"

#include <algorithm>
#include <cmath>

namespace ui {

std::shared_ptr<TableView> TableView::create(Rect frame, TableViewStyle style) {
    return std::shared_ptr<TableView>(new TableView(frame, style));
}

// Registering again under the same identifier replaces the earlier factory.
void TableView::registerCell(const std::string& reuseIdentifier, CellFactory factory) {
    m_factories[reuseIdentifier] = std::move(factory);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& withIdentifier) {
    // operator[] creates an empty pool for an unknown identifier, so this lookup itself never
    // fails.
    auto& pool = m_reusePool[withIdentifier];
    if (!pool.empty()) {
        // Pooled cells are taken from the back, so the most recently recycled cell is reused
        // first, and prepareForReuse runs before the data source gets it.
        auto cell = pool.back();
        pool.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    auto it = m_factories.find(withIdentifier);
    if (it == m_factories.end() || !it->second)
        return nullptr;
    auto cell = it->second();
    // A factory-made cell with no identifier of its own gets the one it was dequeued by, so a
    // later reload returns it to the right pool. A cell that already has an identifier keeps it.
    if (cell && !cell->reuseIdentifier())
        cell->setReuseIdentifier(withIdentifier);
    return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& withIdentifier,
                                                              const IndexPath& forIndexPath) {
    (void)forIndexPath;
    auto cell = dequeueReusableCell(withIdentifier);
    // A null from the plain overload means an empty pool and no usable factory; this overload
    // turns that into a fatal error.
    if (!cell)
        fnd::fatalError(
            "unable to dequeue a cell with identifier " + withIdentifier +
            " - must register a class for the identifier or connect a prototype cell in a storyboard");
    return cell;
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
    // The old background view leaves the hierarchy before the new one is put in.
    if (m_backgroundView)
        m_backgroundView->removeFromSuperview();
    m_backgroundView = std::move(view);
    if (m_backgroundView) {
        m_backgroundView->setFrame(bounds());
        m_backgroundView->setAutoresizingMask(AutoresizingMask::flexibleWidth |
                                              AutoresizingMask::flexibleHeight);
        m_backgroundView->setUserInteractionEnabled(false);
        // Index 0 puts the background below every cell. It fills the bounds, resizes with the
        // table and takes no touches itself.
        insertSubview(m_backgroundView, 0);
    }
}

int TableView::numberOfSections() {
    auto ds = dataSource();
    // Negative counts from the data source are clamped to zero; without a data source there are no
    // sections.
    return ds ? std::max(0, ds->numberOfSections(*this)) : 0;
}

int TableView::numberOfRows(int inSection) {
    auto ds = dataSource();
    // Out-of-range sections give zero rows without reaching the data source's row count. This
    // check asks the data source for the section count again.
    if (!ds || inSection < 0 || inSection >= numberOfSections())
        return 0;
    return std::max(0, ds->numberOfRowsInSection(*this, inSection));
}

void TableView::reloadData() {
    // Marked loaded before the data source is called, so a lookup such as cellForRow made from
    // inside cellForRowAt does not start a nested reload.
    m_loaded = true;
    // Each current cell leaves the view and loses its highlight. If it has a reuse identifier, it
    // goes to that identifier's pool; if not, the table stops holding it once m_cells is cleared.
    for (auto& [path, cell] : m_cells) {
        cell->removeFromSuperview();
        cell->setHighlighted(false, false);
        if (cell->reuseIdentifier())
            m_reusePool[*cell->reuseIdentifier()].push_back(cell);
    }
    m_cells.clear();
    auto ds = dataSource();
    if (!ds)
        return;
    auto d = delegate();
    // Rows start below the top inset, and each row's top is the sum of the heights above it. With
    // the default height of 44 and a top inset of 10, row 2 of section 0 starts at y = 98.
    double y = contentInset().top;
    double width = bounds().width();
    int sections = numberOfSections();
    for (int s = 0; s < sections; ++s) {
        int rows = numberOfRows(s);
        for (int r = 0; r < rows; ++r) {
            IndexPath path{s, r};
            auto cell = ds->cellForRowAt(*this, path);
            if (!cell)
                fnd::fatalError("Table view data source returned no cell for section " + std::to_string(s) +
                                " row " + std::to_string(r));
            double h = m_rowHeight;
            // A delegate that returns nullopt, or no delegate at all, leaves the row at
            // m_rowHeight.
            if (d)
                h = d->heightForRowAt(*this, path).value_or(m_rowHeight);
            // Called for its side effect: it puts the content view into cells that were made
            // without the factory.
            cell->contentView();
            cell->setFrame({0, y, width, h});
            addSubview(cell);
            m_cells.emplace_back(path, cell);
            y += h;
        }
    }
    // The content height is the bottom of the last row plus the bottom inset.
    setContentSize({width, y + contentInset().bottom});
    // A selection whose row no longer exists after the reload is dropped.
    if (m_selected && !cellForRow(*m_selected))
        m_selected.reset();
}

void TableView::loadIfNeeded() {
    if (!m_loaded)
        reloadData();
}

void TableView::layoutSubviews() {
    loadIfNeeded();
    // Rows are as wide as the table, also after it turned with the screen.
    for (const auto& [path, cell] : m_cells)
        if (cell->frame().width() != bounds().width()) {
            Rect f = cell->frame();
            f.size.width = bounds().width();
            cell->setFrame(f);
        }
    // The content width follows the table width; its height is kept.
    if (contentSize().width != bounds().width())
        setContentSize({bounds().width(), contentSize().height});
    if (m_backgroundView)
        m_backgroundView->setFrame(bounds());
}

std::shared_ptr<TableViewCell> TableView::cellForRow(const IndexPath& at) {
    loadIfNeeded();
    // A linear search through the loaded rows, which a reload stores in section-then-row order.
    for (const auto& [path, cell] : m_cells)
        if (path == at)
            return cell;
    return nullptr;
}

// Matches cells by address and does not load rows, so a cell that is not among the latest loaded
// rows gives nullopt.
std::optional<IndexPath> TableView::indexPath(const TableViewCell& forCell) const {
    for (const auto& [path, cell] : m_cells)
        if (cell.get() == &forCell)
            return path;
    return std::nullopt;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
    loadIfNeeded();
    std::vector<std::shared_ptr<TableViewCell>> result;
    for (const auto& [path, cell] : m_cells)
        if (cell->frame().intersects(bounds()))
            result.push_back(cell);
    return result;
}

void TableView::selectRow(const IndexPath& at, bool animated) {
    // The previous row's cell is deselected only when a different row is chosen; choosing the same
    // row again just marks its cell once more.
    if (m_selected && *m_selected != at)
        if (auto old = cellForRow(*m_selected))
            old->setSelected(false, animated);
    // The index path is stored even when no cell exists for it.
    m_selected = at;
    if (auto cell = cellForRow(at))
        cell->setSelected(true, animated);
}

void TableView::deselectRow(const IndexPath& at, bool animated) {
    if (auto cell = cellForRow(at))
        cell->setSelected(false, animated);
    // The stored selection is cleared only when it is the row given; for any other row, only that
    // row's cell is unmarked.
    if (m_selected == at)
        m_selected.reset();
}

std::shared_ptr<TableViewCell> TableView::cellAt(Point point) {
    // Returns the first non-hidden loaded cell, in m_cells order, whose frame contains the point,
    // given in table coordinates. It does not load rows.
    for (const auto& [path, cell] : m_cells)
        if (cell->frame().contains(point) && !cell->isHidden())
            return cell;
    return nullptr;
}

void TableView::unhighlight() {
    // The weak reference is cleared before the delegate is told, so the callback already sees no
    // highlighted cell.
    auto cell = m_highlightedCell.lock();
    m_highlightedCell.reset();
    if (!cell)
        return;
    cell->setHighlighted(false, false);
    // didUnhighlightRowAt is sent only when the cell is still one of the loaded rows and a
    // delegate exists.
    if (auto path = indexPath(*cell))
        if (auto d = delegate())
            d->didUnhighlightRowAt(*this, *path);
}

void TableView::touchesBegan(const Touches& touches, const Event& event) {
    (void)event;
    if (touches.empty())
        return;
    // Only the first touch is used, and its point is taken in the table's own coordinates.
    auto cell = cellAt(touches.front()->location(this));
    if (!cell)
        return;
    auto path = indexPath(*cell);
    auto d = delegate();
    // If the delegate refuses, nothing is highlighted, so the later move and end do nothing for
    // this touch. A cell with no index path is highlighted without asking.
    if (path && d && !d->shouldHighlightRowAt(*this, *path))
        return;
    m_highlightedCell = cell;
    // The start point is the reference for the drag-distance test in touchesMoved.
    m_touchStart = touches.front()->location(this);
    cell->setHighlighted(true, false);
    if (path && d)
        d->didHighlightRowAt(*this, *path);
}

void TableView::touchesMoved(const Touches& touches, const Event& event) {
    (void)event;
    auto cell = m_highlightedCell.lock();
    if (!cell || touches.empty())
        return;
    // A finger that leaves the row, or drags (a swipe across the list), selects nothing.
    Point p = touches.front()->location(this);
    // With dragDistance at 10, a move from (0,0) to (6,8) is exactly 10 and keeps the highlight. A
    // move to (6,9) is about 10.8 and ends it.
    if (!cell->frame().contains(p) || std::hypot(p.x - m_touchStart.x, p.y - m_touchStart.y) > dragDistance)
        unhighlight();
}

void TableView::touchesEnded(const Touches& touches, const Event& event) {
    (void)touches, (void)event;
    // The cell is read before unhighlight clears it. Only a touch that still has a highlighted
    // cell when it lifts selects a row.
    auto cell = m_highlightedCell.lock();
    unhighlight();
    if (!cell)
        return;
    auto path = indexPath(*cell);
    if (!path)
        return;
    // The row is selected before the delegate hears of it, so indexPathForSelectedRow already
    // returns it inside didSelectRowAt.
    selectRow(*path, false);
    if (auto d = delegate())
        d->didSelectRowAt(*this, *path);
}

void TableView::touchesCancelled(const Touches& touches, const Event& event) {
    (void)touches, (void)event;
    // A cancelled touch only unhighlights; nothing is selected.
    unhighlight();
}

} // namespace ui
