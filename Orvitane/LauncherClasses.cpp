/*
 * Fills the shared class registry so storyboards can make the launcher's objects by name. Each
 * entry gives a parent class name and a factory, and may add outlets, actions and key-value
 * properties. Views and the running-app controller are made from a coder; the screens, the
 * delegate and the navigation controller are made with no arguments. registerLauncherClasses
 * registers the views, then the screens through registerLauncherScreens, then the classes that
 * register themselves. Last, it installs the launcher's window and root-view behaviour.
 */
#include "Orvitane/LauncherClasses.h"

#include "Orvitane/About/AboutViewController.h"
#include "Orvitane/AppDelegate.h"
#include "Orvitane/GradientView.h"
#include "Orvitane/Launch/LaunchTutorialViewController.h"
#include "Orvitane/OpenApp/OpenAppViewController.h"
#include "Orvitane/LauncherReactWindow.h"
#include "Orvitane/OpenApp/BrovakAppViewController.h"
#include "Orvitane/OpenApp/LaunchAppViewController.h"
#include "Orvitane/PaddingTextField.h"
#include "Orvitane/QRMaskView.h"
#include "Orvitane/QRView.h"
#include "Orvitane/RoundedCornersUIButton.h"
#include "Orvitane/SwipeBackNavigationController.h"
#include "Orvitane/Tutorial/TutorialDataSource.h"
#include "Orvitane/Tutorial/TutorialPageViewController.h"
#include "Orvitane/TransparentRootView.h"
#include "platform/ui/ClassRegistry.h"

namespace {

// The classes' own setValueForKey refuses other kinds of values before these run.
double number(const ui::Value& value) {
    // nlohmann's get<double> throws on a non-number, so anything else becomes 0 here instead, such
    // as null.
    return value.json.is_number() ? value.json.get<double>() : 0;
}
ui::Color color(const ui::Value& value) {
    // A value that is not a colour becomes clear, which is also GradientView's starting colour.
    return ui::Color::fromJson(value.json).value_or(ui::Color::clear());
}

// Wraps a class's no-argument create in the registry's factory type and upcasts the result to
// ui::Object.
template <class T> ui::ClassRegistry::Factory made() {
    return [] { return std::static_pointer_cast<ui::Object>(T::create()); };
}

// The same for classes made from a storyboard coder; T needs create(const ui::Coder&).
template <class T> ui::ClassRegistry::CoderFactory decoder() {
    return [](const ui::Coder& coder) { return std::static_pointer_cast<ui::Object>(T::create(coder)); };
}

// The application delegate, the start screen and its neighbours, and the tutorial.
void registerLauncherScreens() {
    auto& registry = ui::ClassRegistry::shared();

    // The application loop makes the delegate by this name, as a Responder.
    registry.registerClass<AppDelegate>("AppDelegate", "Responder", made<AppDelegate>());

    // Each outlet name must match the storyboard's connection name, and the member pointer tells
    // the registry which field to fill. This action is given as a member pointer; the other
    // screens' actions are lambdas that pass the sender on.
    registry
        .registerClass<OpenAppViewController>("OpenAppViewController", "ViewController",
                                              made<OpenAppViewController>())
        .outlet<GradientView>("backgroundView", &OpenAppViewController::backgroundView)
        .outlet<ui::ImageView>("logo", &OpenAppViewController::logo)
        .outlet<ui::Label>("appName", &OpenAppViewController::appName)
        .outlet<ui::Label>("appDescription", &OpenAppViewController::appDescription)
        .outlet<GradientView>("openAppButton", &OpenAppViewController::openAppButton)
        .outlet<GradientView>("sampleAppsButton", &OpenAppViewController::sampleAppsButton)
        .outlet<ui::View>("contentWrapper", &OpenAppViewController::contentWrapper)
        .outlet<ui::StackView>("buttonGroup", &OpenAppViewController::buttonGroup)
        .action("navigateToAboutPage", &OpenAppViewController::navigateToAboutPage);

    registry
        .registerClass<AboutViewController>("AboutViewController", "ViewController",
                                            made<AboutViewController>())
        .outlet<ui::Button>("referenceGuideButton", &AboutViewController::referenceGuideButton)
        .outlet<ui::Button>("howtoButton", &AboutViewController::howtoButton)
        .action("navigateToReferenceGuide",
                [](AboutViewController& c, const std::shared_ptr<ui::Object>& sender) {
                    c.navigateToReferenceGuide(sender);
                })
        .action("navigateToHowtos", [](AboutViewController& c, const std::shared_ptr<ui::Object>& sender) {
            c.navigateToHowtos(sender);
        });

    // These names are the wiring that LaunchTutorialViewController checks. An unconnected skip or
    // next button ends the program the first time updateButtons runs.
    registry
        .registerClass<LaunchTutorialViewController>("LaunchTutorialViewController", "ViewController",
                                                     made<LaunchTutorialViewController>())
        .outlet<ui::Button>("skipButton", &LaunchTutorialViewController::skipButton)
        .outlet<ui::Button>("nextButton", &LaunchTutorialViewController::nextButton)
        .action("nextButtonPressed",
                [](LaunchTutorialViewController& c, const std::shared_ptr<ui::Object>& sender) {
                    c.nextButtonPressed(sender);
                })
        .action("skipButtonPressed",
                [](LaunchTutorialViewController& c, const std::shared_ptr<ui::Object>& sender) {
                    c.skipButtonPressed(sender);
                });

    // The pager and its data source need no outlets or properties; the registry only has to make
    // them by name.
    registry.registerClass<TutorialPageViewController>("TutorialPageViewController", "PageViewController",
                                                       made<TutorialPageViewController>());
    registry.registerClass<TutorialDataSource>("TutorialDataSource", "Object", made<TutorialDataSource>());
}

} // namespace

void registerLauncherClasses() {
    auto& registry = ui::ClassRegistry::shared();

    // Each setter goes through a GradientView setter, so the layer is updated as a storyboard
    // value arrives. Each getter reads the current value back as a ui::Value.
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

    // Each side is a separate key, so a storyboard may set any subset of the four.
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

    // Given only a no-argument factory, so this class is made through its plain create and never
    // from a coder.
    registry.registerClass<SwipeBackNavigationController>(
        "SwipeBackNavigationController", "NavigationController",
        [] { return std::static_pointer_cast<ui::Object>(SwipeBackNavigationController::create()); });

    registerLauncherScreens();
    // QRView and LaunchAppViewController register themselves with their own outlet lists.
    // BrovakAppViewController is made from a coder, but its create ignores the coder.
    QRView::registerClass();
    LaunchAppViewController::registerClass();
    registry.registerClass<BrovakAppViewController>("BrovakAppViewController", "ViewController",
                                                    decoder<BrovakAppViewController>());

    // The launcher's additions to the host's classes hold for the whole process, as the storyboards do.
    LauncherReactWindow::install();
    // LauncherReactWindow::install replaces the app window factory, so only windows made after
    // this call are LauncherReactWindow.
    TransparentRootView::install();
}
