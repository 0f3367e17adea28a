#include "device/DeviceConsole.h"

#include "BrovakNative/AppPreferences.h"
#include "BrovakNative/AppRunner.h"
#include "BrovakNative/AppUrl.h"
#include "BrovakNative/BrovakApp.h"
#include "device/Screenshots.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Device.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenDump.h"

#include <cstdlib>
#include <ostream>
#include <sstream>
#include <unistd.h>

namespace {

// A bundle address as given: a URL, or a path of a script file on this machine.
std::optional<fnd::Url> bundleAddress(const std::string& text) {
    if (text.find("://") != std::string::npos)
        return fnd::Url::fromString(text);
    char* resolved = ::realpath(text.c_str(), nullptr);
    if (!resolved)
        return std::nullopt;
    auto url = fnd::Url::fileURLWithPath(resolved);
    std::free(resolved);
    return url;
}

ui::Point centre() {
    auto b = ui::Screen::main()->bounds();
    return {b.size.width / 2, b.size.height / 2};
}

std::string rest(std::istringstream& in) {
    std::string text;
    std::getline(in >> std::ws, text);
    return text;
}

} // namespace

const char* DeviceConsole::helpText() {
    return "open ADDRESS          run the app at a development server's address (as typed into the "
           "launcher)\n"
           "run BUNDLE            run a script bundle from a URL or a file path\n"
           "devmode on|off        the developer-mode setting used by open and the menu\n"
           "tap TARGET            tap a view by accessibility identifier, outlet name or text\n"
           "tap-at X Y [FINGERS]  tap a point of the screen\n"
           "alert TITLE|ID        tap an action of the alert on screen\n"
           "three-finger-tap      ask the running app's scripts to reload with their state\n"
           "three-finger-press    put three fingers down (lift with: lift)\n"
           "long-press [FINGERS] [SECONDS]\n"
           "lift                  lift the fingers that are down\n"
           "type TEXT | return    type into the focused field | press Return\n"
           "shake                 shake the device\n"
           "rotate portrait|landscape\n"
           "menu | reload | stop  the running app's developer menu, a bundle reload, back to the launcher\n"
           "wait SECONDS          let time pass\n"
           "dump                  print the screen\n"
           "screenshot [--scale N] FILE  the screen as a PNG picture (scale 1, 2 or 3)\n"
           "help | quit\n";
}

void DeviceConsole::settle(double seconds) {
    fnd::RunLoop::main()->runFor(fnd::seconds(seconds));
}

bool DeviceConsole::execute(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command.empty() || command[0] == '#')
        return !m_quit;

    auto runner = AppRunner::instance();
    bool ok = true;
    if (command == "quit" || command == "exit") {
        m_quit = true;
        return false;
    } else if (command == "help") {
        m_out << helpText();
    } else if (command == "open") {
        auto address = rest(in);
        AppPreferences::setAppUrl(address);
        auto stored = AppPreferences::getAppUrl();
        auto bundle = AppUrl::forBundle(stored, AppPreferences::getRemoteDebuggingPackagerPort(),
                                        runner->isDebuggingRemotely(), AppPreferences::devModeEnabled());
        auto runtime = AppUrl::forRuntime(stored);
        runner->stop();
        runner->start(BrovakApp::create(*bundle, *runtime, WarningsFilter::all, std::nullopt, true));
        m_out << "bundle " << bundle->absoluteString() << "\n";
    } else if (command == "run") {
        auto bundle = bundleAddress(rest(in));
        if (!bundle) {
            m_out << "error: no such bundle\n";
            return true;
        }
        runner->stop();
        auto runtime = AppUrl::forRuntime(bundle->isFileURL() ? "" : bundle->absoluteString());
        runner->start(BrovakApp::create(*bundle, *runtime, WarningsFilter::all, std::nullopt, true));
    } else if (command == "devmode") {
        std::string value;
        in >> value;
        AppPreferences::devMode(value == "on");
    } else if (command == "tap") {
        ok = ui::Input::tap(rest(in));
    } else if (command == "tap-at") {
        double x = 0, y = 0;
        int fingers = 1;
        in >> x >> y;
        in >> fingers;
        ok = ui::Input::tapAt({x, y}, fingers);
    } else if (command == "alert") {
        ok = ui::Input::tapAlertAction(rest(in));
    } else if (command == "three-finger-tap") {
        ok = ui::Input::threeFingerTap();
    } else if (command == "three-finger-press") {
        ok = ui::Input::threeFingerPress();
    } else if (command == "long-press") {
        int fingers = 1;
        double seconds = 1;
        in >> fingers >> seconds;
        ok = ui::Input::longPress(centre(), fingers, seconds);
    } else if (command == "lift") {
        ui::Input::lift();
    } else if (command == "type") {
        ok = ui::Input::type(rest(in));
    } else if (command == "return") {
        ok = ui::Input::pressReturn();
    } else if (command == "shake") {
        ok = ui::Input::shake();
    } else if (command == "rotate") {
        std::string to;
        in >> to;
        ui::Input::rotate(to == "landscape" ? ui::DeviceOrientation::landscapeLeft
                                            : ui::DeviceOrientation::portrait);
    } else if (command == "menu") {
        runner->showAppMenu();
    } else if (command == "reload") {
        runner->reload();
    } else if (command == "stop") {
        runner->stop();
    } else if (command == "wait") {
        double seconds = 0;
        in >> seconds;
        settle(seconds);
        return true;
    } else if (command == "screenshot") {
        settle(0.05);
        Screenshots::shared().command(rest(in), m_out);
        return true;
    } else if (command == "dump") {
        settle(0.05);
        m_out << ui::ScreenDump::dump();
        return true;
    } else {
        m_out << "error: unknown command \"" << command << "\" (try: help)\n";
        return true;
    }
    if (!ok)
        m_out << "error: " << line << ": nothing there to take it\n";
    // Let the screen settle: animations of a third of a second and the work they start.
    settle(0.4);
    return true;
}
