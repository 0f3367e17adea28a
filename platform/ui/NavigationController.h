#pragma once

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ScreenEdgePanGestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewControllerContextTransitioning.h"

#include <functional>
#include <memory>
#include <vector>

namespace ui {

class NavigationController;

enum class NavigationControllerOperation { none, push, pop };

// Told about pushes and pops; may hand in an object that animates one.
class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void willShow(NavigationController& navigationController,
                          const std::shared_ptr<ViewController>& viewController, bool animated) {
        (void)navigationController, (void)viewController, (void)animated;
    }
    virtual void didShow(NavigationController& navigationController,
                         const std::shared_ptr<ViewController>& viewController, bool animated) {
        (void)navigationController, (void)viewController, (void)animated;
    }
    virtual std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerFor(
        NavigationController& navigationController, NavigationControllerOperation operation,
        const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to) {
        (void)navigationController, (void)operation, (void)from, (void)to;
        return nullptr;
    }
};

// A stack of screens with a navigation bar. Push and pop change the stack at once and show the change
// with a slide (0.35 s), or with the animator the delegate hands in. The interactive pop gesture
// recognizer on the controller's view turns an edge swipe into a pop that follows the finger and
// completes or cancels when it lifts.
class NavigationController : public ViewController, public GestureRecognizerDelegate {
public:
    static constexpr double standardTransitionDuration = 0.35;

    static std::shared_ptr<NavigationController>
    create(std::shared_ptr<ViewController> rootViewController = nullptr);

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_stack; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
    std::shared_ptr<ViewController> topViewController() const {
        return m_stack.empty() ? nullptr : m_stack.back();
    }
    // The top screen, or what it presents.
    std::shared_ptr<ViewController> visibleViewController() const;

    virtual void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
    virtual std::shared_ptr<ViewController> popViewController(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
    std::vector<std::shared_ptr<ViewController>>
    popToViewController(const std::shared_ptr<ViewController>& controller, bool animated);
    bool isTransitioning() const { return m_transitioning; }

    std::shared_ptr<NavigationBar> navigationBar();
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated);

    std::shared_ptr<NavigationControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) {
        m_delegate = std::move(delegate);
    }

    // The edge-swipe recognizer; on from the start. Its delegate, when set, is asked whether it may begin.
    std::shared_ptr<GestureRecognizer> interactivePopGestureRecognizer();

    // Without a delegate of its own the recognizer may begin when there is a screen to go back to.
    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;

    void loadView() override;
    void viewWillLayoutSubviews() override;
    void viewWillTransition(Size toSize, const std::shared_ptr<TransitionCoordinator>& coordinator) override;

protected:
    NavigationController() = default;
    std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const override;

private:
    class Context;
    void transition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                    NavigationControllerOperation operation, bool animated, bool interactive,
                    std::vector<std::shared_ptr<ViewController>> restoreOnCancel);
    void finishTransition(const std::shared_ptr<Context>& context, bool completed);
    void edgePan(GestureRecognizer& recognizer);
    void installChildView(const std::shared_ptr<ViewController>& controller);
    Rect contentFrame() const;
    void updateBar();

    std::vector<std::shared_ptr<ViewController>> m_stack;
    std::shared_ptr<NavigationBar> m_bar;
    std::shared_ptr<View> m_container;
    std::shared_ptr<ScreenEdgePanGestureRecognizer> m_popRecognizer;
    std::weak_ptr<NavigationControllerDelegate> m_delegate;
    bool m_barHidden = false;
    bool m_transitioning = false;
    std::shared_ptr<Context> m_interactive;
    // Work asked for while a transition runs waits for its end.
    std::vector<std::function<void()>> m_queued;
};

} // namespace ui
