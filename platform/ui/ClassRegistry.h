#pragma once

#include "platform/ui/Coder.h"
#include "platform/ui/Object.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace ui {

// Classes by name, with their settable properties, outlets and actions: the stand-in for the object
// runtime's lookup by class name and key-value access. Storyboards make their objects through it.
// Register from the main thread, before storyboards load (the platform's own classes are registered
// on first use).
class ClassRegistry {
public:
    using Factory = std::function<std::shared_ptr<Object>()>;
    // Made from a storyboard node (the platform's decoding initialiser); null when it cannot be decoded.
    using CoderFactory = std::function<std::shared_ptr<Object>(const Coder& coder)>;
    using Setter = std::function<bool(Object& object, const Value& value)>;
    using Getter = std::function<Value(const Object& object)>;
    using Invoker = std::function<void(Object& object, const std::shared_ptr<Object>& sender)>;

    struct ClassInfo {
        std::string name;
        std::string superclass;
        Factory factory;
        CoderFactory coderFactory;
        std::function<bool(const Object&)> isInstance;
        std::map<std::string, Setter> setters;
        std::map<std::string, Getter> getters;
        std::map<std::string, Invoker> actions;
        int depth = 0;
    };

    template <class T> class Builder {
    public:
        // A property set from storyboard values (JSON) or objects.
        Builder& property(const std::string& key, std::function<void(T&, const Value&)> set,
                          std::function<Value(const T&)> get = {}) {
            m_info->setters[key] = [set](Object& o, const Value& v) {
                set(static_cast<T&>(o), v);
                return true;
            };
            if (get)
                m_info->getters[key] = [get](const Object& o) { return get(static_cast<const T&>(o)); };
            return *this;
        }
        // A weak outlet of type V: set from an object of that type (or cleared by null).
        template <class V> Builder& outlet(const std::string& key, std::weak_ptr<V> T::*member) {
            m_info->setters[key] = [member](Object& o, const Value& v) {
                auto typed = std::dynamic_pointer_cast<V>(v.object);
                if (v.object && !typed)
                    return false;
                static_cast<T&>(o).*member = typed;
                return true;
            };
            m_info->getters[key] = [member](const Object& o) {
                return Value(std::static_pointer_cast<Object>((static_cast<const T&>(o).*member).lock()));
            };
            return *this;
        }
        Builder& action(const std::string& selector,
                        std::function<void(T&, const std::shared_ptr<Object>&)> run) {
            m_info->actions[selector] = [run](Object& o, const std::shared_ptr<Object>& sender) {
                run(static_cast<T&>(o), sender);
            };
            return *this;
        }
        Builder& action(const std::string& selector, void (T::*method)()) {
            return action(selector, [method](T& t, const std::shared_ptr<Object>&) { (t.*method)(); });
        }

    private:
        friend class ClassRegistry;
        explicit Builder(ClassInfo* info) : m_info(info) {}
        ClassInfo* m_info;
    };

    static ClassRegistry& shared();

    // Registers (or extends) class `name`, a subclass of `superclass` ("" for a root). `factory` makes a
    // new instance; without one the class cannot be instantiated by name (interfaces, abstract bases).
    // The same, for a class that storyboards make through its decoding initialiser.
    template <class T>
    Builder<T> registerClass(const std::string& name, const std::string& superclass, CoderFactory factory) {
        auto builder = registerClass<T>(name, superclass, Factory{});
        m_classes[name]->coderFactory = std::move(factory);
        return builder;
    }

    template <class T>
    Builder<T> registerClass(const std::string& name, const std::string& superclass, Factory factory = {}) {
        ClassInfo& info = add(name, superclass, std::type_index(typeid(T)));
        if (factory)
            info.factory = std::move(factory);
        info.isInstance = [](const Object& o) {
            if constexpr (std::is_same_v<T, Object>)
                return true;
            else
                return dynamic_cast<const T*>(&o) != nullptr;
        };
        return Builder<T>(&info);
    }

    const ClassInfo* find(const std::string& name) const;
    bool isRegistered(const std::string& name) const { return find(name) != nullptr; }
    // A new instance of the class of that name, or null when it is unknown or has no factory. With a
    // coder, the decoding factory is preferred.
    std::shared_ptr<Object> instantiate(const std::string& name) const;
    std::shared_ptr<Object> instantiate(const std::string& name, const Coder& coder) const;
    // True when class `name` is `ancestor` or inherits from it.
    bool inherits(const std::string& name, const std::string& ancestor) const;

    // Key-value access through the registered setters and getters of the object's classes, most
    // derived first.
    bool setValue(Object& object, const std::string& key, const Value& value) const;
    std::optional<Value> value(const Object& object, const std::string& key) const;
    const Invoker* action(const Object& object, const std::string& selector) const;
    // The name the object's own class is registered under, or empty.
    std::string nameOf(const Object& object) const;

private:
    ClassRegistry() = default;
    ClassInfo& add(const std::string& name, const std::string& superclass, std::type_index type);
    std::vector<const ClassInfo*> classesOf(const Object& object) const;
    int depthOf(const std::string& name) const;

    std::map<std::string, std::unique_ptr<ClassInfo>> m_classes;
    std::map<std::type_index, std::string> m_byType;
};

} // namespace ui
