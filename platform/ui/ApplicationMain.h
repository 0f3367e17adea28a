#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace fnd {
class Bundle;
}

namespace ui {

// The program's entry into the application: makes the shared application's delegate from its class
// name (class registry), takes the application-wide status-bar style the information list gives
// ("UIStatusBarStyle"), loads the main interface when the information list names one
// ("UIMainStoryboardFile") into a new window that the delegate keeps, tells the delegate that the
// launch finished, shows the window, and runs the main loop. It does not return.
[[noreturn]] void applicationMain(int argc, char** argv, const std::string& delegateClassName);

// The same launch without the main loop, for the device and tests. An unknown delegate class ends the
// program; the answer is the delegate's answer to the launch.
bool launchApplication(const std::string& delegateClassName, const fnd::Bundle& bundle,
                       const nlohmann::json& launchOptions = nlohmann::json::object());

} // namespace ui
