#pragma once

#include "platform/script/EventEmitter.h"
#include "platform/script/ModuleRegistry.h"

#include <mutex>
#include <string>
#include <vector>

// Native modules the test bundles call; registered at load, before any bridge exists.
namespace testmodules {

// What the modules saw, for the tests to read. Any thread.
struct Journal {
    static void add(std::string entry);
    static std::vector<std::string> entries();
    static void clear();
};

// Holds TestModule.hold() on its queue until the test opens it. Any thread.
struct Gate {
    static void open();
    static void close();
    static void wait();
};

class TestModule : public js::NativeModule {
public:
    nlohmann::json exportedConstants() override { return {{"GREETING", "hello"}, {"ANSWER", 42}}; }

    void echo(const nlohmann::json& value, js::PromiseResolve resolve, js::PromiseReject reject);
    void fail(const std::string& code, const std::string& message, js::PromiseResolve resolve,
              js::PromiseReject reject);
    void later(double seconds, const nlohmann::json& value, js::PromiseResolve resolve,
               js::PromiseReject reject);
    void types(const std::string& text, double number, bool flag, const nlohmann::json& dictionary,
               const nlohmann::json& list, std::optional<std::string> maybe, js::PromiseResolve resolve,
               js::PromiseReject reject);
    void settleTwice(js::PromiseResolve resolve, js::PromiseReject reject);
    void resolveNothing(js::PromiseResolve resolve, js::PromiseReject reject);
    void note(const std::string& text);
    double add(double a, double b);
    void never(js::PromiseResolve resolve, js::PromiseReject reject);
    void hold();
    // Resolves with prefix + the Base64 of the text's bytes, as a ScriptValue::base64Text.
    void base64Of(const std::string& text, const std::string& prefix, js::PromiseResolve resolve,
                  js::PromiseReject reject);
};

// Asks for main-queue setup and records where it was made.
class MainSetupModule : public js::NativeModule {
public:
    MainSetupModule();
    nlohmann::json exportedConstants() override;
};

class OffMainModule : public js::NativeModule {
public:
    OffMainModule();
    nlohmann::json exportedConstants() override;
};

class TestEmitter : public js::EventEmitter {
public:
    std::vector<std::string> supportedEventNames() const override { return {"ping", "pong"}; }
    void fire(const std::string& name, std::optional<nlohmann::json> body);
};

} // namespace testmodules
