#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>

namespace ui {

class Object;

// A value reached by key: plain data as JSON, or a platform object.
struct Value {
    nlohmann::json json;
    std::shared_ptr<Object> object;

    Value() = default;
    Value(nlohmann::json j) : json(std::move(j)) {}
    Value(std::shared_ptr<Object> o) : object(std::move(o)) {}
    template <class T> Value(std::shared_ptr<T> o) : object(std::static_pointer_cast<Object>(std::move(o))) {}

    bool isNull() const { return !object && json.is_null(); }
    template <class T> std::shared_ptr<T> as() const { return std::dynamic_pointer_cast<T>(object); }
};

// How an associated object is held: assign keeps no reference (a weak one here); the others retain.
enum class AssociationPolicy { assign, retainNonatomic, copyNonatomic, retain, copy };

// The root of the platform's reference types: key-value access through the class registry, named
// actions, and associated objects.
class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;

    // Key-value access to the properties and outlets registered for the object's class and its bases
    // (ClassRegistry). Subclasses may answer private keys of their own ("__representer").
    virtual bool setValueForKey(const std::string& key, const Value& value);
    virtual Value valueForKey(const std::string& key) const;

    // Runs the action registered under `selector` for the object's class (target-action by name).
    bool perform(const std::string& selector, const std::shared_ptr<Object>& sender = nullptr);
    bool respondsTo(const std::string& selector) const;

    // Associated objects: keys are compared by identity.
    void setAssociatedObject(const void* key, const Value& value, AssociationPolicy policy);
    Value associatedObject(const void* key) const;

    // The name the class registry knows the object's class by, else the C++ type name.
    std::string className() const;
    // True when the object's class is `name` or derives from it, by registered names.
    bool isKindOf(const std::string& name) const;

    template <class T> std::shared_ptr<T> sharedAs() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }
    template <class T> std::shared_ptr<const T> sharedAs() const {
        return std::dynamic_pointer_cast<const T>(shared_from_this());
    }

protected:
    Object() = default;

private:
    struct Association {
        Value value;
        std::weak_ptr<Object> weakObject;
        AssociationPolicy policy = AssociationPolicy::retain;
    };
    std::map<const void*, Association> m_associations;
};

} // namespace ui
