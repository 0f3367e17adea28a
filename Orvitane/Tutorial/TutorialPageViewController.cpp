/*
 * Runs the tutorial pager. On load it takes its data source as a TutorialDataSource, shows the
 * first page and colours the page dots. After each layout it stretches the page scroll view over
 * the whole view and keeps the dots in front. goToNext and isLast ask the same data source and end
 * the program while tutorialDataSource is unset.
 */
#include "Orvitane/Tutorial/TutorialPageViewController.h"

#include "platform/foundation/FatalError.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"

std::shared_ptr<TutorialPageViewController> TutorialPageViewController::create() {
    return std::shared_ptr<TutorialPageViewController>(new TutorialPageViewController);
}

TutorialDataSource& TutorialPageViewController::requiredDataSource() const {
    if (!tutorialDataSource)
        fnd::fatalError("TutorialPageViewController: the pager has no TutorialDataSource");
    return *tutorialDataSource;
}

void TutorialPageViewController::viewDidLoad() {
    PageViewController::viewDidLoad();
    // The cast gives null for a missing or differently typed data source, and requiredDataSource()
    // turns that into a fatal error. It also replaces any tutorialDataSource set before load.
    tutorialDataSource = std::dynamic_pointer_cast<TutorialDataSource>(dataSource());
    if (auto first = requiredDataSource().viewControllerAt(0))
        setViewControllers({first}, ui::PageViewControllerNavigationDirection::forward, true);
    auto& dots = ui::PageControl::appearance();
    dots.pageIndicatorTintColor = ui::Color::gray();
    dots.currentPageIndicatorTintColor = ui::Color::white();
    dots.backgroundColor = ui::Color::clear();
}

void TutorialPageViewController::viewDidLayoutSubviews() {
    PageViewController::viewDidLayoutSubviews();
    auto root = view();
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::PageControl> pageControl;
    for (const auto& subview : root->subviews()) {
        // Only the first direct subview of each kind is kept; later ones are ignored.
        if (!scrollView)
            scrollView = std::dynamic_pointer_cast<ui::ScrollView>(subview);
        if (!pageControl)
            pageControl = std::dynamic_pointer_cast<ui::PageControl>(subview);
    }
    // Until both subviews exist, the layout stays as the base class made it.
    if (!scrollView || !pageControl)
        return;
    // The pages reach under the dots.
    scrollView->setFrame(root->bounds());
    root->bringSubviewToFront(pageControl);
}

std::shared_ptr<ui::ViewController> TutorialPageViewController::goToNext() {
    auto next = requiredDataSource().next(*this);
    if (next)
        setViewControllers({next}, ui::PageViewControllerNavigationDirection::forward, true);
    return next;
}

bool TutorialPageViewController::isLast(const std::shared_ptr<ui::ViewController>& page) {
    return requiredDataSource().isLast(page).value_or(true);
}
