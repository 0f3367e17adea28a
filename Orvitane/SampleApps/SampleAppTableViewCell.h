#pragma once

#include "Orvitane/GradientView.h"
#include "platform/ui/Coder.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

// One row of the sample-apps list, laid out by the storyboard's prototype cell: the sample's name, its
// description and a gradient button face that dims while a finger is on the row. Rows never show a
// selected look. Main thread.
class SampleAppTableViewCell : public ui::TableViewCell {
public:
    static std::shared_ptr<SampleAppTableViewCell>
    create(ui::TableViewCellStyle style = ui::TableViewCellStyle::defaultStyle,
           std::optional<std::string> reuseIdentifier = std::nullopt);
    // From a storyboard; the outlets are connected afterwards.
    static std::shared_ptr<SampleAppTableViewCell> create(const ui::Coder& coder);

    // Outlets the storyboard must connect: one left unconnected ends the program when first used.
    std::shared_ptr<ui::Label> nameLabel() const;
    std::shared_ptr<ui::Label> descriptionLabel() const;
    std::shared_ptr<GradientView> sampleAppButton() const;

    void awakeFromNib() override;
    // Dims the button face instead of the platform's highlight; `animated` is ignored.
    void setHighlighted(bool highlighted, bool animated) override;
    // Does nothing: a row never shows as selected.
    void setSelected(bool selected, bool animated) override;

private:
    friend void registerLauncherClasses();
    explicit SampleAppTableViewCell(ui::Rect frame) : TableViewCell(frame) {}

    std::weak_ptr<ui::Label> m_nameLabel;
    std::weak_ptr<ui::Label> m_descriptionLabel;
    std::weak_ptr<GradientView> m_sampleAppButton;
};
