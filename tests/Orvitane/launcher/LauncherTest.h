#pragma once

#include "Orvitane/LauncherClasses.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Input.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "tests/support/ManualClockTest.h"
#include "tests/support/TempContainer.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace launchertest {

// Stands for a screen of the launcher built elsewhere, so that the start screen's ways can be taken.
class StandInScreen : public ui::ViewController {
public:
    static std::shared_ptr<StandInScreen> create() {
        return std::shared_ptr<StandInScreen>(new StandInScreen);
    }

private:
    StandInScreen() = default;
};

// The launcher on the real application package, in a fresh home, on the manual clock.
class LauncherTest : public support::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        container.emplace(std::string(ORVI_RESOURCES_DIR));
        registerLauncherClasses();
        for (const char* name :
             {"LaunchAppViewController", "SampleAppTableViewController", "BrovakAppViewController"})
            if (!ui::ClassRegistry::shared().isRegistered(name))
                ui::ClassRegistry::shared().registerClass<StandInScreen>(name, "ViewController", [] {
                    return std::static_pointer_cast<ui::Object>(StandInScreen::create());
                });
    }
    void TearDown() override {
        ManualClockTest::TearDown();
        container.reset();
    }

    // Makes a copy of the package with this information list the main bundle.
    void usePackage(const std::string& infoPlist) {
        namespace fs = std::filesystem;
        auto path = container->root() + "/package";
        fs::remove_all(path);
        fs::copy(ORVI_RESOURCES_DIR, path, fs::copy_options::recursive);
        support::TempContainer::write(path + "/Info.plist", infoPlist);
        fnd::Bundle::setMainBundlePath(path);
        fnd::UserDefaults::resetStandardForTesting();
    }

    // Starts the application as the program does, and lets its first screens appear.
    bool launch(const nlohmann::json& options = nlohmann::json::object()) {
        fnd::UserDefaults::resetStandardForTesting();
        bool answer = ui::launchApplication("AppDelegate", *fnd::Bundle::main(), options);
        pump();
        return answer;
    }
    std::shared_ptr<ui::Window> window() const { return ui::Application::shared()->delegate()->window(); }
    std::shared_ptr<ui::ViewController> root() const { return window()->rootViewController(); }
    template <class T> std::shared_ptr<T> rootAs() const { return std::dynamic_pointer_cast<T>(root()); }

    // The flag as another process would read it: from the file.
    std::optional<nlohmann::json> storedFlag() const {
        return fnd::UserDefaults::open(fnd::UserDefaults::standard()->path())
            ->object("SHOW_TUTORIAL_ON_LAUNCH");
    }

    std::optional<support::TempContainer> container;
};

// The shipped information list with the values of `entries` ("<key>K</key><string>V</string>" and the
// like) in place of those keys.
std::string infoPlistWith(const std::map<std::string, std::string>& entries);

} // namespace launchertest
