#pragma once

#include "BrovakNative/AppRunnerDelegate.h"
#include "BrovakNative/BrovakApp.h"
#include "platform/ui/Coder.h"
#include "platform/ui/ViewController.h"

#include <memory>

// The launcher's stop for a running app: when its view loads it starts the app handed to it, which
// then covers the screen in a window of its own, and it leaves the navigation stack when the host says
// the app was closed. Main thread.
class BrovakAppViewController : public ui::ViewController, public AppRunnerDelegate {
public:
    static std::shared_ptr<BrovakAppViewController> create();
    // Made from a storyboard.
    static std::shared_ptr<BrovakAppViewController> create(const ui::Coder& coder);

    // Called by the launching screen while it prepares the segue, before the view loads.
    virtual void setupBrovakApp(std::shared_ptr<BrovakApp> brovakApp);
    const std::shared_ptr<BrovakApp>& brovakApp() const { return m_brovakApp; }

    void onAppClosed() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    BrovakAppViewController() = default;

private:
    std::shared_ptr<BrovakApp> m_brovakApp;
};
