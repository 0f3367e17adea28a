/*
 * Builds the list's row cell and hands out its storyboard outlets, each checked when used; a
 * highlight dims the gradient button face, and selection is ignored.
 */
#include "Orvitane/SampleApps/SampleAppTableViewCell.h"

#include "platform/foundation/FatalError.h"

namespace {

// Locks the weak outlet; a view that is unconnected or already gone ends the program with the
// outlet's name instead of returning null.
template <class T> std::shared_ptr<T> connected(const std::weak_ptr<T>& outlet, const char* name) {
    auto view = outlet.lock();
    if (!view)
        fnd::fatalError(std::string("SampleAppTableViewCell: the outlet ") + name + " is not connected");
    return view;
}

} // namespace

std::shared_ptr<SampleAppTableViewCell>
SampleAppTableViewCell::create(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier) {
    (void)style;
    // The style is not used; every cell built in code starts at 320 by 44.
    auto cell = std::shared_ptr<SampleAppTableViewCell>(new SampleAppTableViewCell({0, 0, 320, 44}));
    cell->setReuseIdentifier(std::move(reuseIdentifier));
    cell->contentView();
    return cell;
}

std::shared_ptr<SampleAppTableViewCell> SampleAppTableViewCell::create(const ui::Coder& coder) {
    const auto frame = coder.frame();
    auto cell = std::shared_ptr<SampleAppTableViewCell>(
        new SampleAppTableViewCell(frame.size.width > 0 ? frame : ui::Rect{0, 0, 320, 44}));
    cell->contentView();
    return cell;
}

std::shared_ptr<ui::Label> SampleAppTableViewCell::nameLabel() const {
    return connected(m_nameLabel, "nameLabel");
}

std::shared_ptr<ui::Label> SampleAppTableViewCell::descriptionLabel() const {
    return connected(m_descriptionLabel, "descriptionLabel");
}

std::shared_ptr<GradientView> SampleAppTableViewCell::sampleAppButton() const {
    return connected(m_sampleAppButton, "sampleAppButton");
}

void SampleAppTableViewCell::awakeFromNib() {
    TableViewCell::awakeFromNib();
}

void SampleAppTableViewCell::setHighlighted(bool highlighted, bool animated) {
    (void)animated;
    // 0.5 opacity while highlighted and 1.0 otherwise; this needs the sampleAppButton outlet to be
    // connected, or the program ends.
    sampleAppButton()->setAlpha(highlighted ? 0.5 : 1.0);
}

void SampleAppTableViewCell::setSelected(bool selected, bool animated) {
    (void)selected, (void)animated;
}
