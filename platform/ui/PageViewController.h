#pragma once

#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

class PageViewController;

enum class PageViewControllerTransitionStyle { pageCurl, scroll };
enum class PageViewControllerNavigationOrientation { horizontal, vertical };
enum class PageViewControllerNavigationDirection { forward, reverse };

// Gives the pages around a page; a data source that answers a presentation count gets page dots.
class PageViewControllerDataSource {
public:
    virtual ~PageViewControllerDataSource() = default;
    virtual std::shared_ptr<ViewController>
    viewControllerBefore(PageViewController& pageViewController,
                         const std::shared_ptr<ViewController>& viewController) = 0;
    virtual std::shared_ptr<ViewController>
    viewControllerAfter(PageViewController& pageViewController,
                        const std::shared_ptr<ViewController>& viewController) = 0;
    virtual std::optional<int> presentationCount(PageViewController& pageViewController) {
        (void)pageViewController;
        return std::nullopt;
    }
    virtual int presentationIndex(PageViewController& pageViewController) {
        (void)pageViewController;
        return 0;
    }
};

// Told about swipes (not about pages set in code).
class PageViewControllerDelegate {
public:
    virtual ~PageViewControllerDelegate() = default;
    virtual void
    willTransitionTo(PageViewController& pageViewController,
                     const std::vector<std::shared_ptr<ViewController>>& pendingViewControllers) {
        (void)pageViewController, (void)pendingViewControllers;
    }
    virtual void
    didFinishAnimating(PageViewController& pageViewController, bool finished,
                       const std::vector<std::shared_ptr<ViewController>>& previousViewControllers,
                       bool transitionCompleted) {
        (void)pageViewController, (void)finished, (void)previousViewControllers, (void)transitionCompleted;
    }
};

// Pages shown one at a time in a scroll view, with page dots (a page control) among its subviews when
// the data source gives a presentation count. Swipes come from the input API.
class PageViewController : public ViewController {
public:
    static constexpr double pageControlHeight = 37;

    static std::shared_ptr<PageViewController>
    create(PageViewControllerTransitionStyle style = PageViewControllerTransitionStyle::scroll,
           PageViewControllerNavigationOrientation orientation =
               PageViewControllerNavigationOrientation::horizontal);

    std::shared_ptr<PageViewControllerDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<PageViewControllerDataSource> dataSource) {
        m_dataSource = std::move(dataSource);
    }
    std::shared_ptr<PageViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<PageViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    PageViewControllerTransitionStyle transitionStyle() const { return m_style; }
    PageViewControllerNavigationOrientation navigationOrientation() const { return m_orientation; }
    void setTransitionStyle(PageViewControllerTransitionStyle style) { m_style = style; }
    void setNavigationOrientation(PageViewControllerNavigationOrientation o) { m_orientation = o; }

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_pages; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                            PageViewControllerNavigationDirection direction, bool animated,
                            std::function<void(bool finished)> completion = {});

    // A swipe to the next (forward) or previous page that lifts past half way (complete) or goes back.
    // False when there is no page that way, in which case nothing is reported. A horizontal drag on the
    // scroll view does the same: the delegate hears willTransitionTo as the drag starts and
    // didFinishAnimating when the finger lifts.
    bool swipe(PageViewControllerNavigationDirection direction, bool complete);
    bool beginSwipe(PageViewControllerNavigationDirection direction);
    void finishSwipe(bool complete);

    std::shared_ptr<ScrollView> scrollView() const { return m_scrollView; }
    std::shared_ptr<PageControl> pageControl() const { return m_pageControl; }

    void loadView() override;

protected:
    PageViewController() = default;
    std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const override { return m_pages; }

private:
    void show(const std::vector<std::shared_ptr<ViewController>>& pages);
    void updatePageControl();
    void layoutPages();

    std::weak_ptr<PageViewControllerDataSource> m_dataSource;
    std::weak_ptr<PageViewControllerDelegate> m_delegate;
    PageViewControllerTransitionStyle m_style = PageViewControllerTransitionStyle::scroll;
    PageViewControllerNavigationOrientation m_orientation =
        PageViewControllerNavigationOrientation::horizontal;
    std::vector<std::shared_ptr<ViewController>> m_pages;
    std::shared_ptr<ScrollView> m_scrollView;
    std::shared_ptr<PageControl> m_pageControl;
    std::shared_ptr<ViewController> m_pending;
};

} // namespace ui
