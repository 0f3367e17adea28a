/*
 * Loads a storyboard from a JSON document and builds view controllers, their views and their
 * connections from its scenes. load and fromJson check the document's shape once (value types,
 * unique scene ids and storyboard identifiers, segue destinations and kinds, the initial scene)
 * and keep each scene's JSON. instantiateScene later makes a scene's controller with its scene
 * objects. loadSceneView, given such a controller, builds its view tree and wires actions, gesture
 * recognizers, view outlets and segues. Inconsistencies found while building end the program
 * through fault or fnd::fatalError rather than returning an error, and the public entry points run
 * inside guarded.
 */
#include "platform/ui/Storyboard.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FatalError.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StackView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewController.h"

#include <fstream>
#include <set>
#include <sstream>

namespace ui {

namespace {

// Keys that describe structure or wiring rather than properties; applyProperties skips them and
// sends every other key to setValueForKey.
const std::set<std::string> structuralKeys = {
    "class",          "id",      "frame",           "subviews", "arrangedSubviews",
    "prototypeCells", "outlets", "reuseIdentifier", "actions",  "landscapeFrame"};

// Several spellings map to present. An unknown kind yields nullopt, which fromJsonUnguarded
// rejects, so later code dereferences the result without checking.
std::optional<SegueKind> segueKind(const std::string& kind) {
    if (kind == "show")
        return SegueKind::show;
    if (kind == "push")
        return SegueKind::push;
    if (kind == "present" || kind == "modal" || kind == "presentation")
        return SegueKind::present;
    if (kind == "embed")
        return SegueKind::embed;
    return std::nullopt;
}

// An unknown event name yields nullopt, which loadSceneView treats as a fault.
std::optional<ControlEvent> controlEvent(const std::string& name) {
    static const std::map<std::string, ControlEvent> events = {
        {"touchUpInside", ControlEvent::touchUpInside},
        {"touchDown", ControlEvent::touchDown},
        {"valueChanged", ControlEvent::valueChanged},
        {"primaryActionTriggered", ControlEvent::primaryActionTriggered},
        {"editingChanged", ControlEvent::editingChanged},
        {"editingDidBegin", ControlEvent::editingDidBegin},
        {"editingDidEnd", ControlEvent::editingDidEnd},
        {"editingDidEndOnExit", ControlEvent::editingDidEndOnExit},
    };
    auto it = events.find(name);
    if (it == events.end())
        return std::nullopt;
    return it->second;
}

// Writes the message only when a destination is given; it always returns false.
bool fail(std::string* error, const std::string& message) {
    if (error)
        *error = message;
    return false;
}

} // namespace

void Storyboard::fault(const std::string& message) const {
    fnd::fatalError("Storyboard '" + m_name + "': " + message);
}

// Falls back to the main bundle when none is given. A missing or unreadable file ends the program.
// The bundle path is remembered so that storyboard references resolve in the same bundle.
std::shared_ptr<Storyboard> Storyboard::named(const std::string& name, const fnd::Bundle* bundle) {
    // main holds the shared_ptr so that the reference b stays valid.
    auto main = bundle ? nullptr : fnd::Bundle::main();
    const fnd::Bundle& b = bundle ? *bundle : *main;
    auto path = b.path(name, "storyboard");
    if (!path)
        fnd::fatalError("Could not find a storyboard named '" + name + "' in bundle " + b.bundlePath());
    std::string error;
    auto storyboard = load(*path, &error);
    if (!storyboard)
        fnd::fatalError("Could not load the storyboard named '" + name + "': " + error);
    storyboard->m_bundlePath = b.bundlePath();
    return storyboard;
}

std::shared_ptr<Storyboard> Storyboard::load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fail(error, "cannot read " + path);
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions disabled, bad JSON gives a discarded value instead of throwing.
    auto document = nlohmann::json::parse(text.str(), nullptr, false);
    if (document.is_discarded()) {
        fail(error, path + " is not valid JSON");
        return nullptr;
    }
    // The storyboard's name is the file name without folders or extension: a/b/Main.storyboard
    // gives Main.
    std::string stem = path;
    if (auto slash = stem.find_last_of('/'); slash != std::string::npos)
        stem = stem.substr(slash + 1);
    if (auto dot = stem.rfind(".storyboard"); dot != std::string::npos)
        stem = stem.substr(0, dot);
    return fromJson(stem, document, error);
}

std::shared_ptr<Storyboard> Storyboard::fromJson(std::string name, const nlohmann::json& document,
                                                 std::string* error) {
    // Every value is checked for its type below; this only keeps a slip there from ending the program.
    try {
        return fromJsonUnguarded(std::move(name), document, error);
    } catch (const nlohmann::json::exception& e) {
        fail(error, std::string("malformed storyboard (") + e.what() + ")");
        return nullptr;
    }
}

// Checks in two passes. The first validates each scene and collects it; segue destinations are
// checked in the second pass because a segue may name a scene listed after its own.
std::shared_ptr<Storyboard> Storyboard::fromJsonUnguarded(std::string name, const nlohmann::json& document,
                                                          std::string* error) {
    if (!document.is_object() || !document.contains("scenes") || !document["scenes"].is_array()) {
        fail(error, "a storyboard is an object with a \"scenes\" array");
        return nullptr;
    }
    auto s = std::shared_ptr<Storyboard>(new Storyboard);
    s->m_name = std::move(name);
    s->m_document = document;
    std::set<std::string> ids, identifiers;
    for (const auto& scene : document["scenes"]) {
        // Reference scenes need no class of their own; they name another storyboard and,
        // optionally, an identifier in it.
        bool reference = scene.is_object() && scene.contains("storyboardReference");
        if (reference && (!scene["storyboardReference"].is_object() ||
                          !scene["storyboardReference"].value("storyboard", nlohmann::json()).is_string() ||
                          (scene["storyboardReference"].contains("identifier") &&
                           !scene["storyboardReference"]["identifier"].is_string()))) {
            fail(error, "a storyboard reference names its \"storyboard\"");
            return nullptr;
        }
        if (!reference && (!scene.is_object() || !scene.contains("class") || !scene["class"].is_string())) {
            fail(error, "every scene needs a \"class\" name");
            return nullptr;
        }
        // Duplicate ids are caught by the set insert returning false.
        if (scene.contains("id")) {
            if (!scene["id"].is_string() || !ids.insert(scene["id"].get<std::string>()).second) {
                fail(error, "scene ids must be unique texts");
                return nullptr;
            }
        }
        if (scene.contains("storyboardIdentifier")) {
            if (!scene["storyboardIdentifier"].is_string() ||
                !identifiers.insert(scene["storyboardIdentifier"].get<std::string>()).second) {
                fail(error, "storyboard identifiers must be unique texts");
                return nullptr;
            }
        }
        for (const char* list : {"segues", "outlets", "actions", "objects", "gestureRecognizers"})
            if (scene.contains(list) && !scene[list].is_array()) {
                fail(error, std::string("\"") + list + "\" must be an array");
                return nullptr;
            }
        if (scene.contains("view") && !scene["view"].is_object()) {
            fail(error, "a scene's \"view\" must be an object");
            return nullptr;
        }
        // A copy of the scene is kept, so later instantiation reads only m_scenes.
        s->m_scenes.push_back(scene);
    }
    for (const auto& scene : s->m_scenes) {
        if (!scene.contains("segues"))
            continue;
        for (const auto& segue : scene["segues"]) {
            if (!segue.is_object()) {
                fail(error, "a segue must be an object");
                return nullptr;
            }
            for (const char* key : {"destination", "kind", "identifier", "container", "trigger"})
                if (segue.contains(key) && !segue[key].is_string()) {
                    fail(error, std::string("a segue's \"") + key + "\" must be a text");
                    return nullptr;
                }
            // A destination must name an existing scene id, so the later *sceneIndex dereferences
            // in this file rely on this check.
            auto dest = segue.value("destination", std::string());
            if (!segue.contains("destination") || !s->sceneIndex(dest)) {
                fail(error, "segue destination '" + dest + "' is not a scene");
                return nullptr;
            }
            // A segue without a kind counts as show.
            if (!segueKind(segue.value("kind", std::string("show")))) {
                fail(error, "unknown segue kind '" + segue.value("kind", std::string()) + "'");
                return nullptr;
            }
        }
    }
    if (document.contains("initialScene")) {
        if (!document["initialScene"].is_string() ||
            !s->sceneIndex(document["initialScene"].get<std::string>())) {
            fail(error, "the initial scene is not a scene");
            return nullptr;
        }
        // Stored as an index into m_scenes, used by instantiateInitialViewController.
        s->m_initial = s->sceneIndex(document["initialScene"].get<std::string>());
    }
    return s;
}

// Linear search by id, where the first match wins; ids are unique after validation.
std::optional<std::size_t> Storyboard::sceneIndex(const std::string& id) const {
    for (std::size_t i = 0; i < m_scenes.size(); ++i)
        if (m_scenes[i].value("id", std::string()) == id)
            return i;
    return std::nullopt;
}

std::vector<std::string> Storyboard::identifiers() const {
    std::vector<std::string> result;
    for (const auto& scene : m_scenes)
        if (scene.contains("storyboardIdentifier"))
            result.push_back(scene["storyboardIdentifier"].get<std::string>());
    return result;
}

// Null when the document named no initialScene.
std::shared_ptr<ViewController> Storyboard::instantiateInitialViewController() {
    if (!m_initial)
        return nullptr;
    return instantiateScene(*m_initial);
}

// Takes the first scene whose storyboardIdentifier matches; with no match, fault ends the program.
std::shared_ptr<ViewController> Storyboard::instantiateViewController(const std::string& withIdentifier) {
    for (std::size_t i = 0; i < m_scenes.size(); ++i)
        if (m_scenes[i].value("storyboardIdentifier", std::string()) == withIdentifier)
            return instantiateScene(i);
    fault("doesn't contain a view controller with identifier '" + withIdentifier + "'");
}

// Every non-structural key becomes a setValueForKey call, and a key the object cannot take ends
// the program with the key and its JSON value. Nodes that are not objects are ignored.
void Storyboard::applyProperties(Object& object, const nlohmann::json& node, const std::string& context) {
    if (!node.is_object())
        return;
    for (const auto& [key, value] : node.items()) {
        if (structuralKeys.count(key))
            continue;
        if (!object.setValueForKey(key, Value(value)))
            fault(context + " (" + object.className() + ") has no settable property '" + key + "' taking " +
                  value.dump());
    }
}

std::shared_ptr<ViewController> Storyboard::instantiateScene(std::size_t index) {
    return guarded([&] { return instantiateSceneUnguarded(index); });
}

// A reference scene loads the other storyboard from this storyboard's bundle (or the main bundle)
// and returns its named or initial controller. Any other scene creates its class through
// ClassRegistry with the scene JSON as coder and applies the "properties" object. It then makes
// the scene objects, connects outlets among non-view objects and fills a navigation controller's
// root. awakeFromNib comes last, so all of that is in place when it runs.
std::shared_ptr<ViewController> Storyboard::instantiateSceneUnguarded(std::size_t index) {
    const auto& scene = m_scenes[index];
    if (scene.contains("storyboardReference")) {
        const auto& reference = scene["storyboardReference"];
        auto bundle = m_bundlePath.empty() ? fnd::Bundle::main() : fnd::Bundle::create(m_bundlePath);
        auto other = named(reference["storyboard"].get<std::string>(), bundle.get());
        if (reference.contains("identifier"))
            return other->instantiateViewController(reference["identifier"].get<std::string>());
        auto initial = other->instantiateInitialViewController();
        if (!initial)
            fault("the referenced storyboard '" + other->name() + "' has no initial scene");
        return initial;
    }
    const auto className = scene["class"].get<std::string>();
    if (!ClassRegistry::shared().isRegistered(className))
        fault("unknown class '" + className + "' in scene '" + scene.value("id", std::to_string(index)) +
              "'");
    auto object = ClassRegistry::shared().instantiate(className, Coder(scene));
    if (!object)
        fault("scene '" + scene.value("id", std::to_string(index)) + "' (" + className +
              ") could not be decoded");
    auto vc = std::dynamic_pointer_cast<ViewController>(object);
    if (!vc)
        fault("class '" + className + "' of scene '" + scene.value("id", std::to_string(index)) +
              "' is not a view controller");
    // loadSceneView and performSegue later find the scene again through this storyboard and scene
    // index.
    vc->m_storyboard = std::static_pointer_cast<Storyboard>(shared_from_this());
    vc->m_sceneIndex = int(index);
    if (scene.contains("storyboardIdentifier"))
        vc->m_storyboardIdentifier = scene["storyboardIdentifier"].get<std::string>();
    if (scene.contains("properties"))
        applyProperties(*vc, scene["properties"], "scene '" + scene.value("id", className) + "'");

    // The scene's own objects, and the outlets that lead to them, are made with the controller.
    std::map<std::string, std::shared_ptr<Object>> ids{{"self", vc}};
    // Each object is keyed by its id or, lacking one, its class name; "self" is the controller.
    for (const auto& node : scene.value("objects", nlohmann::json::array())) {
        auto cls = node.value("class", std::string());
        auto obj = ClassRegistry::shared().instantiate(cls, Coder(node));
        if (!obj)
            fault("unknown class '" + cls + "' of a scene object, or it could not be decoded");
        applyProperties(*obj, node, "object '" + node.value("id", cls) + "'");
        vc->m_sceneObjects.push_back(obj);
        // A later object with the same key replaces the earlier one in the map, while both stay in
        // m_sceneObjects.
        ids[node.value("id", cls)] = obj;
    }
    for (const auto& outlet : scene.value("outlets", nlohmann::json::array())) {
        auto dest = outlet.value("destination", std::string());
        auto it = ids.find(dest);
        if (it == ids.end())
            continue; // a view: connected when the view loads
        // The source defaults to the controller; an unknown source is skipped without a fault.
        auto source = ids.find(outlet.value("source", std::string("self")));
        if (source == ids.end())
            continue;
        if (!source->second->setValueForKey(outlet.value("property", std::string()), Value(it->second)))
            fault("outlet '" + outlet.value("property", std::string()) + "' of " +
                  source->second->className() + " cannot be connected to " + it->second->className());
    }
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(vc);
        nav && scene.contains("rootViewController")) {
        auto rootIndex = sceneIndex(scene["rootViewController"].get<std::string>());
        if (!rootIndex)
            fault("the root view controller of scene '" + scene.value("id", className) + "' is not a scene");
        // Recurses through instantiateScene, so the root controller is fully built and awakened
        // before this one.
        nav->setViewControllers({instantiateScene(*rootIndex)}, false);
    }
    vc->awakeFromNib();
    return vc;
}

// Recursively creates a view and its subviews from a node, recording views with an id in ids for
// later outlets, actions and triggers. It returns the view unattached, and the caller adds it to
// its parent. sceneRoot marks the scene's root view.
std::shared_ptr<View> Storyboard::buildView(const nlohmann::json& node,
                                            std::map<std::string, std::shared_ptr<Object>>& ids,
                                            ViewController& owner, bool sceneRoot) {
    if (!node.is_object())
        fault("a view node must be an object");
    // A node without a class builds a plain View.
    auto cls = node.value("class", std::string("View"));
    if (!ClassRegistry::shared().isRegistered(cls))
        fault("unknown view class '" + cls + "'");
    auto object = ClassRegistry::shared().instantiate(cls, Coder(node));
    auto view = std::dynamic_pointer_cast<View>(object);
    if (!view)
        fault("'" + cls + "' is not a view class, or it could not be decoded");
    if (node.contains("frame")) {
        auto frame = rectFromJson(node["frame"]);
        if (!frame)
            fault("the frame of a " + cls + " must be [x, y, width, height]");
        view->setFrame(*frame);
    }
    // The sizes of the superview it is meant for follow once the superview is known.
    if (node.contains("landscapeFrame")) {
        auto landscape = rectFromJson(node["landscapeFrame"]);
        if (!landscape)
            fault("the landscapeFrame of a " + cls + " must be [x, y, width, height]");
        // Portrait is the frame just set (or the class's default). The superview sizes, left empty
        // here, are filled in by the parent's subview loop.
        view->setOrientationFrames(View::OrientationFrames{view->frame(), {}, *landscape, {}});
    }
    auto id = node.value("id", std::string());
    if (!id.empty())
        ids[id] = view;
    applyProperties(*view, node, "view '" + (id.empty() ? cls : id) + "'");
    // A cell's own views go into its content view.
    std::shared_ptr<View> parent = view;
    if (auto cell = std::dynamic_pointer_cast<TableViewCell>(view))
        parent = cell->contentView();
    // The size this view has on the landscape screen, for its subviews' landscape frames.
    Size landscapeSize = view->orientationFrames() ? view->orientationFrames()->landscape.size
                         : sceneRoot               ? Size{view->frame().height(), view->frame().width()}
                                                   : parent->frame().size;
    // Each child with landscape frames learns both sizes of its parent. A 375 by 667 scene root
    // without its own landscapeFrame counts as 667 by 375; a nested view without one counts as its
    // portrait size.
    for (const auto& child : node.value("subviews", nlohmann::json::array())) {
        auto sub = buildView(child, ids, owner);
        if (auto frames = sub->orientationFrames()) {
            frames->portraitIn = parent->frame().size;
            frames->landscapeIn = landscapeSize;
            sub->setOrientationFrames(frames);
        }
        parent->addSubview(sub);
    }
    if (node.contains("arrangedSubviews")) {
        auto stack = std::dynamic_pointer_cast<StackView>(view);
        if (!stack)
            fault("only stack views have arranged subviews");
        for (const auto& child : node["arrangedSubviews"])
            stack->addArrangedSubview(buildView(child, ids, owner));
    }
    if (node.contains("prototypeCells")) {
        auto table = std::dynamic_pointer_cast<TableView>(view);
        if (!table)
            fault("only table views have prototype cells");
        // The factory holds the storyboard strongly, so it stays alive while the table keeps the
        // factory. The owner is held weakly, so the factory returns null once the controller is
        // gone.
        auto self = std::static_pointer_cast<Storyboard>(shared_from_this());
        for (const auto& cellNode : node["prototypeCells"]) {
            auto reuse = cellNode.value("reuseIdentifier", std::string());
            if (reuse.empty())
                fault("a prototype cell needs a reuseIdentifier");
            std::weak_ptr<ViewController> weakOwner =
                std::static_pointer_cast<ViewController>(owner.shared_from_this());
            table->registerCell(
                reuse, [self, cellNode, reuse, weakOwner]() -> std::shared_ptr<TableViewCell> {
                    auto ownerVc = weakOwner.lock();
                    if (!ownerVc)
                        return nullptr;
                    // Each cell gets a fresh id map, so its outlets resolve only within the cell,
                    // with "self" as the cell.
                    std::map<std::string, std::shared_ptr<Object>> cellIds;
                    auto built = self->buildView(cellNode, cellIds, *ownerVc);
                    auto cell = std::dynamic_pointer_cast<TableViewCell>(built);
                    if (!cell)
                        self->fault("the prototype cell '" + reuse + "' is not a table view cell");
                    cell->setReuseIdentifier(reuse);
                    cellIds["self"] = cell;
                    for (const auto& outlet : cellNode.value("outlets", nlohmann::json::array())) {
                        auto dest = cellIds.find(outlet.value("destination", std::string()));
                        auto property = outlet.value("property", std::string());
                        if (dest == cellIds.end() || !cell->setValueForKey(property, Value(dest->second)))
                            self->fault("outlet '" + property + "' of the prototype cell '" + reuse +
                                        "' cannot be connected");
                        // Only the first outlet to name a view sets its outlet name, which the
                        // screen dump prints as @name.
                        if (auto v = std::dynamic_pointer_cast<View>(dest->second); v && !v->outletName())
                            v->setOutletName(property);
                    }
                    // Runs after the outlets are connected, so the cell can use them.
                    cell->awakeFromNib();
                    return cell;
                });
        }
    }
    return view;
}

void Storyboard::loadSceneView(ViewController& controller) {
    guarded([&] { loadSceneViewUnguarded(controller); });
}

// Rebuilds the id map from "self" and the controller's scene objects, then builds the root view
// (screen-sized when the scene has no view or no frame) and sets it. It then wires actions,
// gesture recognizers, outlets and segues in that order, so a gesture recognizer's id can already
// serve as an outlet destination.
void Storyboard::loadSceneViewUnguarded(ViewController& controller) {
    const auto& scene = m_scenes.at(std::size_t(controller.m_sceneIndex));
    auto self = std::static_pointer_cast<ViewController>(controller.shared_from_this());
    std::map<std::string, std::shared_ptr<Object>> ids{{"self", self}};
    const auto objects = scene.value("objects", nlohmann::json::array());
    // Pairs objects by position with m_sceneObjects, which instantiateScene filled in the same
    // order, using the same key (id, else class name).
    for (std::size_t i = 0; i < objects.size() && i < controller.m_sceneObjects.size(); ++i)
        ids[objects[i].value("id", objects[i].value("class", std::string()))] = controller.m_sceneObjects[i];
    std::shared_ptr<View> root;
    if (scene.contains("view")) {
        root = buildView(scene["view"], ids, controller, true);
        if (!scene["view"].contains("frame"))
            root->setFrame(Screen::main()->bounds());
    } else {
        root = View::create(Screen::main()->bounds());
    }
    // The root follows the size of whatever contains it.
    root->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight);
    controller.setView(root);

    // Each action needs a control as its source, a known target (default "self") and an event
    // (default touchUpInside); anything missing ends the program.
    for (const auto& action : scene.value("actions", nlohmann::json::array())) {
        auto source = ids.find(action.value("source", std::string()));
        auto target = ids.find(action.value("destination", std::string("self")));
        auto selector = action.value("selector", std::string());
        auto control = source == ids.end() ? nullptr : std::dynamic_pointer_cast<Control>(source->second);
        auto event = controlEvent(action.value("event", std::string("touchUpInside")));
        if (!control || target == ids.end() || !event)
            fault("action '" + selector + "' needs a control source, a known target and a control event");
        if (!target->second->respondsTo(selector))
            fault(target->second->className() + " has no action '" + selector + "'");
        control->addTarget(target->second, selector, *event);
    }
    for (const auto& node : scene.value("gestureRecognizers", nlohmann::json::array())) {
        auto cls = node.value("class", std::string("TapGestureRecognizer"));
        auto recognizer = std::dynamic_pointer_cast<GestureRecognizer>(
            ClassRegistry::shared().instantiate(cls, Coder(node)));
        auto view = ids.find(node.value("view", std::string()));
        if (!recognizer || view == ids.end() || !std::dynamic_pointer_cast<View>(view->second))
            fault("gesture recognizer '" + cls + "' needs a recognizer class and a view");
        // The keys that place the recognizer and name its action are not properties of it.
        auto properties = node;
        for (const char* key : {"view", "selector", "destination"})
            properties.erase(key);
        applyProperties(*recognizer, properties, "gesture recognizer");
        auto target = ids.find(node.value("destination", std::string("self")));
        auto selector = node.value("selector", std::string());
        if (target == ids.end() || (!selector.empty() && !target->second->respondsTo(selector)))
            fault(cls + " has no target action '" + selector + "'");
        // Weak captures keep the action from keeping its target or its own recognizer alive.
        std::weak_ptr<Object> weakTarget = target->second;
        std::weak_ptr<GestureRecognizer> weakRecognizer = recognizer;
        if (!selector.empty())
            recognizer->addTarget([weakTarget, weakRecognizer, selector](GestureRecognizer&) {
                auto t = weakTarget.lock();
                auto r = weakRecognizer.lock();
                // Fires only on ended, so a tap reaches the selector once.
                if (t && r && r->state() == GestureRecognizerState::ended)
                    t->perform(selector, r);
            });
        std::static_pointer_cast<View>(view->second)->addGestureRecognizer(recognizer);
        if (node.contains("id"))
            ids[node["id"].get<std::string>()] = recognizer;
    }
    for (const auto& outlet : scene.value("outlets", nlohmann::json::array())) {
        auto property = outlet.value("property", std::string());
        auto dest = ids.find(outlet.value("destination", std::string()));
        auto source = ids.find(outlet.value("source", std::string("self")));
        if (dest == ids.end() || source == ids.end())
            fault("outlet '" + property + "' names an unknown object");
        // A non-view object wired from "self" was already connected in instantiateScene.
        if (std::dynamic_pointer_cast<View>(dest->second) == nullptr && source->first == "self")
            continue; // connected at instantiation
        if (!source->second->setValueForKey(property, Value(dest->second)))
            fault("outlet '" + property + "' of " + source->second->className() + " cannot be connected to " +
                  dest->second->className());
        if (auto v = std::dynamic_pointer_cast<View>(dest->second); v && !v->outletName())
            v->setOutletName(property);
    }
    for (const auto& segue : scene.value("segues", nlohmann::json::array())) {
        // fromJsonUnguarded already checked the kind, so the dereference holds.
        auto kind = *segueKind(segue.value("kind", std::string("show")));
        auto identifier = segue.contains("identifier")
                              ? std::optional<std::string>(segue["identifier"].get<std::string>())
                              : std::nullopt;
        // Embed segues run at once while the view loads: a fresh destination, prepareForSegue with
        // a null sender, then perform.
        if (kind == SegueKind::embed) {
            auto container = ids.find(segue.value("container", std::string()));
            auto containerView =
                container == ids.end() ? nullptr : std::dynamic_pointer_cast<View>(container->second);
            if (!containerView)
                fault("embed segue needs a container view");
            auto dest = instantiateScene(*sceneIndex(segue["destination"].get<std::string>()));
            auto s = StoryboardSegue::create(identifier, kind, self, dest);
            s->setContainerView(containerView);
            controller.prepareForSegue(*s, nullptr);
            s->perform();
            continue;
        }
        // A segue with a trigger runs when its view is tapped (a control's touch up inside, or a tap).
        if (!segue.contains("trigger"))
            continue;
        auto trigger = ids.find(segue["trigger"].get<std::string>());
        auto triggerView = trigger == ids.end() ? nullptr : std::dynamic_pointer_cast<View>(trigger->second);
        if (!triggerView)
            fault("segue trigger '" + segue["trigger"].get<std::string>() + "' is not a view");
        auto storyboard = std::static_pointer_cast<Storyboard>(shared_from_this());
        std::weak_ptr<ViewController> weakSelf = self;
        auto destIndex = *sceneIndex(segue["destination"].get<std::string>());
        std::weak_ptr<View> weakTrigger = triggerView;
        // A fresh destination is made on each tap. A segue with an identifier can be vetoed by
        // shouldPerformSegue; one without an identifier always runs. Weak captures let the tap
        // stop once the controller or the trigger is gone.
        auto run = [storyboard, weakSelf, destIndex, identifier, kind, weakTrigger] {
            auto source = weakSelf.lock();
            if (!source)
                return;
            std::shared_ptr<Object> sender = weakTrigger.lock();
            if (identifier && !source->shouldPerformSegue(*identifier, sender))
                return;
            auto dest = storyboard->instantiateScene(destIndex);
            auto s = StoryboardSegue::create(identifier, kind, source, dest);
            source->prepareForSegue(*s, sender);
            s->perform();
        };
        // A control triggers on touch up inside; any other view gets a new tap recognizer that
        // fires on ended.
        if (auto control = std::dynamic_pointer_cast<Control>(triggerView))
            control->addTarget([run](const std::shared_ptr<Control>&) { run(); },
                               ControlEvent::touchUpInside);
        else
            triggerView->addGestureRecognizer(TapGestureRecognizer::create([run](GestureRecognizer& r) {
                if (r.state() == GestureRecognizerState::ended)
                    run();
            }));
    }
}

void Storyboard::performSegue(ViewController& source, const std::string& identifier,
                              const std::shared_ptr<Object>& sender) {
    guarded([&] { performSegueUnguarded(source, identifier, sender); });
}

// Runs the first segue in the source's scene whose identifier matches, passing sender to
// prepareForSegue; no match ends the program.
void Storyboard::performSegueUnguarded(ViewController& source, const std::string& identifier,
                                       const std::shared_ptr<Object>& sender) {
    const auto& scene = m_scenes.at(std::size_t(source.m_sceneIndex));
    for (const auto& segue : scene.value("segues", nlohmann::json::array())) {
        if (segue.value("identifier", std::string()) != identifier)
            continue;
        auto kind = *segueKind(segue.value("kind", std::string("show")));
        auto dest = instantiateScene(*sceneIndex(segue["destination"].get<std::string>()));
        auto s = StoryboardSegue::create(
            identifier, kind, std::static_pointer_cast<ViewController>(source.shared_from_this()), dest);
        source.prepareForSegue(*s, sender);
        s->perform();
        return;
    }
    fnd::fatalError("Receiver (" + source.className() + ") has no segue with identifier '" + identifier +
                    "'");
}

} // namespace ui
