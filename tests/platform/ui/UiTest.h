/*
 * A base fixture and a recording controller shared by the UI tests. showWindow puts a root
 * controller in a new key window, pumps, and keeps the window in windows so it stays alive for the
 * whole test. RecordingController appends "name.call" to a caller-owned log for each of its five
 * appearance and load overrides.
 */
#pragma once

#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/ManualClockTest.h"

#include <string>
#include <vector>

namespace uitest {

// A test on the manual clock with a key window to put screens in.
class UiTest : public support::ManualClockTest {
protected:
    std::shared_ptr<ui::Window> showWindow(std::shared_ptr<ui::ViewController> root) {
        auto w = ui::Window::create();
        w->setRootViewController(std::move(root));
        w->makeKeyAndVisible();
        // Pumps before returning, so the lifecycle calls from showing the window are already
        // logged when the test reads them.
        pump();
        windows.push_back(w);
        return w;
    }
    // Strong references, so windows shown during a test are not released before it ends.
    std::vector<std::shared_ptr<ui::Window>> windows;
};

// A controller that writes down its lifecycle calls.
class RecordingController : public ui::ViewController {
public:
    static std::shared_ptr<RecordingController> create(std::string name, std::vector<std::string>* log) {
        auto c = std::shared_ptr<RecordingController>(new RecordingController);
        c->m_name = std::move(name);
        // The log is not owned and is used without a null check, so it must outlive the
        // controller.
        c->m_log = log;
        return c;
    }
    void viewDidLoad() override { note("viewDidLoad"); }
    void viewWillAppear(bool) override { note("viewWillAppear"); }
    void viewDidAppear(bool) override { note("viewDidAppear"); }
    void viewWillDisappear(bool) override { note("viewWillDisappear"); }
    void viewDidDisappear(bool) override { note("viewDidDisappear"); }

private:
    // For example, name "a" and what "viewDidLoad" give "a.viewDidLoad".
    void note(const std::string& what) { m_log->push_back(m_name + "." + what); }
    std::string m_name;
    std::vector<std::string>* m_log = nullptr;
};

} // namespace uitest
