/*
 * C-linkage declarations of two engine exports that lack a public header: an execution time limit
 * for a context group, with a callback that decides termination, and a global context's
 * unhandled-rejection callback.
 */
#pragma once

#include <JavaScriptCore/JavaScript.h>

// Exported by the engine without a public header.
extern "C" {
typedef bool (*JSShouldTerminateCallback)(JSContextRef ctx, void* context);
JS_EXPORT void JSContextGroupSetExecutionTimeLimit(JSContextGroupRef group, double limit,
                                                   JSShouldTerminateCallback callback, void* context);
JS_EXPORT void JSGlobalContextSetUnhandledRejectionCallback(JSGlobalContextRef ctx, JSObjectRef function,
                                                            JSValueRef* exception);
}
