#pragma once

#include "platform/ui/View.h"
#include "platform/ui/WindowScene.h"

#include <memory>

namespace ui {

class ViewController;

namespace WindowLevel {
inline constexpr double normal = 0;
inline constexpr double statusBar = 1000;
inline constexpr double alert = 2000;
} // namespace WindowLevel

// A window: the root of a view hierarchy on the screen. A new window is hidden; makeKeyAndVisible shows
// it and makes it the application's key window, which receives typing and motion events.
class Window : public View {
public:
    // A window covering the main screen.
    static std::shared_ptr<Window> create();
    static std::shared_ptr<Window> create(Rect frame);
    // A window on the scene's screen, covering it.
    static std::shared_ptr<Window> create(const std::shared_ptr<WindowScene>& scene);

    std::shared_ptr<WindowScene> windowScene() const { return m_scene.lock(); }

    std::shared_ptr<ViewController> rootViewController() const { return m_rootViewController; }
    // Installs the controller's view to fill the window; on a visible window the old root disappears
    // and the new one appears.
    virtual void setRootViewController(std::shared_ptr<ViewController> controller);

    void makeKeyAndVisible();
    void makeKey();
    bool isKeyWindow() const;
    virtual void becomeKeyWindow() {}
    virtual void resignKeyWindow() {}
    void setHidden(bool hidden) override;

    double windowLevel() const { return m_windowLevel; }
    void setWindowLevel(double level) { m_windowLevel = level; }

    // The responder that receives typing and motion events, or null.
    std::shared_ptr<Responder> firstResponder() const { return m_firstResponder.lock(); }

    // Delivers an input event: touches go to the view hit-testing finds and its gesture recognizers,
    // motions to the first responder (the window itself when there is none).
    virtual void sendEvent(const Event& event);

    std::shared_ptr<Window> window() const override;
    std::shared_ptr<Responder> nextResponder() const override;
    std::shared_ptr<Window> responderWindow() const override { return window(); }
    void setFrame(const Rect& frame) override;

    // Order in which windows were last shown; later is nearer the front among windows of one level.
    std::uint64_t orderingStamp() const { return m_orderingStamp; }

protected:
    explicit Window(Rect frame);
    explicit Window(const std::shared_ptr<WindowScene>& scene);

private:
    friend class Responder;
    friend class Application;
    void registerWithApplication();
    void deliverTouches(const Event& event);

    std::shared_ptr<ViewController> m_rootViewController;
    std::weak_ptr<WindowScene> m_scene;
    std::weak_ptr<Responder> m_firstResponder;
    double m_windowLevel = WindowLevel::normal;
    std::uint64_t m_orderingStamp = 0;
    bool m_registered = false;
    // The touch sequence under way: its view and the recognizers that take part.
    std::weak_ptr<View> m_touchView;
    std::vector<std::shared_ptr<GestureRecognizer>> m_touchRecognizers;
    bool m_touchesCancelledForView = false;
};

} // namespace ui
