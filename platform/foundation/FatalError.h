#pragma once

#include <functional>
#include <string_view>

namespace fnd {

// Ends the program: a value that must be present is missing. The message goes to standard error
// (and to whatever hook the log layer installs) before the process aborts.
[[noreturn]] void fatalError(std::string_view message);

// The log layer records fatal errors in the system log too; it installs itself here.
void setFatalErrorHook(std::function<void(std::string_view)> hook);

} // namespace fnd
