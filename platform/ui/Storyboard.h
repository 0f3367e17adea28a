#pragma once

#include "platform/ui/Object.h"
#include "platform/ui/StoryboardSegue.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fnd {
class Bundle;
}

namespace ui {

class View;
class ViewController;

// A storyboard: scenes of view controllers with their view trees, outlets, actions and segues, in our
// own JSON file "<name>.storyboard" in the application package. Objects are made through the class
// registry by class name and configured by key-value access.
//
//   { "initialScene": "start",
//     "scenes": [ { "id": "start", "class": "StartViewController", "storyboardIdentifier": "Start",
//                   "properties": { "title": "Start" },
//                   "view": { "class": "View", "id": "root", "frame": [0, 0, 375, 667],
//                             "subviews": [ { "class": "Button", "id": "go", "frame": [...],
//                                             "title": "Go", "accessibilityIdentifier": "go" } ] },
//                   "objects": [ { "id": "source", "class": "SomeDataSource" } ],
//                   "outlets": [ { "property": "goButton", "destination": "go" } ],
//                   "actions": [ { "source": "go", "selector": "onGoPressed", "event": "touchUpInside" } ],
//                   "gestureRecognizers": [ { "id": "tap", "class": "TapGestureRecognizer", "view": "root",
//                                             "selector": "unfocusTextInput" } ],
//                   "segues": [ { "identifier": "Next", "kind": "show", "destination": "next" },
//                               { "kind": "embed", "container": "box", "destination": "child" } ],
//                   "rootViewController": "sceneId" (navigation controller scenes) } ] }
//
// In a view node every key other than class, id, frame, subviews, arrangedSubviews and prototypeCells
// is a property set by name; a table view's prototype cells are view nodes with a "reuseIdentifier".
// Outlet and action destinations name ids of the scene's views and objects, or "self" (the scene's
// controller). A scene { "id": "start", "storyboardReference": { "storyboard": "OpenApp",
// "identifier": "Start" } } stands for a scene of another storyboard of the same package (its initial
// one without an identifier), so that segues can lead there.
class Storyboard : public Object {
public:
    // The storyboard of that name in the bundle (the main bundle when none is given). A storyboard that
    // is missing or cannot be read is a packaging fault: the program ends with a message naming it.
    static std::shared_ptr<Storyboard> named(const std::string& name, const fnd::Bundle* bundle = nullptr);
    // From a file or from its JSON; null with the reason in `error` when it is unreadable or malformed.
    static std::shared_ptr<Storyboard> load(const std::string& path, std::string* error = nullptr);
    static std::shared_ptr<Storyboard> fromJson(std::string name, const nlohmann::json& document,
                                                std::string* error = nullptr);

    const std::string& name() const { return m_name; }

    // A new controller of the initial scene, or null when the storyboard names none.
    std::shared_ptr<ViewController> instantiateInitialViewController();
    // A new controller of the scene with that storyboard identifier; a missing identifier ends the
    // program.
    std::shared_ptr<ViewController> instantiateViewController(const std::string& withIdentifier);
    std::vector<std::string> identifiers() const;

    // Used by view controllers made from this storyboard.
    void loadSceneView(ViewController& controller);
    void performSegue(ViewController& source, const std::string& identifier,
                      const std::shared_ptr<Object>& sender);

private:
    Storyboard() = default;
    static std::shared_ptr<Storyboard> fromJsonUnguarded(std::string name, const nlohmann::json& document,
                                                         std::string* error);
    std::shared_ptr<ViewController> instantiateScene(std::size_t index);
    std::shared_ptr<ViewController> instantiateSceneUnguarded(std::size_t index);
    void loadSceneViewUnguarded(ViewController& controller);
    void performSegueUnguarded(ViewController& source, const std::string& identifier,
                               const std::shared_ptr<Object>& sender);
    // Values of the wrong type inside a scene end the program with the storyboard's name, not with an
    // exception from the JSON reader.
    template <class F> auto guarded(F&& f) const -> decltype(f()) {
        try {
            return f();
        } catch (const nlohmann::json::exception& e) {
            fault(std::string("malformed storyboard (") + e.what() + ")");
        }
    }
    std::shared_ptr<View> buildView(const nlohmann::json& node,
                                    std::map<std::string, std::shared_ptr<Object>>& ids,
                                    ViewController& owner, bool sceneRoot = false);
    void applyProperties(Object& object, const nlohmann::json& node, const std::string& context);
    std::optional<std::size_t> sceneIndex(const std::string& id) const;
    [[noreturn]] void fault(const std::string& message) const;

    std::string m_name;
    nlohmann::json m_document;
    std::vector<nlohmann::json> m_scenes;
    std::optional<std::size_t> m_initial;
    // Where referenced storyboards are looked for: the package this one came from.
    std::string m_bundlePath;
};

} // namespace ui
