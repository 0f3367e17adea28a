#pragma once

#include <functional>
#include <string_view>

namespace fnd {

// A problem the foundation works around on its own, such as a damaged file read as empty: the reason
// goes to standard error until the log layer installs itself here, and to the system log (error level,
// under `category`) after that. Any thread.
void reportProblem(std::string_view category, std::string_view message);

void setProblemHook(std::function<void(std::string_view category, std::string_view message)> hook);

} // namespace fnd
