/*
 * Holds the app handed over by setupBrovakApp until the view loads. It then makes itself the
 * shared AppRunner's delegate and starts the app; the runner's onAppClosed pops this controller
 * off the navigation stack. The status bar turns dark while the controller is on screen and light
 * again as it leaves.
 */
#include "Orvitane/OpenApp/BrovakAppViewController.h"

#include "BrovakNative/AppRunner.h"
#include "platform/foundation/FatalError.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"

std::shared_ptr<BrovakAppViewController> BrovakAppViewController::create() {
    return std::shared_ptr<BrovakAppViewController>(new BrovakAppViewController);
}

std::shared_ptr<BrovakAppViewController> BrovakAppViewController::create(const ui::Coder&) {
    return create();
}

void BrovakAppViewController::setupBrovakApp(std::shared_ptr<BrovakApp> brovakApp) {
    m_brovakApp = std::move(brovakApp);
}

void BrovakAppViewController::onAppClosed() {
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}

void BrovakAppViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // setupBrovakApp must already have run; the launching screen's prepareForSegue does this.
    if (!m_brovakApp)
        fnd::fatalError("BrovakApp not passed before starting the app");
    auto runner = AppRunner::instance();
    // The delegate is set before start, so the runner's close callback comes back to this
    // controller.
    runner->delegate = std::static_pointer_cast<BrovakAppViewController>(shared_from_this());
    runner->start(m_brovakApp);
}

void BrovakAppViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // System version 13 or later gets darkContent; earlier versions get the default style.
    ui::Application::shared()->setStatusBarStyle(ui::Device::current()->isSystemVersionAtLeast(13)
                                                     ? ui::StatusBarStyle::darkContent
                                                     : ui::StatusBarStyle::defaultStyle);
}

void BrovakAppViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    ui::Application::shared()->setStatusBarStyle(ui::StatusBarStyle::lightContent);
}
