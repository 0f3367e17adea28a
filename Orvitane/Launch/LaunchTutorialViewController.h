#pragma once

#include "Orvitane/Tutorial/TutorialPageViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/PageViewController.h"
#include "platform/ui/ViewController.h"

#include <memory>

// The tutorial's host, initial screen of the storyboard "LaunchTutorial": the embedded pager with its
// next and skip buttons. Ending the tutorial stores that it was seen and moves on to the start screen
// through "OpenAppSegue". Missing storyboard wiring ends the program. Main thread.
class LaunchTutorialViewController : public ui::ViewController, public ui::PageViewControllerDelegate {
public:
    static std::shared_ptr<LaunchTutorialViewController> create();

    // Storyboard outlets.
    std::weak_ptr<ui::Button> skipButton;
    std::weak_ptr<ui::Button> nextButton;

    // Captures the embedded pager; other segues are ignored.
    void prepareForSegue(const ui::StoryboardSegue& segue,
                         const std::shared_ptr<ui::Object>& sender) override;
    void viewDidLoad() override;

    // Button actions.
    virtual void nextButtonPressed(const std::shared_ptr<ui::Object>& sender);
    virtual void skipButtonPressed(const std::shared_ptr<ui::Object>& sender);

    // A swipe updates the buttons as it begins, and again when it is abandoned.
    void
    willTransitionTo(ui::PageViewController& pageViewController,
                     const std::vector<std::shared_ptr<ui::ViewController>>& pendingViewControllers) override;
    void didFinishAnimating(ui::PageViewController& pageViewController, bool finished,
                            const std::vector<std::shared_ptr<ui::ViewController>>& previousViewControllers,
                            bool transitionCompleted) override;

protected:
    LaunchTutorialViewController() = default;

private:
    void closeTutorial();
    void updateButtons(bool isLast);
    TutorialPageViewController& requiredPager() const;

    std::shared_ptr<TutorialPageViewController> m_tutorialPageViewController;
};
