/*
 * Holds one record per class name and answers name lookups and key-value calls on objects. add
 * creates or updates a record and recomputes every depth. classesOf lists the records whose
 * instance test accepts an object, deepest first, and setValue, value and action each use the
 * first of them that has a matching key.
 */
#include "platform/ui/ClassRegistry.h"

#include <algorithm>

namespace ui {

void registerPlatformClasses(ClassRegistry& registry);

ClassRegistry& ClassRegistry::shared() {
    // Built on the first call, with the platform classes registered before it is returned; it is
    // never deleted.
    static ClassRegistry* registry = [] {
        auto* r = new ClassRegistry;
        registerPlatformClasses(*r);
        return r;
    }();
    return *registry;
}

ClassRegistry::ClassInfo& ClassRegistry::add(const std::string& name, const std::string& superclass,
                                             std::type_index type) {
    // operator[] gives a new name an empty slot. Re-registering an existing name keeps its
    // factories, setters and actions and replaces only the superclass.
    auto& slot = m_classes[name];
    if (!slot) {
        slot = std::make_unique<ClassInfo>();
        slot->name = name;
    }
    slot->superclass = superclass;
    // nameOf returns the last name registered for a C++ type.
    m_byType.insert_or_assign(type, name);
    // Depths may change when a base registers after its subclass; recompute all.
    for (auto& [n, info] : m_classes)
        info->depth = depthOf(n);
    return *slot;
}

// Counts superclass hops until it reaches a root or an unregistered name. With C under B under
// root A, C gets 2, and a class whose superclass is unregistered gets 1. The cap ends the walk on
// a cyclic chain.
int ClassRegistry::depthOf(const std::string& name) const {
    int depth = 0;
    std::string current = name;
    while (depth < 64) {
        auto it = m_classes.find(current);
        if (it == m_classes.end() || it->second->superclass.empty())
            break;
        current = it->second->superclass;
        ++depth;
    }
    return depth;
}

const ClassRegistry::ClassInfo* ClassRegistry::find(const std::string& name) const {
    auto it = m_classes.find(name);
    return it == m_classes.end() ? nullptr : it->second.get();
}

std::shared_ptr<Object> ClassRegistry::instantiate(const std::string& name) const {
    const auto* info = find(name);
    if (!info || !info->factory)
        return nullptr;
    return info->factory();
}

std::shared_ptr<Object> ClassRegistry::instantiate(const std::string& name, const Coder& coder) const {
    const auto* info = find(name);
    if (!info)
        return nullptr;
    // The decoding factory wins, and the plain factory is the fallback.
    if (info->coderFactory)
        return info->coderFactory(coder);
    return info->factory ? info->factory() : nullptr;
}

bool ClassRegistry::inherits(const std::string& name, const std::string& ancestor) const {
    std::string current = name;
    // A name equal to the ancestor counts even when it is unregistered; an empty name never
    // matches.
    for (int i = 0; i < 64 && !current.empty(); ++i) {
        if (current == ancestor)
            return true;
        const auto* info = find(current);
        if (!info)
            return false;
        current = info->superclass;
    }
    return false;
}

std::vector<const ClassRegistry::ClassInfo*> ClassRegistry::classesOf(const Object& object) const {
    std::vector<const ClassInfo*> result;
    for (const auto& [name, info] : m_classes)
        if (info->isInstance && info->isInstance(object))
            result.push_back(info.get());
    // The stable sort keeps the map's alphabetical name order among classes of equal depth.
    std::stable_sort(result.begin(), result.end(),
                     [](const ClassInfo* a, const ClassInfo* b) { return a->depth > b->depth; });
    return result;
}

bool ClassRegistry::setValue(Object& object, const std::string& key, const Value& value) const {
    for (const auto* info : classesOf(object)) {
        auto it = info->setters.find(key);
        // The deepest class with a setter for the key decides. A false result, such as an outlet
        // given an object of the wrong type, is final.
        if (it != info->setters.end())
            return it->second(object, value);
    }
    return false;
}

std::optional<Value> ClassRegistry::value(const Object& object, const std::string& key) const {
    for (const auto* info : classesOf(object)) {
        auto it = info->getters.find(key);
        if (it != info->getters.end())
            return it->second(object);
    }
    return std::nullopt;
}

const ClassRegistry::Invoker* ClassRegistry::action(const Object& object, const std::string& selector) const {
    for (const auto* info : classesOf(object)) {
        auto it = info->actions.find(selector);
        if (it != info->actions.end())
            return &it->second;
    }
    return nullptr;
}

std::string ClassRegistry::nameOf(const Object& object) const {
    // Matches the exact dynamic type only. An instance of an unregistered subclass gives empty
    // here, though classesOf still finds its registered bases.
    auto it = m_byType.find(std::type_index(typeid(object)));
    return it != m_byType.end() ? it->second : std::string();
}

} // namespace ui
