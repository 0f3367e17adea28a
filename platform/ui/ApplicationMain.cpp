/*
 * Launches the application: builds the delegate from its class name, applies the status-bar style
 * and main storyboard named in the bundle's information list, reports the launch to the delegate,
 * shows the main window and marks the application active. launchApplication does all this without
 * the run loop. applicationMain runs it on the main bundle, then runs the main loop; after the
 * loop returns it tells the delegate the application will terminate, settles the run loops and
 * exits with 0.
 */
#include "platform/ui/ApplicationMain.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FatalError.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <cstdlib>

namespace ui {

bool launchApplication(const std::string& delegateClassName, const fnd::Bundle& bundle,
                       const nlohmann::json& launchOptions) {
    auto application = Application::shared();
    auto object = ClassRegistry::shared().instantiate(delegateClassName);
    auto delegate = std::dynamic_pointer_cast<ApplicationDelegate>(object);
    // A null object, or an object that is not an ApplicationDelegate, ends the program here.
    if (!delegate)
        fnd::fatalError("Unable to instantiate the application delegate instance. No class named " +
                        delegateClassName + " is registered as an application delegate.");
    application->setDelegate(delegate);
    // The application-wide status-bar style the package starts with.
    if (auto style = bundle.object("UIStatusBarStyle"); style && style->is_string()) {
        const auto name = style->get<std::string>();
        // Any other style name leaves the current style unchanged.
        if (name == "UIStatusBarStyleLightContent")
            application->setStatusBarStyle(StatusBarStyle::lightContent);
        else if (name == "UIStatusBarStyleDarkContent")
            application->setStatusBarStyle(StatusBarStyle::darkContent);
        else if (name == "UIStatusBarStyleDefault")
            application->setStatusBarStyle(StatusBarStyle::defaultStyle);
    }

    std::shared_ptr<Window> window;
    auto main = bundle.object("UIMainStoryboardFile");
    // A missing, non-string or empty entry means no storyboard and no window.
    if (main && main->is_string() && !main->get<std::string>().empty()) {
        auto storyboard = Storyboard::named(main->get<std::string>(), &bundle);
        window = Window::create();
        // The delegate gets the window before the initial view controller is installed and before
        // didFinishLaunchingWithOptions runs.
        if (delegate->respondsToWindow())
            delegate->setWindow(window);
        window->setRootViewController(storyboard->instantiateInitialViewController());
    }
    bool answer = delegate->didFinishLaunchingWithOptions(*application, launchOptions);
    // The main interface's window shows once the launch is done, unless the delegate showed it.
    if (window && window->isHidden())
        window->makeKeyAndVisible();
    static std::shared_ptr<Window> mainWindow;
    // When the delegate keeps no window, this static holds it. Otherwise the local pointer would
    // be the last owner and the window would die on return. A later launch replaces it.
    if (window && !delegate->respondsToWindow())
        mainWindow = window; // nobody else keeps it
    // The application becomes active whatever the delegate answered.
    application->becomeActive();
    return answer;
}

void applicationMain(int argc, char** argv, const std::string& delegateClassName) {
    (void)argc, (void)argv;
    launchApplication(delegateClassName, *fnd::Bundle::main());
    fnd::RunLoop::main()->run();
    Application::shared()->willTerminate();
    fnd::RunLoop::settleAll(std::chrono::seconds(5));
    std::exit(0);
}

} // namespace ui
