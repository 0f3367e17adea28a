#pragma once

#include "Orvitane/Tutorial/TutorialDataSource.h"
#include "platform/ui/PageViewController.h"

#include <memory>

// The tutorial's pager: shows the pages of its TutorialDataSource with grey page dots, the pages
// reaching under the dots. Made by the storyboard "LaunchTutorial". Main thread.
class TutorialPageViewController : public ui::PageViewController {
public:
    static std::shared_ptr<TutorialPageViewController> create();

    // Held strongly here: the pager itself holds its data source weakly.
    std::shared_ptr<TutorialDataSource> tutorialDataSource;

    // Shows the next page and answers it, or answers none (and changes nothing) on the last page.
    virtual std::shared_ptr<ui::ViewController> goToNext();
    // Whether the page is the last one; true when the data source cannot tell.
    virtual bool isLast(const std::shared_ptr<ui::ViewController>& page);

    // A pager without a TutorialDataSource ends the program.
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

protected:
    TutorialPageViewController() = default;

private:
    TutorialDataSource& requiredDataSource() const;
};
