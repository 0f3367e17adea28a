#pragma once

#include "Orvitane/GradientView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StackView.h"
#include "platform/ui/ViewController.h"

#include <memory>

// The launcher's start screen, root of the "OpenApp" storyboard: a help button in the bar that leads
// to the about screen, and the start-screen transition for every push away from it and pop back to
// it. Its two button faces lead on through the storyboard alone. Main thread.
class OpenAppViewController : public ui::ViewController, public ui::NavigationControllerDelegate {
public:
    static std::shared_ptr<OpenAppViewController> create();

    // Storyboard outlets; the transition reads logo, appName, appDescription and buttonGroup.
    std::weak_ptr<GradientView> backgroundView;
    std::weak_ptr<ui::ImageView> logo;
    std::weak_ptr<ui::Label> appName;
    std::weak_ptr<ui::Label> appDescription;
    std::weak_ptr<GradientView> openAppButton;
    std::weak_ptr<GradientView> sampleAppsButton;
    std::weak_ptr<ui::View> contentWrapper;
    std::weak_ptr<ui::StackView> buttonGroup;

    void viewDidLoad() override;
    // A new help button at every appearance; a package without the image "Help Icon" ends the program.
    void viewWillAppear(bool animated) override;
    // The help button's action.
    virtual void navigateToAboutPage();

    // The start-screen transition when either side is a start screen, else none (the standard slide).
    std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
    animationControllerFor(ui::NavigationController& navigationController,
                           ui::NavigationControllerOperation operation,
                           const std::shared_ptr<ui::ViewController>& from,
                           const std::shared_ptr<ui::ViewController>& to) override;

protected:
    OpenAppViewController() = default;
};
