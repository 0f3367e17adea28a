/*
 * Hosts the tutorial pager and keeps the skip and next buttons in step with the page shown. The
 * pager is captured by prepareForSegue from the embed segue, and viewDidLoad needs it already
 * there to make this controller its delegate. Button presses step the pager in code, swipes report
 * through the two delegate callbacks, and both paths end in updateButtons. Pressing skip, or next
 * when no page follows, ends the tutorial.
 */
#include "Orvitane/Launch/LaunchTutorialViewController.h"

#include "Orvitane/Settings/SettingsBundleHelper.h"
#include "platform/foundation/FatalError.h"
#include "platform/foundation/UserDefaults.h"

std::shared_ptr<LaunchTutorialViewController> LaunchTutorialViewController::create() {
    return std::shared_ptr<LaunchTutorialViewController>(new LaunchTutorialViewController);
}

TutorialPageViewController& LaunchTutorialViewController::requiredPager() const {
    if (!m_tutorialPageViewController)
        fnd::fatalError("LaunchTutorialViewController: no tutorial pager was embedded");
    return *m_tutorialPageViewController;
}

void LaunchTutorialViewController::prepareForSegue(const ui::StoryboardSegue& segue,
                                                   const std::shared_ptr<ui::Object>& sender) {
    (void)sender;
    if (auto pager = std::dynamic_pointer_cast<TutorialPageViewController>(segue.destination()))
        m_tutorialPageViewController = pager;
}

void LaunchTutorialViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    requiredPager().setDelegate(sharedAs<LaunchTutorialViewController>());
}

void LaunchTutorialViewController::nextButtonPressed(const std::shared_ptr<ui::Object>& sender) {
    (void)sender;
    auto& pager = requiredPager();
    // A null page from goToNext means there is nowhere to go, so the press ends the tutorial.
    auto page = pager.goToNext();
    if (!page) {
        closeTutorial();
        return;
    }
    // Pages set in code are not reported to the delegate.
    updateButtons(pager.isLast(page));
}

void LaunchTutorialViewController::skipButtonPressed(const std::shared_ptr<ui::Object>& sender) {
    (void)sender;
    closeTutorial();
}

void LaunchTutorialViewController::willTransitionTo(
    ui::PageViewController& pageViewController,
    const std::vector<std::shared_ptr<ui::ViewController>>& pendingViewControllers) {
    (void)pageViewController;
    // Without a pager the buttons fall back to their ordinary form, with skip shown and the label
    // "Next".
    if (!m_tutorialPageViewController) {
        updateButtons(false);
        return;
    }
    if (pendingViewControllers.empty())
        fnd::fatalError("LaunchTutorialViewController: a page swipe with no pending page");
    // The page about to appear decides the buttons, before the swipe settles.
    updateButtons(m_tutorialPageViewController->isLast(pendingViewControllers.back()));
}

void LaunchTutorialViewController::didFinishAnimating(
    ui::PageViewController& pageViewController, bool finished,
    const std::vector<std::shared_ptr<ui::ViewController>>& previousViewControllers,
    bool transitionCompleted) {
    (void)pageViewController, (void)finished;
    // A completed swipe keeps what willTransitionTo set. An abandoned one must go back to the page
    // still on screen, which is the last of the previous pages.
    if (transitionCompleted)
        return;
    if (!m_tutorialPageViewController) {
        updateButtons(false);
        return;
    }
    if (previousViewControllers.empty())
        fnd::fatalError("LaunchTutorialViewController: an abandoned page swipe with no previous page");
    updateButtons(m_tutorialPageViewController->isLast(previousViewControllers.back()));
}

void LaunchTutorialViewController::closeTutorial() {
    // The flag is cleared by both skip and the final press, before the segue to the start screen.
    fnd::UserDefaults::standard()->set(SettingsBundleHelper::ShowTutorialOnLaunch, false);
    performSegue("OpenAppSegue", nullptr);
}

void LaunchTutorialViewController::updateButtons(bool isLast) {
    auto skip = skipButton.lock();
    auto next = nextButton.lock();
    if (!skip || !next)
        fnd::fatalError("LaunchTutorialViewController: the skip or next button is not connected");
    skip->setHidden(isLast);
    // Example: on the last page isLast is true, so skip hides and next reads "Got it!"; any other
    // page shows skip and "Next" again.
    next->setTitle(std::string(isLast ? "Got it!" : "Next"), ui::ControlState::normal);
}
