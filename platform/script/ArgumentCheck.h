#pragma once

#include "platform/script/ModuleRegistry.h"

#include <JavaScriptCore/JavaScript.h>

#include <string>
#include <variant>
#include <vector>

namespace js {

// The checks a script's call of a native method passes before the module sees it: no more arguments
// than declared, each of its declared kind (null or absent only where optional), with a plain-data
// form, numbers finite. Answers the call with the converted arguments, or why it is refused (the text
// after "<Module>.<method>: " in the script's TypeError). On the script thread.
std::variant<MethodCall, std::string> checkArguments(JSContextRef ctx, const MethodSignature& method,
                                                     const std::vector<JSValueRef>& given);

} // namespace js
