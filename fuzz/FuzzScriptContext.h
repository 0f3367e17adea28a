#pragma once

#include "platform/script/EnginePrivate.h"

// The one script context of a fuzz target, in a group whose scripts the engine stops after `limit`
// seconds: a script that loops for ever is the input's business, not the code under test's.
inline JSGlobalContextRef fuzzScriptContext(double limit) {
    static JSGlobalContextRef ctx = [limit] {
        JSContextGroupRef group = JSContextGroupCreate();
        JSContextGroupSetExecutionTimeLimit(group, limit, nullptr, nullptr);
        return JSGlobalContextCreateInGroup(group, nullptr);
    }();
    return ctx;
}
