#pragma once

#include "BrovakNative/BrovakApp.h"
#include "BrovakNative/Logger.h"
#include "Orvitane/SampleApps/SampleApp.h"
#include "Orvitane/SampleApps/SampleAppsConfig.h"
#include "platform/ui/Coder.h"
#include "platform/ui/TableViewController.h"

#include <memory>
#include <vector>

// The sample-apps list: one row per catalogue entry, over a dark gradient. The catalogue is read once,
// off the main thread, when the view loads; the rows show once it has been read. Choosing a row runs
// that sample on the app screen (segue "OpenBrovakApp"), from the bundle shipped in the package when
// there is one, else from the sample's runtime server. Main thread.
class SampleAppTableViewController : public ui::TableViewController {
public:
    static std::shared_ptr<SampleAppTableViewController>
    create(ui::TableViewStyle style = ui::TableViewStyle::plain);
    // From a storyboard scene.
    static std::shared_ptr<SampleAppTableViewController> create(const ui::Coder& coder);

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    int numberOfSections(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView,
                                                    const ui::IndexPath& indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // Hands the app of the chosen row to the app screen; other destinations are left alone.
    void prepareForSegue(const ui::StoryboardSegue& segue,
                         const std::shared_ptr<ui::Object>& sender) override;

    // True once the catalogue read at view load has arrived and the rows show it.
    bool hasLoadedSampleApps() const { return m_hasLoadedSampleApps; }

private:
    friend class SampleAppTableViewControllerTest;
    static constexpr const char* cellIdentifier = "SampleAppTableViewCell";

    explicit SampleAppTableViewController(ui::TableViewStyle style) : TableViewController(style) {}
    // The app of the chosen row: logs the launch and switches the stored developer mode off on the way.
    std::shared_ptr<BrovakApp> brovakAppForSelectedRow();
    void showSampleApps(std::vector<std::shared_ptr<const SampleApp>> sampleApps);

    const std::shared_ptr<Logger> m_logger = Logger::create("SampleApps");
    const std::shared_ptr<SampleAppsConfig> m_config = SampleAppsConfig::create();
    std::vector<std::shared_ptr<const SampleApp>> m_sampleApps;
    int m_currentSelectedRow = -1;
    bool m_hasLoadedSampleApps = false;
};
