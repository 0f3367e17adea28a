/*
 * Sets up the start screen's navigation. On load it clears the bar's background and makes itself
 * the navigation delegate. On each appearance it puts a help button in the bar that performs the
 * about segue. As delegate it hands the navigation controller the start-screen animator for pushes
 * and pops that touch a start screen.
 */
#include "Orvitane/OpenApp/OpenAppViewController.h"

#include "Orvitane/OpenApp/OpenAppViewControllerAnimatedTransitioning.h"
#include "platform/foundation/FatalError.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"

std::shared_ptr<OpenAppViewController> OpenAppViewController::create() {
    return std::shared_ptr<OpenAppViewController>(new OpenAppViewController);
}

void OpenAppViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // Only when the screen sits in a navigation controller; outside one, the bar setup and the
    // custom transition are both skipped.
    if (auto navigation = navigationController()) {
        // An empty image: the bar draws no background of its own, for every screen of this stack.
        navigation->navigationBar()->setBackgroundImage(ui::Image::create(), ui::BarMetrics::defaultMetrics);
        // As delegate, this screen is asked for the animator of every push and pop in the stack,
        // not only those involving itself.
        navigation->setDelegate(sharedAs<OpenAppViewController>());
    }
}

void OpenAppViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    auto icon = ui::Image::named("Help Icon");
    if (!icon)
        fnd::fatalError("The image \"Help Icon\" is missing from the application package");
    auto image = icon->withRenderingMode(ui::ImageRenderingMode::alwaysOriginal);
    navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::create(image, ui::BarButtonItemStyle::plain, sharedAs<OpenAppViewController>(),
                                  &OpenAppViewController::navigateToAboutPage));
}

void OpenAppViewController::navigateToAboutPage() {
    performSegue("AboutSegue", nullptr);
}

std::shared_ptr<ui::ViewControllerAnimatedTransitioning> OpenAppViewController::animationControllerFor(
    ui::NavigationController& navigationController, ui::NavigationControllerOperation operation,
    const std::shared_ptr<ui::ViewController>& from, const std::shared_ptr<ui::ViewController>& to) {
    (void)navigationController;
    // Null makes the navigation controller use its standard slide; for example, a push from the
    // about screen to a deeper screen gets no custom animator.
    if (!std::dynamic_pointer_cast<OpenAppViewController>(from) &&
        !std::dynamic_pointer_cast<OpenAppViewController>(to))
        return nullptr;
    // A push gives a forward animator; any other operation is animated as a pop back to the start
    // screen.
    return OpenAppViewControllerAnimatedTransitioning::create(operation ==
                                                              ui::NavigationControllerOperation::push);
}
