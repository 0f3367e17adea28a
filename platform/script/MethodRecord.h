#pragma once

#include "platform/foundation/FatalError.h"
#include "platform/script/Promise.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace js {

class NativeModule;

// The arguments of one call, already converted by the declared types (an absent optional argument is
// null), and the promise ends when the method is a promise method.
struct MethodCall {
    std::vector<nlohmann::json> arguments;
    PromiseResolve resolve;
    PromiseReject reject;
};

// One exported method of a native module.
//
// The selector names each argument with its declared type:
//     "save:(dictionary?)blob filePath:(text)filePath resolver:(resolve)resolve rejecter:(reject)reject"
// Types: text, number, flag, dictionary (text to any value), list, any; a trailing "?" lets the script
// pass null or leave the argument out. A method whose last two arguments are (resolve) and (reject) is a
// promise method: the script passes the other arguments and gets a Promise. A selector without ":" takes
// no argument ("reload").
struct MethodRecord {
    using Invoker = std::function<nlohmann::json(NativeModule& module, MethodCall& call)>;

    std::string jsName; // empty: the selector's first keyword
    std::string selector;
    // Synchronous methods run on the script thread and return their value; they must not wait for the
    // main thread, which waits for the script thread while it lets go of a bridge.
    bool isSync = false;
    Invoker invoke;
};

namespace detail {
template <typename T> struct ArgumentCast;
template <> struct ArgumentCast<std::string> {
    static std::string get(MethodCall& c, size_t i) {
        return c.arguments[i].is_string() ? c.arguments[i].get<std::string>() : std::string();
    }
};
template <> struct ArgumentCast<std::optional<std::string>> {
    static std::optional<std::string> get(MethodCall& c, size_t i) {
        if (!c.arguments[i].is_string())
            return std::nullopt;
        return c.arguments[i].get<std::string>();
    }
};
template <> struct ArgumentCast<double> {
    static double get(MethodCall& c, size_t i) {
        return c.arguments[i].is_number() ? c.arguments[i].get<double>() : 0;
    }
};
template <> struct ArgumentCast<bool> {
    static bool get(MethodCall& c, size_t i) {
        return c.arguments[i].is_boolean() && c.arguments[i].get<bool>();
    }
};
template <> struct ArgumentCast<nlohmann::json> {
    static nlohmann::json get(MethodCall& c, size_t i) { return c.arguments[i]; }
};
template <> struct ArgumentCast<std::optional<nlohmann::json>> {
    static std::optional<nlohmann::json> get(MethodCall& c, size_t i) {
        if (c.arguments[i].is_null())
            return std::nullopt;
        return c.arguments[i];
    }
};
template <> struct ArgumentCast<PromiseResolve> {
    static PromiseResolve get(MethodCall& c, size_t) { return c.resolve; }
};
template <> struct ArgumentCast<PromiseReject> {
    static PromiseReject get(MethodCall& c, size_t) { return c.reject; }
};

template <typename M, typename R, typename... P, size_t... I>
nlohmann::json invokeMember(M& module, R (M::*fn)(P...), MethodCall& call, std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
        (module.*fn)(ArgumentCast<std::decay_t<P>>::get(call, I)...);
        return nullptr;
    } else {
        return nlohmann::json((module.*fn)(ArgumentCast<std::decay_t<P>>::get(call, I)...));
    }
}
} // namespace detail

// A record that calls a member function of module class M. Its parameters, in order, take the script
// arguments (std::string, std::optional<std::string>, double, bool, nlohmann::json,
// std::optional<nlohmann::json>), then PromiseResolve and PromiseReject for a promise method.
template <typename M, typename R, typename... P>
MethodRecord exportMethod(std::string jsName, std::string selector, R (M::*fn)(P...), bool isSync = false) {
    MethodRecord record{std::move(jsName), std::move(selector), isSync, nullptr};
    record.invoke = [fn](NativeModule& module, MethodCall& call) -> nlohmann::json {
        auto* self = dynamic_cast<M*>(&module);
        if (!self)
            fnd::fatalError("method record bound to another module class");
        // Promise ends sit after the script arguments, so pad the arguments to cover every index.
        if (call.arguments.size() < sizeof...(P))
            call.arguments.resize(sizeof...(P));
        return detail::invokeMember(*self, fn, call, std::index_sequence_for<P...>{});
    };
    return record;
}

} // namespace js
