#include "Orvitane/LauncherClasses.h"

#include "Orvitane/GradientView.h"
#include "Orvitane/PaddingTextField.h"
#include "Orvitane/QRMaskView.h"
#include "Orvitane/RoundedCornersUIButton.h"
#include "Orvitane/SampleApps/SampleAppTableViewCell.h"
#include "Orvitane/SampleApps/SampleAppTableViewController.h"
#include "Orvitane/SwipeBackNavigationController.h"
#include "platform/ui/ClassRegistry.h"

namespace {

// The classes' own setValueForKey refuses other kinds of values before these run.
double number(const ui::Value& value) {
    return value.json.is_number() ? value.json.get<double>() : 0;
}
ui::Color color(const ui::Value& value) {
    return ui::Color::fromJson(value.json).value_or(ui::Color::clear());
}

template <class T> ui::ClassRegistry::CoderFactory decoder() {
    return [](const ui::Coder& coder) { return std::static_pointer_cast<ui::Object>(T::create(coder)); };
}

} // namespace

void registerLauncherClasses() {
    auto& registry = ui::ClassRegistry::shared();

    registry.registerClass<GradientView>("GradientView", "View", decoder<GradientView>())
        .property(
            "cornerRadius", [](GradientView& v, const ui::Value& x) { v.setCornerRadius(number(x)); },
            [](const GradientView& v) { return ui::Value(v.cornerRadius()); })
        .property(
            "firstColor", [](GradientView& v, const ui::Value& x) { v.setFirstColor(color(x)); },
            [](const GradientView& v) { return ui::Value(v.firstColor().toJson()); })
        .property(
            "secondColor", [](GradientView& v, const ui::Value& x) { v.setSecondColor(color(x)); },
            [](const GradientView& v) { return ui::Value(v.secondColor().toJson()); });

    registry.registerClass<QRMaskView>("QRMaskView", "View", decoder<QRMaskView>());

    registry.registerClass<PaddingTextField>("PaddingTextField", "TextField", decoder<PaddingTextField>())
        .property(
            "paddingTop", [](PaddingTextField& f, const ui::Value& x) { f.setPaddingTop(number(x)); },
            [](const PaddingTextField& f) { return ui::Value(f.paddingTop()); })
        .property(
            "paddingRight", [](PaddingTextField& f, const ui::Value& x) { f.setPaddingRight(number(x)); },
            [](const PaddingTextField& f) { return ui::Value(f.paddingRight()); })
        .property(
            "paddingBottom", [](PaddingTextField& f, const ui::Value& x) { f.setPaddingBottom(number(x)); },
            [](const PaddingTextField& f) { return ui::Value(f.paddingBottom()); })
        .property(
            "paddingLeft", [](PaddingTextField& f, const ui::Value& x) { f.setPaddingLeft(number(x)); },
            [](const PaddingTextField& f) { return ui::Value(f.paddingLeft()); });

    registry.registerClass<RoundedCornersUIButton>("RoundedCornersUIButton", "Button",
                                                   decoder<RoundedCornersUIButton>());

    registry.registerClass<SwipeBackNavigationController>(
        "SwipeBackNavigationController", "NavigationController",
        [] { return std::static_pointer_cast<ui::Object>(SwipeBackNavigationController::create()); });

    registry
        .registerClass<SampleAppTableViewCell>("SampleAppTableViewCell", "TableViewCell",
                                               decoder<SampleAppTableViewCell>())
        .outlet<ui::Label>("nameLabel", &SampleAppTableViewCell::m_nameLabel)
        .outlet<ui::Label>("descriptionLabel", &SampleAppTableViewCell::m_descriptionLabel)
        .outlet<GradientView>("sampleAppButton", &SampleAppTableViewCell::m_sampleAppButton);
    registry.registerClass<SampleAppTableViewController>(
        "SampleAppTableViewController", "TableViewController", decoder<SampleAppTableViewController>());
}
