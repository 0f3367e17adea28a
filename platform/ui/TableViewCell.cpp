/*
 * Builds a cell as a view holding a content view that fills it and resizes with it, and makes the
 * text labels lazily inside that content view. The content view is created in the constructor but
 * added to the cell only by contentView(), which create and the table's reload both call before a
 * row is laid out. Highlight and selection are plain flags here; the animated flag has no effect.
 */
#include "platform/ui/TableViewCell.h"

namespace ui {

std::shared_ptr<TableViewCell> TableViewCell::create(TableViewCellStyle style,
                                                     std::optional<std::string> reuseIdentifier) {
    // Cells start at 320 by 44 whatever the style; the table sets each frame when it lays out
    // rows.
    auto cell = std::shared_ptr<TableViewCell>(new TableViewCell({0, 0, 320, 44}));
    cell->m_style = style;
    cell->m_reuseIdentifier = std::move(reuseIdentifier);
    cell->contentView();
    return cell;
}

std::shared_ptr<View> TableViewCell::contentView() {
    // Subclasses are made without the factory; the content view joins the cell on first use.
    if (!m_contentView->superview()) {
        m_contentView->setFrame(bounds());
        insertSubview(m_contentView, 0);
    }
    return m_contentView;
}

TableViewCell::TableViewCell(Rect frame) : View(frame), m_contentView(View::create({{0, 0}, frame.size})) {
    m_contentView->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight);
}

std::shared_ptr<Label> TableViewCell::textLabel() {
    if (!m_textLabel) {
        // Inset 16 points on each side and as tall as the cell, so in a 320 by 44 cell the label
        // is 288 wide.
        m_textLabel = Label::create({16, 0, bounds().width() - 32, bounds().height()});
        contentView()->addSubview(m_textLabel);
    }
    return m_textLabel;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    if (!m_detailTextLabel) {
        // Covers the lower half of the cell: at a height of 44 it starts at y 22 and is 22 tall.
        m_detailTextLabel =
            Label::create({16, bounds().height() / 2, bounds().width() - 32, bounds().height() / 2});
        contentView()->addSubview(m_detailTextLabel);
    }
    return m_detailTextLabel;
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
    (void)animated;
    m_highlighted = highlighted;
}

void TableViewCell::setSelected(bool selected, bool animated) {
    (void)animated;
    m_selected = selected;
}

void TableViewCell::layoutSubviews() {
    // Until contentView() has put the content view into this cell, layout leaves it alone.
    if (m_contentView->superview().get() != this)
        return;
    m_contentView->setFrame(bounds());
}

} // namespace ui
