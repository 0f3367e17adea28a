/*
 * Serves the tutorial pager three storyboard pages. pages() builds them on first use and caches
 * them. Every lookup goes through that cache and matches pages by pointer identity, so the pager
 * must be given these same instances. presentationIndex reads the page the pager currently shows.
 */
#include "Orvitane/Tutorial/TutorialDataSource.h"

#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"

#include <algorithm>

std::shared_ptr<TutorialDataSource> TutorialDataSource::create() {
    return std::shared_ptr<TutorialDataSource>(new TutorialDataSource);
}

const std::vector<std::shared_ptr<ui::ViewController>>& TutorialDataSource::pages() {
    // The optional, not an empty vector, marks "not built yet". The storyboard is consulted only
    // once, even if a page comes back null.
    if (!m_pages)
        m_pages = std::vector{getViewController("Tutorial1"), getViewController("Tutorial2"),
                              getViewController("Tutorial3")};
    return *m_pages;
}

std::shared_ptr<ui::ViewController> TutorialDataSource::getViewController(const std::string& withIdentifier) {
    // Each call looks up the storyboard by name and makes a new instance, so only the cache in
    // pages() keeps the pages stable.
    return ui::Storyboard::named("Tutorial")->instantiateViewController(withIdentifier);
}

std::optional<std::size_t> TutorialDataSource::indexOf(const std::shared_ptr<ui::ViewController>& page) {
    const auto& all = pages();
    auto it = std::find(all.begin(), all.end(), page);
    if (it == all.end())
        return std::nullopt;
    return std::size_t(it - all.begin());
}

std::shared_ptr<ui::ViewController> TutorialDataSource::viewControllerAt(int index) {
    const auto& all = pages();
    // Negative indices are rejected before the cast, which would otherwise wrap them to huge
    // values. With three pages, -1 and 3 both give null.
    if (index < 0 || std::size_t(index) >= all.size())
        return nullptr;
    return all[std::size_t(index)];
}

std::optional<bool> TutorialDataSource::isLast(const std::shared_ptr<ui::ViewController>& page) {
    const auto& all = pages();
    if (all.empty())
        return std::nullopt;
    return all.back() == page;
}

std::shared_ptr<ui::ViewController> TutorialDataSource::next(ui::PageViewController& pageViewController) {
    // With index 2 of 3 shown, this asks for index 3 and gets null. With nothing shown,
    // presentationIndex gives 0, so index 1 comes back.
    return viewControllerAt(presentationIndex(pageViewController) + 1);
}

std::shared_ptr<ui::ViewController>
TutorialDataSource::viewControllerBefore(ui::PageViewController& pageViewController,
                                         const std::shared_ptr<ui::ViewController>& viewController) {
    (void)pageViewController;
    auto index = indexOf(viewController);
    if (!index || *index == 0)
        return nullptr;
    return pages()[*index - 1];
}

std::shared_ptr<ui::ViewController>
TutorialDataSource::viewControllerAfter(ui::PageViewController& pageViewController,
                                        const std::shared_ptr<ui::ViewController>& viewController) {
    (void)pageViewController;
    auto index = indexOf(viewController);
    if (!index || *index + 1 >= pages().size())
        return nullptr;
    return pages()[*index + 1];
}

std::optional<int> TutorialDataSource::presentationCount(ui::PageViewController& pageViewController) {
    (void)pageViewController;
    return int(pages().size());
}

int TutorialDataSource::presentationIndex(ui::PageViewController& pageViewController) {
    const auto& shown = pageViewController.viewControllers();
    if (shown.empty())
        return 0;
    // A shown page that is not one of the cached pages counts as index 0.
    return int(indexOf(shown.front()).value_or(0));
}
