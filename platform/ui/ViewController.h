#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Responder.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class NavigationController;
class Storyboard;

enum class ModalPresentationStyle {
    automatic,
    fullScreen,
    pageSheet,
    formSheet,
    overFullScreen,
    overCurrentContext
};

// Where a view controller is in its appearance cycle.
enum class AppearanceState { disappeared, appearing, appeared, disappearing };

// A screen: its view (loaded on first access), the lifecycle calls, navigation item, modal
// presentation, child controllers and storyboard segues.
//
// Lifecycle order: viewDidLoad once, when the view is first asked for; then for each appearance
// viewWillAppear, viewDidAppear, and for each disappearance viewWillDisappear, viewDidDisappear.
// Animated transitions call the did- steps when their animation ends.
class ViewController : public Responder {
public:
    // A plain controller with an empty view ("no nib and no bundle").
    static std::shared_ptr<ViewController> create();
    ~ViewController() override;

    std::shared_ptr<View> view();
    std::shared_ptr<View> viewIfLoaded() const { return m_view; }
    bool isViewLoaded() const { return m_view != nullptr; }
    void setView(std::shared_ptr<View> view);
    void loadViewIfNeeded() { (void)view(); }
    // Makes the view: from the storyboard scene when the controller came from one, else an empty view
    // the size of the main screen.
    virtual void loadView();

    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    // Before the view's size changes (a rotation). The default tells the child controllers.
    virtual void viewWillTransition(Size toSize, const std::shared_ptr<TransitionCoordinator>& coordinator);
    // After a storyboard made the controller and connected its outlets.
    virtual void awakeFromNib() {}

    AppearanceState appearanceState() const { return m_appearance; }
    // Drives the lifecycle calls; containers call these for their children. Unbalanced calls are ignored
    // (a controller that already appears does not appear again).
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();

    const std::optional<std::string>& title() const { return m_title; }
    virtual void setTitle(std::optional<std::string> title);
    std::shared_ptr<NavigationItem> navigationItem();

    // Containment.
    std::shared_ptr<ViewController> parent() const { return m_parent.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& children() const { return m_children; }
    void addChild(const std::shared_ptr<ViewController>& child);
    void removeFromParent();
    virtual void willMoveToParent(const std::shared_ptr<ViewController>& parent) { (void)parent; }
    virtual void didMoveToParent(const std::shared_ptr<ViewController>& parent) { (void)parent; }
    // The nearest navigation controller among this controller and its parents.
    std::shared_ptr<NavigationController> navigationController() const;

    // Modal presentation. The presented controller's view covers the window; `completion` runs when the
    // presentation has finished (after its animation when animated). A full-screen presentation takes
    // the presenting controller's view out of the window once it has finished, and puts it back when
    // its dismissal begins. A child controller presents through
    // the top of its containment (a navigation controller, say), which becomes the presenting controller.
    // Presenting from a controller that already presents one, or whose view is in no window, is refused
    // with a log line.
    virtual void present(const std::shared_ptr<ViewController>& controller, bool animated,
                         std::function<void()> completion = {});
    // Dismisses the controller this one presents (and everything above it), or, when it presents none,
    // this controller itself.
    virtual void dismiss(bool animated, std::function<void()> completion = {});
    std::shared_ptr<ViewController> presentedViewController() const { return m_presented; }
    std::shared_ptr<ViewController> presentingViewController() const { return m_presenting.lock(); }
    bool isBeingPresented() const { return m_beingPresented; }
    bool isBeingDismissed() const { return m_beingDismissed; }
    ModalPresentationStyle modalPresentationStyle() const { return m_modalPresentationStyle; }
    void setModalPresentationStyle(ModalPresentationStyle style) { m_modalPresentationStyle = style; }

    // Storyboards.
    std::shared_ptr<Storyboard> storyboard() const { return m_storyboard; }
    const std::optional<std::string>& storyboardIdentifier() const { return m_storyboardIdentifier; }
    // Performs the scene's segue of that identifier; a missing identifier ends the program.
    virtual void performSegue(const std::string& identifier, const std::shared_ptr<Object>& sender);
    virtual bool shouldPerformSegue(const std::string& identifier, const std::shared_ptr<Object>& sender) {
        (void)identifier, (void)sender;
        return true;
    }
    virtual void prepareForSegue(const StoryboardSegue& segue, const std::shared_ptr<Object>& sender) {
        (void)segue, (void)sender;
    }

    std::shared_ptr<Responder> nextResponder() const override;
    std::shared_ptr<Window> responderWindow() const override;

protected:
    ViewController() = default;
    // Presentation machinery that containers and alerts shape.
    virtual double presentationDuration() const { return 0.3; }
    // Presented views rise in from the bottom edge; the others fade in.
    virtual bool presentsBySliding() const { return true; }
    virtual bool hidesPresenterWhenPresented() const;
    // The children that appear and disappear with this controller.
    virtual std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const;

private:
    friend class Storyboard;
    friend class Window;
    friend class NavigationController;
    friend class PageViewController;
    void setAppearance(bool appearing, bool animated, bool did);
    void finishPresentation(const std::shared_ptr<ViewController>& presented, bool animated,
                            std::function<void()> completion);
    void dismissPresented(bool animated, std::function<void()> completion);

    std::shared_ptr<View> m_view;
    std::optional<std::string> m_title;
    std::shared_ptr<NavigationItem> m_navigationItem;
    std::weak_ptr<ViewController> m_parent;
    std::vector<std::shared_ptr<ViewController>> m_children;
    std::shared_ptr<ViewController> m_presented;
    std::weak_ptr<ViewController> m_presenting;
    bool m_beingPresented = false;
    bool m_beingDismissed = false;
    ModalPresentationStyle m_modalPresentationStyle = ModalPresentationStyle::automatic;
    AppearanceState m_appearance = AppearanceState::disappeared;
    bool m_appearanceAnimated = false;
    // Storyboard origin: the storyboard, the scene's index, the identifier, and objects of the scene that
    // the controller keeps alive (data sources made by the storyboard).
    std::shared_ptr<Storyboard> m_storyboard;
    int m_sceneIndex = -1;
    std::optional<std::string> m_storyboardIdentifier;
    std::vector<std::shared_ptr<Object>> m_sceneObjects;
    // While a full-screen presentation covers this controller, its view is out of the window; this is
    // where it goes back.
    struct Covered {
        std::weak_ptr<View> superview;
        std::size_t index = 0;
    };
    std::optional<Covered> m_covered;
    void takeViewOutOfWindow();
    void putViewBack();
};

} // namespace ui
