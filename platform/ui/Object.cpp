/*
 * Implements the root object's dynamic features. Key-value access, actions by selector, registered
 * class names and kind checks are all looked up in the shared ClassRegistry by the object itself.
 * Associated objects live in a per-object map keyed by pointer identity. Under the assign policy
 * an association holds its object part only weakly, and reading it back rebuilds a Value from the
 * stored JSON and the locked pointer.
 */
#include "platform/ui/Object.h"

#include "platform/ui/ClassRegistry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace ui {

bool Object::setValueForKey(const std::string& key, const Value& value) {
    return ClassRegistry::shared().setValue(*this, key, value);
}

Value Object::valueForKey(const std::string& key) const {
    // An unknown key yields an empty Value rather than failing, so a caller cannot tell a missing
    // key from one whose value is null.
    return ClassRegistry::shared().value(*this, key).value_or(Value());
}

bool Object::perform(const std::string& selector, const std::shared_ptr<Object>& sender) {
    const auto* invoker = ClassRegistry::shared().action(*this, selector);
    if (!invoker)
        return false;
    (*invoker)(*this, sender);
    return true;
}

bool Object::respondsTo(const std::string& selector) const {
    return ClassRegistry::shared().action(*this, selector) != nullptr;
}

void Object::setAssociatedObject(const void* key, const Value& value, AssociationPolicy policy) {
    if (value.isNull()) {
        m_associations.erase(key);
        return;
    }
    Association a;
    a.policy = policy;
    // Only the object part is held weakly here. A JSON payload is still copied, so an assign
    // association that carries both keeps its data after the object is freed.
    if (policy == AssociationPolicy::assign && value.object) {
        a.weakObject = value.object;
        a.value.json = value.json;
    } else {
        a.value = value;
    }
    m_associations[key] = std::move(a);
}

Value Object::associatedObject(const void* key) const {
    auto it = m_associations.find(key);
    if (it == m_associations.end())
        return {};
    if (it->second.policy == AssociationPolicy::assign) {
        Value v;
        v.json = it->second.value.json;
        // lock() gives null once the object is gone, so the returned Value then holds only its
        // JSON.
        v.object = it->second.weakObject.lock();
        return v;
    }
    return it->second.value;
}

std::string Object::className() const {
    auto name = ClassRegistry::shared().nameOf(*this);
    if (!name.empty())
        return name;
    int status = 0;
    const char* mangled = typeid(*this).name();
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // A failed demangle falls back to the mangled name. Only the segment after the last "::" is
    // kept, so "ui::PageControl" becomes "PageControl".
    std::string result = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    if (auto pos = result.rfind("::"); pos != std::string::npos)
        result = result.substr(pos + 2);
    return result;
}

bool Object::isKindOf(const std::string& name) const {
    const auto* info = ClassRegistry::shared().find(name);
    // False for a name the registry does not know, and for an entry without an isInstance test.
    return info && info->isInstance && info->isInstance(*this);
}

} // namespace ui
