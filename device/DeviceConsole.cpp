/*
 * A line-driven console that drives the device's UI and the runtime host from text commands and
 * writes every answer to m_out. execute takes one line, splits off the command word, checks its
 * arguments with the small parsers here, and hands the work to ui::Input, the AppRunner, the
 * capture device or the screen dump. After most commands it calls settleUntilQuiet, which runs the
 * main loop until transfers, other loops, animations and near timers have calmed, so the next line
 * sees what the last one started. The open and run shortcuts go through startByShortcut, which
 * installs a ShortcutAppDelegate each time. m_quit and m_removedCamera carry state from one line
 * to the next.
 */
#include "device/DeviceConsole.h"

#include "BrovakNative/AppPreferences.h"
#include "BrovakNative/AppRunner.h"
#include "BrovakNative/AppRunnerDelegate.h"
#include "BrovakNative/AppUrl.h"
#include "BrovakNative/BrovakApp.h"
#include "Orvitane/QRView.h"
#include "device/Screenshots.h"
#include "platform/capture/CaptureDevice.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UrlTransport.h"
#include "platform/log/ConsoleLog.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Input.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <unistd.h>

namespace {

// An app started by a shortcut gets the status bar that the app screen gives one on the launcher's
// road, and the screen under it gets its own back when the app closes.
class ShortcutAppDelegate final : public AppRunnerDelegate {
public:
    // Keeps the style the screen under the app had, then picks the app's: darkContent on system
    // version 13 or later, defaultStyle before it.
    ShortcutAppDelegate() : m_under(ui::Application::shared()->statusBarStyle()) {
        ui::Application::shared()->setStatusBarStyle(ui::Device::current()->isSystemVersionAtLeast(13)
                                                         ? ui::StatusBarStyle::darkContent
                                                         : ui::StatusBarStyle::defaultStyle);
    }
    // Gives the screen under the app back the style captured when this delegate was built.
    void onAppClosed() override { ui::Application::shared()->setStatusBarStyle(m_under); }

private:
    ui::StatusBarStyle m_under;
};

// The running app is stopped before the delegate is replaced, so the fresh ShortcutAppDelegate
// captures the status bar style as it stands after the stop, not the one the old app set.
void startByShortcut(const std::shared_ptr<AppRunner>& runner, std::shared_ptr<BrovakApp> app) {
    runner->stop();
    runner->delegate = std::make_shared<ShortcutAppDelegate>();
    runner->start(std::move(app));
}

// A bundle address as given: a URL, or a path of a script file on this machine.
std::optional<fnd::Url> bundleAddress(const std::string& text) {
    if (text.find("://") != std::string::npos)
        return fnd::Url::fromString(text);
    // realpath with a null buffer allocates the result, which is why it is released with free
    // after the URL is made from it.
    char* resolved = ::realpath(text.c_str(), nullptr);
    if (!resolved)
        return std::nullopt;
    auto url = fnd::Url::fileURLWithPath(resolved);
    std::free(resolved);
    return url;
}

// Half the main screen's bounds, e.g. 187.5, 333.5 on a 375 by 667 screen; long-press puts its
// fingers here.
ui::Point centre() {
    auto b = ui::Screen::main()->bounds();
    return {b.size.width / 2, b.size.height / 2};
}

// Skips the blanks after the command, takes the rest of the line and trims trailing spaces, tabs
// and a carriage return from CRLF input; inner spaces stay, so "tap Open an app" gives "Open an
// app".
std::string rest(std::istringstream& in) {
    std::string text;
    std::getline(in >> std::ws, text);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// One whitespace-separated token, or an empty string when the line has none left, which the
// callers treat as the argument being absent.
std::string word(std::istringstream& in) {
    std::string text;
    in >> text;
    return text;
}

// The whole word as a number, or none.
std::optional<double> number(const std::string& text) {
    return fnd::finiteNumber(text);
}

// Rejects fractions and magnitudes over a million, so the cast to int cannot overflow: "2" and
// "2.0" give 2, "2.5" and "3e6" give none.
std::optional<int> whole(const std::string& text) {
    auto value = number(text);
    if (!value || *value != std::floor(*value) || std::abs(*value) > 1e6)
        return std::nullopt;
    return int(*value);
}

// An empty argument is named "nothing" in the error messages, e.g. "got nothing" instead of "got
// \"\"".
std::string quoted(const std::string& text) {
    return text.empty() ? "nothing" : "\"" + text + "\"";
}

// A main-loop timer due this soon is work at hand: a debounced layout, the end of a rotation.
constexpr fnd::Duration dueSoon = std::chrono::milliseconds(50);

// Quiet, but for tasks the main loop has ready now (its caller runs those). Looked at upstream first:
// each step ends by handing on to the next (a transfer to its queue, a queue to the main loop), so a
// step seen finished has already been handed on to what is looked at after it.
bool quietBesidesMainTasks() {
    // A transfer still under way can hand a queue more work, so the check stops here first.
    if (fnd::detail::UrlTransport::transfersUnderWay() > 0)
        return false;
    // Another loop's timer counts only once due: a script's interval would otherwise never let go.
    if (!fnd::RunLoop::othersAreQuiet(fnd::Duration::zero()))
        return false;
    // Layer animations in flight still move what a dump or screenshot would show.
    if (ui::Layer::animationsInFlight() > 0)
        return false;
    // With no main-loop timer, or one more than 50 ms away, the loop counts as quiet: due in 30 ms
    // is not quiet, due in 200 ms is.
    auto due = fnd::RunLoop::main()->nextDue();
    return !due || *due > fnd::Clock::current()->now() + dueSoon;
}

// Walks the whole subtree depth first and stops at the first QRView that ui::Input reports as
// visible.
bool hasVisibleScanner(const std::shared_ptr<ui::View>& view) {
    if (dynamic_cast<const QRView*>(view.get()) && ui::Input::isVisible(*view))
        return true;
    for (const auto& sub : view->subviews())
        if (hasVisibleScanner(sub))
            return true;
    return false;
}

// Only windows that are not hidden are searched, so a scanner in a hidden launcher window does not
// count.
bool scannerOnScreen() {
    for (const auto& window : ui::Application::shared()->windows())
        if (!window->isHidden() && hasVisibleScanner(window))
            return true;
    return false;
}

} // namespace

const char* DeviceConsole::helpText() {
    return "The launcher's screens:\n"
           "tap TARGET            tap a view by accessibility identifier, outlet name or text\n"
           "tap-at X Y [FINGERS]  tap a point of the screen\n"
           "tap-row N             tap row N (from 0) of the table on screen\n"
           "swipe left|right      swipe the tutorial's pages (left: the next page)\n"
           "back                  swipe from the left edge: back to the previous screen\n"
           "alert TITLE|ID        tap an action of the alert on screen\n"
           "type TEXT | return    type into the focused field (tap it first) | press Return\n"
           "backspace [N] | clear delete N characters (1) before the caret | select all and delete\n"
           "scan FILE | scan off  hold a picture (PNG, JPEG; a QR code) up to the camera | take it away\n"
           "camera off|on         the device without a camera, or with one again (before the scanner "
           "starts)\n"
           "The running app:\n"
           "shake                 shake the device (the developer menu)\n"
           "three-finger-tap      ask the running app's scripts to reload with their state\n"
           "three-finger-press    put three fingers down (lift with: lift)\n"
           "long-press [FINGERS] [SECONDS]\n"
           "lift                  lift the fingers that are down\n"
           "menu | reload | stop  the running app's developer menu, a bundle reload, back to the launcher\n"
           "Shortcuts that start an app straight through the runtime host, bypassing the launcher's "
           "screens:\n"
           "open ADDRESS          run the app at a development server's address (as typed into the "
           "launcher)\n"
           "run BUNDLE            run a script bundle from a URL or a file path\n"
           "devmode on|off        the developer-mode setting used by open and the menu\n"
           "The device:\n"
           "rotate portrait|landscape\n"
           "wait SECONDS          let time pass (each command already waits for what it started)\n"
           "wait-for TEXT         let time pass until the screen shows TEXT (at most 30 s)\n"
           "wait-log TEXT         let time pass until the console log has a line with TEXT (at most 30 s)\n"
           "dump                  print the screen\n"
           "screenshot [--scale N] FILE  the screen as a PNG picture (scale 1, 2 or 3)\n"
           "help | quit\n";
}

// Runs the main loop for the whole time asked, whether or not anything is left to do.
void DeviceConsole::settle(double seconds) {
    fnd::RunLoop::main()->runFor(fnd::seconds(seconds));
}

// Each pass waits for quiet, bounded by the time left, then runs the main tasks that are ready.
// Those tasks can start new work, so the loop looks again as long as runUntilIdle ran something
// and the limit has not passed. The max with zero keeps a pass that starts after the limit from
// asking for a negative wait.
void DeviceConsole::settleUntilQuiet(double limitSeconds) {
    auto main = fnd::RunLoop::main();
    const auto limit = std::chrono::steady_clock::now() + fnd::seconds(limitSeconds);
    do {
        auto left = std::chrono::duration_cast<fnd::Duration>(limit - std::chrono::steady_clock::now());
        main->runUntil(quietBesidesMainTasks, std::max(left, fnd::Duration::zero()));
    } while (main->runUntilIdle() > 0 && std::chrono::steady_clock::now() < limit);
}

// The error repeats the whole line so the user sees which command needed the focus.
bool DeviceConsole::focusedField(const std::string& line) {
    if (ui::Input::hasFocusedField())
        return true;
    m_out << "error: " << line << ": no text field has the focus; tap one first, e.g. tap url_field\n";
    return false;
}

// Returns true when the caller has to stop, after printing why; a running app is judged by the
// runner having a bridge.
bool DeviceConsole::noAppRunning(const std::string& command) {
    if (AppRunner::instance()->getBridge())
        return false;
    m_out << "error: " << command << ": no app is running\n";
    return true;
}

// Turning the camera off keeps the device that was there in m_removedCamera, so on puts the same
// device back, and a fresh one is created only when none was ever kept. With a camera already
// present, on only prints.
void DeviceConsole::camera(const std::string& state) {
    if (state == "off") {
        if (auto current = av::CaptureDevice::defaultDevice(av::MediaType::video))
            m_removedCamera = current;
        av::CaptureDevice::setDefaultVideoDevice(nullptr);
        m_out << "camera off: the device has no camera (a scanner that starts now finds none)\n";
    } else if (state == "on") {
        if (!av::CaptureDevice::defaultDevice(av::MediaType::video))
            av::CaptureDevice::setDefaultVideoDevice(m_removedCamera ? m_removedCamera
                                                                     : av::CaptureDevice::create());
        m_out << "camera on: the device has its back camera\n";
    } else {
        m_out << "error: camera: wants off or on, got " << quoted(state) << "\n";
    }
}

// An empty argument and off are handled before any picture is loaded; off needs a camera to take
// the picture from.
void DeviceConsole::scan(const std::string& argument) {
    if (argument.empty()) {
        m_out << "error: scan: wants a picture file (or off), got nothing\n";
        return;
    }
    if (argument == "off") {
        auto device = av::CaptureDevice::defaultDevice(av::MediaType::video);
        if (!device) {
            m_out << "error: scan off: the device has no camera\n";
            return;
        }
        device->takeAwayPicture();
        m_out << "took the picture away from the camera\n";
        return;
    }
    fnd::Error error;
    // A picture that cannot be loaded is reported with the error's description and nothing is held
    // up.
    if (!av::CaptureDevice::holdUpPicture(argument, &error)) {
        m_out << "error: scan: cannot hold up " << quoted(argument) << ": " << error.localizedDescription
              << "\n";
        return;
    }
    // Still held: a scanner that starts later sees it.
    if (!scannerOnScreen())
        m_out << "holding " << quoted(argument)
              << " up to the camera, but no scanner is on screen to read it (tap Open an app first)\n";
    else
        m_out << "holding " << quoted(argument) << " up to the camera\n";
}

// Returns whether the console should read another line: false only for quit or exit, and for blank
// or '#' comment lines once quit was seen.
bool DeviceConsole::execute(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command.empty() || command[0] == '#')
        return !m_quit;

    auto runner = AppRunner::instance();
    // Commands that act on the screen answer with whether something took them.
    std::optional<bool> ok;
    if (command == "quit" || command == "exit") {
        m_quit = true;
        return false;
    } else if (command == "help") {
        m_out << helpText();
        return true;
    } else if (command == "open") {
        auto address = rest(in);
        if (address.empty()) {
            m_out << "error: open: wants an address, got nothing\n";
            return true;
        }
        // The address is stored first and read back, so the bundle and runtime URLs are built from
        // the stored form of it, together with the packager port, remote debugging and
        // developer-mode settings.
        AppPreferences::setAppUrl(address);
        auto stored = AppPreferences::getAppUrl();
        auto bundle = AppUrl::forBundle(stored, AppPreferences::getRemoteDebuggingPackagerPort(),
                                        runner->isDebuggingRemotely(), AppPreferences::devModeEnabled());
        auto runtime = AppUrl::forRuntime(stored);
        startByShortcut(runner, BrovakApp::create(*bundle, *runtime, WarningsFilter::all, std::nullopt, true,
                                                  false, ui::Storyboard::named("ReactApp")));
        m_out << "bundle " << bundle->absoluteString() << "\n";
    } else if (command == "run") {
        auto given = rest(in);
        // An empty argument skips the lookup and gives none, so it takes the same "no such bundle"
        // error as a path that does not resolve.
        auto bundle = given.empty() ? std::nullopt : bundleAddress(given);
        if (!bundle) {
            m_out << "error: run: no such bundle: " << quoted(given) << "\n";
            return true;
        }
        // A file bundle gets the runtime address of an empty text; a bundle from a server gets one
        // derived from its own address.
        auto runtime = AppUrl::forRuntime(bundle->isFileURL() ? "" : bundle->absoluteString());
        startByShortcut(runner, BrovakApp::create(*bundle, *runtime, WarningsFilter::all, std::nullopt, true,
                                                  false, ui::Storyboard::named("ReactApp")));
        m_out << "bundle " << bundle->absoluteString() << "\n";
    } else if (command == "devmode") {
        auto value = word(in);
        if (value != "on" && value != "off") {
            m_out << "error: devmode: wants on or off, got " << quoted(value) << "\n";
            return true;
        }
        // The setting is changed even when it cannot be stored, and unsavedReason then says why.
        AppPreferences::devMode(value == "on");
        m_out << "developer mode " << value;
        if (auto reason = AppPreferences::unsavedReason())
            m_out << ", but it could not be stored (" << *reason << ")";
        m_out << "\n";
        return true;
    } else if (command == "tap") {
        auto target = rest(in);
        if (target.empty()) {
            m_out << "error: tap: wants a target, got nothing\n";
            return true;
        }
        ok = ui::Input::tap(target);
    } else if (command == "tap-at") {
        auto x = word(in), y = word(in), fingers = word(in);
        auto px = number(x), py = number(y);
        // FINGERS defaults to one: "tap-at 10 20" taps with one finger, while "tap-at 10 20 0" or
        // a fractional count is an error.
        auto count = fingers.empty() ? std::optional<int>(1) : whole(fingers);
        if (!px || !py || !count || *count < 1) {
            m_out << "error: tap-at: wants X Y [FINGERS] as numbers, got "
                  << quoted(x + " " + y + " " + fingers) << "\n";
            return true;
        }
        ok = ui::Input::tapAt({*px, *py}, *count);
    } else if (command == "tap-row") {
        auto given = word(in);
        auto row = whole(given);
        if (!row || *row < 0) {
            m_out << "error: tap-row: wants a row number, got " << quoted(given) << "\n";
            return true;
        }
        ok = ui::Input::tapRow(*row);
    } else if (command == "swipe") {
        auto way = word(in);
        if (way != "left" && way != "right") {
            m_out << "error: swipe: wants left or right, got " << quoted(way) << "\n";
            return true;
        }
        // Left asks for the next page, right for the previous one.
        ok = ui::Input::swipePage(way == "left", true);
    } else if (command == "back") {
        ok = ui::Input::edgeSwipeBack(true);
    } else if (command == "alert") {
        auto target = rest(in);
        if (target.empty()) {
            m_out << "error: alert: wants an action's title or identifier, got nothing\n";
            return true;
        }
        ok = ui::Input::tapAlertAction(target);
    } else if (command == "scan") {
        scan(rest(in));
    } else if (command == "camera") {
        camera(word(in));
        return true;
    } else if (command == "three-finger-tap") {
        if (noAppRunning(command))
            return true;
        ok = ui::Input::threeFingerTap();
    } else if (command == "three-finger-press") {
        if (noAppRunning(command))
            return true;
        ok = ui::Input::threeFingerPress();
    } else if (command == "long-press") {
        auto fingers = word(in), duration = word(in);
        auto count = fingers.empty() ? std::optional<int>(1) : whole(fingers);
        // Defaults are one finger for one second; zero seconds is accepted, negative ones are not.
        auto seconds = duration.empty() ? std::optional<double>(1) : number(duration);
        if (!count || *count < 1 || !seconds || *seconds < 0) {
            m_out << "error: long-press: wants [FINGERS] [SECONDS] as numbers, got "
                  << quoted(fingers + (duration.empty() ? "" : " " + duration)) << "\n";
            return true;
        }
        ok = ui::Input::longPress(centre(), *count, *seconds);
    } else if (command == "lift") {
        if (!ui::Input::isPressing()) {
            m_out << "error: lift: no fingers are down\n";
            return true;
        }
        ui::Input::lift();
    } else if (command == "type") {
        auto text = rest(in);
        if (text.empty()) {
            m_out << "error: type: wants a text, got nothing\n";
            return true;
        }
        if (!focusedField(line))
            return true;
        ok = ui::Input::type(text);
    } else if (command == "backspace") {
        auto given = word(in);
        auto count = given.empty() ? std::optional<int>(1) : whole(given);
        if (!count || *count < 1) {
            m_out << "error: backspace: wants a number of characters, got " << quoted(given) << "\n";
            return true;
        }
        if (!focusedField(line))
            return true;
        // Each deletion is a separate call and none gives an answer, so the command always ends
        // with "ok".
        for (int i = 0; i < *count; ++i)
            ui::Input::deleteBackward();
    } else if (command == "clear") {
        if (!focusedField(line))
            return true;
        ok = ui::Input::clearText();
    } else if (command == "return") {
        if (!focusedField(line))
            return true;
        ok = ui::Input::pressReturn();
    } else if (command == "shake") {
        ok = ui::Input::shake();
    } else if (command == "rotate") {
        auto to = word(in);
        if (to != "portrait" && to != "landscape") {
            m_out << "error: rotate: wants portrait or landscape, got " << quoted(to) << "\n";
            return true;
        }
        // Landscape always means landscapeLeft; there is no way to ask for the other side.
        ui::Input::rotate(to == "landscape" ? ui::DeviceOrientation::landscapeLeft
                                            : ui::DeviceOrientation::portrait);
    } else if (command == "menu" || command == "reload" || command == "stop") {
        if (noAppRunning(command))
            return true;
        if (command == "menu")
            runner->showAppMenu();
        else if (command == "reload")
            runner->reload();
        else
            runner->stop();
    } else if (command == "wait") {
        auto given = word(in);
        auto seconds = number(given);
        if (!seconds || *seconds < 0) {
            m_out << "error: wait: wants a number of seconds, got " << quoted(given) << "\n";
            return true;
        }
        settle(*seconds);
        m_out << "waited " << given << " s\n";
        return true;
    } else if (command == "wait-for") {
        auto text = rest(in);
        if (text.empty()) {
            m_out << "error: wait-for: wants a text the screen is to show, got nothing\n";
            return true;
        }
        // Scripts load on their own thread: look at the screen every few milliseconds, not once at the end.
        double waited = 0;
        bool shown = false;
        while (!(shown = ui::ScreenDump::dump().find(text) != std::string::npos) && waited < 30) {
            settle(0.02);
            waited += 0.02;
        }
        if (shown)
            m_out << "shown: " << quoted(text) << "\n";
        else
            m_out << "error: wait-for: the screen did not show " << quoted(text) << " within 30 s\n";
        return true;
    } else if (command == "wait-log") {
        auto text = rest(in);
        if (text.empty()) {
            m_out << "error: wait-log: wants a text the console log is to say, got nothing\n";
            return true;
        }
        // Scripts log from their own thread: the line comes when it comes.
        auto logged = [&] {
            for (const auto& message : oslog::ConsoleLog::messages())
                if (message.find(text) != std::string::npos)
                    return true;
            return false;
        };
        // Same 20 ms polling and 30 s limit as wait-for, over every console message logged so far.
        double waited = 0;
        bool said = false;
        while (!(said = logged()) && waited < 30) {
            settle(0.02);
            waited += 0.02;
        }
        if (said)
            m_out << "logged: " << quoted(text) << "\n";
        else
            m_out << "error: wait-log: the console log did not say " << quoted(text) << " within 30 s\n";
        return true;
    } else if (command == "screenshot") {
        // Settles first so a pending layout or animation lands in the picture.
        settleUntilQuiet();
        Screenshots::shared().command(rest(in), m_out);
        return true;
    } else if (command == "dump") {
        settleUntilQuiet();
        m_out << ui::ScreenDump::dump();
        return true;
    } else {
        m_out << "error: unknown command \"" << command << "\" (try: help)\n";
        return true;
    }
    // A command that found nothing to act on prints an error and not "ok"; open and run have
    // already printed their bundle and scan its own reply, so they print no "ok".
    if (ok && !*ok)
        m_out << "error: " << line << ": nothing there to take it\n";
    else if (command != "open" && command != "run" && command != "scan")
        m_out << "ok: " << line << "\n";
    // What the command started runs to its end before the next command.
    settleUntilQuiet();
    return true;
}
