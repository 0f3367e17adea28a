#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/FlagSet.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/KeyframeAnimation.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Responder.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class GestureRecognizer;
class ViewController;
class Window;

enum class AutoresizingMask : unsigned {
    none = 0,
    flexibleLeftMargin = 1 << 0,
    flexibleWidth = 1 << 1,
    flexibleRightMargin = 1 << 2,
    flexibleTopMargin = 1 << 3,
    flexibleHeight = 1 << 4,
    flexibleBottomMargin = 1 << 5,
};
template <> struct IsFlagSet<AutoresizingMask> : std::true_type {};

enum class AnimationCurve { easeInOut, easeIn, easeOut, linear };
struct AnimationOptions {
    AnimationCurve curve = AnimationCurve::easeInOut;
    bool allowUserInteraction = false;
    bool beginFromCurrentState = false;
};
struct KeyframeAnimationOptions {
    CalculationMode calculationMode = CalculationMode::linear;
};

// A rectangle of the screen and the root of everything shown. Headless: nothing is drawn, but every
// property is state that tests and the screen dump read. Each view has a layer, of a class the view type
// chooses through the constructor.
class View : public Responder {
public:
    static std::shared_ptr<View> create(Rect frame = {});
    ~View() override;

    const std::shared_ptr<Layer>& layer() const { return m_layer; }

    Rect frame() const { return m_layer->frame(); }
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return m_layer->bounds(); }
    virtual void setBounds(const Rect& bounds);
    Point center() const { return frame().center(); }
    void setCenter(Point center);

    // The hierarchy. Adding a view that has another superview moves it.
    std::shared_ptr<View> superview() const { return m_superview.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return m_subviews; }
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, std::size_t at);
    void insertSubview(const std::shared_ptr<View>& view, const std::shared_ptr<View>& belowSubview);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& aboveSubview);
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    void sendSubviewToBack(const std::shared_ptr<View>& view);
    void removeFromSuperview();
    bool isDescendant(const View& of) const;
    // The window at the root of the hierarchy, or null.
    virtual std::shared_ptr<Window> window() const;

    // Called on the view and every descendant before and after the view changes windows.
    virtual void willMoveToWindow(const std::shared_ptr<Window>& newWindow) { (void)newWindow; }
    virtual void didMoveToWindow() {}
    virtual void willMoveToSuperview(const std::shared_ptr<View>& newSuperview) { (void)newSuperview; }
    virtual void didMoveToSuperview() {}
    virtual void didAddSubview(const std::shared_ptr<View>& subview) { (void)subview; }
    virtual void willRemoveSubview(const std::shared_ptr<View>& subview) { (void)subview; }

    bool isHidden() const { return m_layer->isHidden(); }
    virtual void setHidden(bool hidden);
    // The view's alpha is its layer's opacity.
    double alpha() const { return m_layer->opacity(); }
    void setAlpha(double alpha) { m_layer->setOpacity(float(alpha)); }
    std::optional<Color> backgroundColor() const { return m_layer->backgroundColor(); }
    virtual void setBackgroundColor(std::optional<Color> color) { m_layer->setBackgroundColor(color); }
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
    bool clipsToBounds() const { return m_layer->masksToBounds(); }
    void setClipsToBounds(bool clips) { m_layer->setMasksToBounds(clips); }
    AutoresizingMask autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(AutoresizingMask mask) { m_autoresizingMask = mask; }
    // Frames for the portrait and the landscape screen, each in a superview of the given size: when the
    // superview is resized, the view takes the one for the screen's orientation, moved by its mask from
    // that size to the superview's (a storyboard's landscape layout).
    struct OrientationFrames {
        Rect portrait;
        Size portraitIn;
        Rect landscape;
        Size landscapeIn;
    };
    const std::optional<OrientationFrames>& orientationFrames() const { return m_orientationFrames; }
    void setOrientationFrames(std::optional<OrientationFrames> frames) { m_orientationFrames = frames; }
    // The frame those give for a superview of this size on the screen as it is now.
    std::optional<Rect> orientationFrame(Size superviewSize) const;
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool autoresizes) { m_autoresizesSubviews = autoresizes; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    std::shared_ptr<View> viewWithTag(int tag);
    std::optional<Color> tintColor() const { return m_tintColor; }
    void setTintColor(std::optional<Color> color) { m_tintColor = color; }

    const std::optional<std::string>& accessibilityIdentifier() const { return m_accessibilityIdentifier; }
    void setAccessibilityIdentifier(std::optional<std::string> identifier) {
        m_accessibilityIdentifier = std::move(identifier);
    }
    const std::optional<std::string>& accessibilityLabel() const { return m_accessibilityLabel; }
    void setAccessibilityLabel(std::optional<std::string> label) { m_accessibilityLabel = std::move(label); }

    // Layout: setNeedsLayout asks for a pass at the end of the current turn of the main loop;
    // layoutIfNeeded runs the pending pass of this view and its descendants now. Subviews follow a
    // size change by their autoresizing masks in the pass (at once inside an animation block, or when
    // the view is in no window the application lays out).
    void setNeedsLayout();
    bool needsLayout() const { return m_needsLayout; }
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    virtual Size sizeThatFits(Size size) const;
    virtual Size intrinsicContentSize() const { return {-1, -1}; }
    void sizeToFit();

    Point convert(Point point, const View* to) const;
    Point convertFrom(Point point, const View* from) const;
    Rect convert(const Rect& rect, const View* to) const;

    // The deepest visible, interactive descendant that contains the point (in this view's coordinates).
    // Hidden views, views with user interaction off and views with opacity below 0.01 are skipped.
    virtual std::shared_ptr<View> hitTest(Point point, const Event* event);
    virtual bool pointInside(Point point, const Event* event) const;

    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
        return m_gestureRecognizers;
    }

    // Block animations: property changes made in `animations` (frames, opacities, corner radii,
    // background colours) animate from what is shown to the new value. `completion` runs once every
    // animation made has stopped, with whether all of them finished.
    static void animate(double duration, const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = {});
    static void animate(double duration, double delay, AnimationOptions options,
                        const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = {});
    // Keyframe animations: inside `animations`, each addKeyframe gives a relative start and duration
    // (fractions of `duration`) for the changes its block makes.
    static void animateKeyframes(double duration, double delay, KeyframeAnimationOptions options,
                                 const std::function<void()>& animations,
                                 std::function<void(bool finished)> completion = {});
    static void addKeyframe(double relativeStartTime, double relativeDuration,
                            const std::function<void()>& animations);
    static void performWithoutAnimation(const std::function<void()>& actions);
    static bool areAnimationsEnabled();
    static void setAnimationsEnabled(bool enabled);

    // For the screen dump and the input API: the text or title the view shows, if any.
    virtual std::optional<std::string> visibleText() const { return std::nullopt; }
    // The outlet name a storyboard connected to this view first, if any.
    const std::optional<std::string>& outletName() const { return m_outletName; }
    void setOutletName(std::optional<std::string> name) { m_outletName = std::move(name); }
    // The view controller whose root view this is, or null.
    std::shared_ptr<ViewController> owningViewController() const { return m_viewController.lock(); }

    std::shared_ptr<Responder> nextResponder() const override;
    std::shared_ptr<Window> responderWindow() const override { return window(); }

protected:
    explicit View(Rect frame, std::shared_ptr<Layer> layer = nullptr);
    // Resizes subviews by their autoresizing masks after the bounds size changed.
    virtual void resizeSubviews(Size oldSize);

private:
    friend class ViewController;
    friend class Window;
    void moveToWindow(const std::shared_ptr<Window>& oldWindow, const std::shared_ptr<Window>& newWindow,
                      bool after);
    void layoutPass();
    void sizeChanged(Size old);
    // Autoresizes the subviews for a size change not yet followed by them (and, for the second, the
    // same through the subtree).
    void applyPendingResize();
    void applyPendingResizes();

    std::shared_ptr<Layer> m_layer;
    std::weak_ptr<View> m_superview;
    std::vector<std::shared_ptr<View>> m_subviews;
    std::vector<std::shared_ptr<GestureRecognizer>> m_gestureRecognizers;
    std::weak_ptr<ViewController> m_viewController;
    bool m_userInteractionEnabled = true;
    bool m_autoresizesSubviews = true;
    AutoresizingMask m_autoresizingMask = AutoresizingMask::none;
    std::optional<OrientationFrames> m_orientationFrames;
    int m_tag = 0;
    std::optional<Color> m_tintColor;
    std::optional<std::string> m_accessibilityIdentifier;
    std::optional<std::string> m_accessibilityLabel;
    std::optional<std::string> m_outletName;
    bool m_needsLayout = true;
    std::optional<Size> m_resizeFrom; // the size the subviews were last autoresized for, when since changed
    // The frame this view had when its superview's size first changed since the superview's subviews were
    // last autoresized; a frame set in between wins over the autoresizing.
    std::optional<Rect> m_frameBeforeSuperviewResize;
};

} // namespace ui
