#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {

enum class TableViewCellStyle { defaultStyle, value1, value2, subtitle };
enum class TableViewCellSelectionStyle { none, blue, gray, defaultStyle };

// A row of a table: a content view holding the row's views. The table highlights a cell while a finger
// is on it and selects it when the finger lifts.
class TableViewCell : public View {
public:
    static std::shared_ptr<TableViewCell> create(TableViewCellStyle style = TableViewCellStyle::defaultStyle,
                                                 std::optional<std::string> reuseIdentifier = std::nullopt);

    const std::optional<std::string>& reuseIdentifier() const { return m_reuseIdentifier; }
    void setReuseIdentifier(std::optional<std::string> identifier) {
        m_reuseIdentifier = std::move(identifier);
    }
    // The view that holds the row's views; it fills the cell.
    std::shared_ptr<View> contentView();
    // The cell's own text label, made on first use.
    std::shared_ptr<Label> textLabel();
    std::shared_ptr<Label> detailTextLabel();

    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated);
    TableViewCellSelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(TableViewCellSelectionStyle style) { m_selectionStyle = style; }

    virtual void prepareForReuse() {}
    // After a storyboard made the cell and connected its outlets.
    virtual void awakeFromNib() {}

    void layoutSubviews() override;

protected:
    explicit TableViewCell(Rect frame);

private:
    friend class TableView;
    std::optional<std::string> m_reuseIdentifier;
    std::shared_ptr<View> m_contentView;
    std::shared_ptr<Label> m_textLabel;
    std::shared_ptr<Label> m_detailTextLabel;
    TableViewCellStyle m_style = TableViewCellStyle::defaultStyle;
    TableViewCellSelectionStyle m_selectionStyle = TableViewCellSelectionStyle::defaultStyle;
    bool m_highlighted = false;
    bool m_selected = false;
};

} // namespace ui
