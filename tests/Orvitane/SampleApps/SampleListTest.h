#pragma once

#include "BrovakNative/AppRunner.h"
#include "BrovakNative/NativeModuleRegistration.h"
#include "Orvitane/LauncherClasses.h"
#include "Orvitane/OpenApp/BrovakAppViewController.h"
#include "Orvitane/SampleApps/SampleAppTableViewCell.h"
#include "Orvitane/SampleApps/SampleAppTableViewController.h"
#include "device/DeviceApplicationDelegate.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/log/ConsoleLog.h"
#include "platform/log/LogStore.h"
#include "platform/script/Bridge.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Input.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ManualClockTest.h"
#include "tests/support/TempContainer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace sample_list_test {

// The application package (a copy of Resources, so a test may change its files) on a device with the
// launcher's window, a fresh container, the native modules and the launcher's classes registered.
class SampleListTest : public support::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        registerBrovakNativeModules();
        registerLauncherClasses();
        oslog::ConsoleLog::clear();
        oslog::LogStore::clear();

        std::filesystem::copy(ORVI_RESOURCES_DIR, package, std::filesystem::copy_options::recursive);
        fnd::Bundle::setMainBundlePath(package);

        launcherDelegate = std::make_shared<DeviceApplicationDelegate>();
        ui::Application::shared()->setDelegate(launcherDelegate);
        launcherWindow = ui::Window::create();
        launcherWindow->setRootViewController(ui::ViewController::create());
        launcherWindow->makeKeyAndVisible();
        launcherDelegate->setWindow(launcherWindow);
    }

    void TearDown() override {
        AppRunner::instance()->stop();
        advance(1);
        ManualClockTest::TearDown();
    }

    // Extra information-list values of the package.
    void setInfo(const nlohmann::json& values) {
        auto info = fnd::PropertyList::readFile(package + "/Info.plist").value();
        info.update(values);
        support::TempContainer::write(package + "/Info.plist", fnd::PropertyList::toXml(info).value());
        fnd::Bundle::setMainBundlePath(package);
    }
    // The catalogue as if downloaded earlier.
    void writeDownloaded(const std::string& content) {
        support::TempContainer::write(container.path("Library/Application Support/Brovak/sampleApps.json"),
                                      content);
    }

    // The list as the storyboard makes it, on screen inside a navigation controller of the test's own;
    // by default once its catalogue has arrived.
    std::shared_ptr<SampleAppTableViewController> showList(bool waitForCatalogue = true) {
        auto list = std::dynamic_pointer_cast<SampleAppTableViewController>(
            ui::Storyboard::named("OpenApp")->instantiateViewController("SampleApps"));
        if (!list)
            return nullptr;
        navigation = ui::NavigationController::create(list);
        launcherWindow->setRootViewController(navigation);
        pump();
        if (waitForCatalogue && !loaded(*list))
            return nullptr;
        return list;
    }
    // Waits until the list shows its catalogue.
    bool loaded(const SampleAppTableViewController& list) {
        return pumpUntil([&] { return list.hasLoadedSampleApps(); });
    }

    // The app screen on top of the list, once the push has ended.
    std::shared_ptr<BrovakAppViewController> appScreen() const {
        return navigation
                   ? std::dynamic_pointer_cast<BrovakAppViewController>(navigation->topViewController())
                   : nullptr;
    }
    // Chooses the row of the list on screen; the app screen it leads to starts the app.
    std::shared_ptr<BrovakApp> chooseRow(int row) {
        if (!ui::Input::tapRow(row))
            return nullptr;
        advance(1);
        auto screen = appScreen();
        return screen ? screen->brovakApp() : nullptr;
    }
    // Closes the running app from its developer menu, as a person would.
    bool returnToHomescreen() {
        if (!ui::Input::shake())
            return false;
        advance(0.5);
        if (!ui::Input::tapAlertAction("Return To Homescreen"))
            return false;
        advance(1);
        return true;
    }

    struct Row {
        std::string name;
        std::optional<std::string> description;
        bool operator==(const Row&) const = default;
    };
    static std::vector<Row> rows(SampleAppTableViewController& list) {
        std::vector<Row> result;
        auto table = list.tableView();
        for (int row = 0; row < table->numberOfRows(0); ++row) {
            auto cell = std::dynamic_pointer_cast<SampleAppTableViewCell>(table->cellForRow({0, row}));
            if (!cell)
                return {};
            result.push_back(
                {cell->nameLabel()->text().value_or("(none)"), cell->descriptionLabel()->text()});
        }
        return result;
    }

    static std::vector<std::string> console() { return oslog::ConsoleLog::messages(); }
    // The first console line that begins with the prefix, once the main loop has brought it.
    std::optional<std::string> waitForConsolePrefix(const std::string& prefix, double realSeconds = 20) {
        std::optional<std::string> found;
        pumpUntil(
            [&] {
                for (const auto& line : console())
                    if (line.rfind(prefix, 0) == 0) {
                        found = line;
                        return true;
                    }
                return false;
            },
            realSeconds);
        return found;
    }
    bool waitForScreenText(const std::string& text, double realSeconds = 20) {
        return pumpUntil([&] { return ui::ScreenDump::dump().find(text) != std::string::npos; }, realSeconds);
    }
    static std::vector<std::string> logLines(const std::string& category) {
        std::vector<std::string> result;
        for (const auto& entry : oslog::LogStore::entries())
            if (entry.category == category)
                result.push_back(std::string(oslog::levelName(entry.level)) + ": " + entry.message);
        return result;
    }

    static std::string sampleSource(const std::string& id) {
        return support::TempContainer::read(std::string(ORVI_SOURCE_DIR) + "/samples/" + id +
                                            "/n/index.bundle")
            .value_or("");
    }

    support::TempContainer container{ORVI_RESOURCES_DIR};
    const std::string package = container.root() + "/package";
    std::shared_ptr<DeviceApplicationDelegate> launcherDelegate;
    std::shared_ptr<ui::Window> launcherWindow;
    std::shared_ptr<ui::NavigationController> navigation;
};

} // namespace sample_list_test

// Reaches into the list for the row it remembers.
class SampleAppTableViewControllerTest : public sample_list_test::SampleListTest {
protected:
    static int selectedRow(const SampleAppTableViewController& list) { return list.m_currentSelectedRow; }
};
