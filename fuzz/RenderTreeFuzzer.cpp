// What an application renders: any tree a script can make (the input is JSON for it) flattens to a list
// the host reads back, or is refused with a script error; any flat list (the input itself) is read or
// refused with a reason; what is read becomes views in a root view, laid out, with every node's view
// nested no deeper than the bound, whatever the tree's depth.
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzScriptContext.h"
#include "platform/foundation/RunLoop.h"
#include "platform/script/RenderTree.h"
#include "platform/script/RootView.h"
#include "platform/script/ScriptPrelude.h"
#include "platform/script/ScriptValue.h"

#include <cstdint>
#include <string>

namespace {
JSGlobalContextRef context() {
    return fuzzScriptContext(1);
}

// (json text) => the flattener's list, handlers numbered from 1; throws what the flattener throws.
JSObjectRef flattenFromJson() {
    static JSObjectRef fn = [] {
        JSGlobalContextRef ctx = context();
        std::string source = "(function (make) { const flatten = make(JSON.stringify, Array.isArray);"
                             " return function (text) { let id = 0; return flatten(JSON.parse(text), "
                             "function () { return ++id; }); }; })(" +
                             std::string(js::renderTreeFlattener()) + ")";
        JSStringRef script = js::ScriptValue::createString(source);
        JSValueRef exception = nullptr;
        JSValueRef value = JSEvaluateScript(ctx, script, nullptr, nullptr, 1, &exception);
        JSStringRelease(script);
        FUZZ_CHECK(value && !exception, "the flattener does not load");
        JSObjectRef object = JSValueToObject(ctx, value, nullptr);
        JSValueProtect(ctx, object);
        return object;
    }();
    return fn;
}

void show(js::RenderTree tree) {
    static auto root = js::RootView::create(nullptr, "App", nullptr, ui::Rect(0, 0, 375, 667));
    const std::size_t count = tree.nodes.size();
    root->show(std::move(tree));
    FUZZ_CHECK(root->nodeViews().size() == count, "a view per node");
    for (std::size_t i = 0; i < count; ++i) {
        int depth = 0;
        for (auto v = root->nodeViews()[i]; v && v.get() != root.get(); v = v->superview())
            ++depth;
        FUZZ_CHECK(depth <= js::RootView::maxViewDepth + 1, "node " + std::to_string(i) + " nests too deep");
        (void)root->nodeAt(root->frameOfNode(i).center());
    }
    fnd::RunLoop::main()->runUntilIdle();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    // The input as the flat list itself.
    std::string error;
    if (auto tree = js::RenderTree::parse(input, &error))
        show(std::move(*tree));
    else
        FUZZ_CHECK(!error.empty(), "a refused list says why");

    // The input as a tree a script renders.
    JSGlobalContextRef ctx = context();
    JSValueRef args[] = {js::ScriptValue::makeString(ctx, input)};
    JSValueRef exception = nullptr;
    JSValueRef flat = JSObjectCallAsFunction(ctx, flattenFromJson(), nullptr, 1, args, &exception);
    if (flat && !exception) {
        const std::string text = js::ScriptValue::toString(ctx, flat);
        auto tree = js::RenderTree::parse(text, &error);
        FUZZ_CHECK(tree.has_value(),
                   "the flattener's list is refused: " + error + " in " + text.substr(0, 200));
        show(std::move(*tree));
    }
    static unsigned runs = 0;
    if (++runs % 256 == 0)
        JSGarbageCollect(ctx);
    return 0;
}
