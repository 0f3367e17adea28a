#pragma once

#include "platform/ui/Object.h"
#include "platform/ui/PageViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The tutorial pager's pages: the screens "Tutorial1" to "Tutorial3" of the storyboard "Tutorial",
// made on first use and kept for the life of the data source. Made by the storyboard. Main thread.
class TutorialDataSource : public ui::Object, public ui::PageViewControllerDataSource {
public:
    static std::shared_ptr<TutorialDataSource> create();

    // The page at the index, or none outside the pages.
    std::shared_ptr<ui::ViewController> viewControllerAt(int index);
    // Whether the page is the last one; none when there are no pages.
    std::optional<bool> isLast(const std::shared_ptr<ui::ViewController>& page);
    // The page after the one the pager shows, or none.
    std::shared_ptr<ui::ViewController> next(ui::PageViewController& pageViewController);

    std::shared_ptr<ui::ViewController>
    viewControllerBefore(ui::PageViewController& pageViewController,
                         const std::shared_ptr<ui::ViewController>& viewController) override;
    std::shared_ptr<ui::ViewController>
    viewControllerAfter(ui::PageViewController& pageViewController,
                        const std::shared_ptr<ui::ViewController>& viewController) override;
    std::optional<int> presentationCount(ui::PageViewController& pageViewController) override;
    int presentationIndex(ui::PageViewController& pageViewController) override;

protected:
    TutorialDataSource() = default;

private:
    const std::vector<std::shared_ptr<ui::ViewController>>& pages();
    std::optional<std::size_t> indexOf(const std::shared_ptr<ui::ViewController>& page);
    static std::shared_ptr<ui::ViewController> getViewController(const std::string& withIdentifier);

    std::optional<std::vector<std::shared_ptr<ui::ViewController>>> m_pages;
};
