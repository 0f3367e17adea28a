/*
 * Drives the sample-apps list. viewDidLoad paints the gradient backdrop and queues a catalogue
 * read on a background queue; the result comes back on the main queue, where showSampleApps swaps
 * it in and reloads. Rows are filled from m_sampleApps by index. Choosing a row records its index
 * and fires the segue, and prepareForSegue turns that row into a BrovakApp for the destination
 * screen.
 */
#include "Orvitane/SampleApps/SampleAppTableViewController.h"

#include "BrovakNative/AppPreferences.h"
#include "BrovakNative/AppUrl.h"
#include "BrovakNative/WarningsFilter.h"
#include "Orvitane/GradientView.h"
#include "Orvitane/OpenApp/BrovakAppViewController.h"
#include "Orvitane/SampleApps/SampleAppTableViewCell.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FatalError.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

namespace {

// Converts 0–255 channel values to the 0–1 range the colour takes, e.g. 30 gives about 0.118;
// alpha passes through as it is.
ui::Color rgb(double red, double green, double blue, double alpha) {
    return ui::Color(red / 255, green / 255, blue / 255, alpha);
}

// Where the lists read their catalogue: one read at a time, off the main thread.
const std::shared_ptr<fnd::DispatchQueue>& catalogueQueue() {
    // A function-local static, made on the first call and then shared by every list controller.
    static const auto queue = fnd::DispatchQueue::create("SampleApps.catalogue");
    return queue;
}

} // namespace

std::shared_ptr<SampleAppTableViewController> SampleAppTableViewController::create(ui::TableViewStyle style) {
    return std::shared_ptr<SampleAppTableViewController>(new SampleAppTableViewController(style));
}

std::shared_ptr<SampleAppTableViewController> SampleAppTableViewController::create(const ui::Coder& coder) {
    (void)coder;
    return create(ui::TableViewStyle::plain);
}

void SampleAppTableViewController::viewDidLoad() {
    TableViewController::viewDidLoad();

    auto background = GradientView::create();
    background->setFirstColor(rgb(30, 62, 79, 1.0));
    background->setSecondColor(rgb(8, 18, 24, 1.0));
    tableView()->setBackgroundView(background);

    // A large catalogue takes seconds to decode: the screen stays live meanwhile and fills in after.
    std::weak_ptr<SampleAppTableViewController> weakSelf = sharedAs<SampleAppTableViewController>();
    // The block holds the controller only weakly and copies the config pointer, so a pending read
    // never keeps the screen alive.
    catalogueQueue()->async([weakSelf, config = m_config] {
        if (weakSelf.expired())
            return; // the screen went before its turn came
        // Runs on the catalogue queue; an empty vector, meaning neither catalogue could be read,
        // still marks the list as loaded.
        auto sampleApps = config->read();
        // Rows must be changed on the main queue; the controller is checked again because it may
        // have gone while the read ran.
        fnd::DispatchQueue::main()->async([weakSelf, sampleApps = std::move(sampleApps)]() mutable {
            if (auto self = weakSelf.lock())
                self->showSampleApps(std::move(sampleApps));
        });
    });

    if (auto navigation = navigationController()) {
        // An empty background image leaves the bar transparent over the gradient.
        navigation->navigationBar()->setBackgroundImage(ui::Image::create(), ui::BarMetrics::defaultMetrics);
        navigation->navigationBar()->setPrefersLargeTitles(true);
    }
}

void SampleAppTableViewController::showSampleApps(std::vector<std::shared_ptr<const SampleApp>> sampleApps) {
    // Replaces any earlier rows wholesale before the reload, so the row count and cellForRowAt
    // both see the new vector.
    m_sampleApps = std::move(sampleApps);
    m_hasLoadedSampleApps = true;
    tableView()->reloadData();
}

void SampleAppTableViewController::viewWillDisappear(bool animated) {
    TableViewController::viewWillDisappear(animated);
    // Turns off the large titles switched on at load, because the navigation bar is shared with
    // the screens that follow.
    if (auto navigation = navigationController())
        navigation->navigationBar()->setPrefersLargeTitles(false);
}

int SampleAppTableViewController::numberOfSections(ui::TableView& tableView) {
    (void)tableView;
    return 1;
}

int SampleAppTableViewController::numberOfRowsInSection(ui::TableView& tableView, int section) {
    (void)tableView, (void)section;
    return int(m_sampleApps.size());
}

std::shared_ptr<ui::TableViewCell>
SampleAppTableViewController::cellForRowAt(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // A prototype of another class registered under this identifier logs an error and ends the
    // program.
    auto cell = std::dynamic_pointer_cast<SampleAppTableViewCell>(
        tableView.dequeueReusableCell(cellIdentifier, indexPath));
    if (!cell) {
        m_logger->error("Dequeued cell is not an instance of SampleAppTableViewCell");
        fnd::fatalError("");
    }
    const auto& sampleApp = m_sampleApps.at(std::size_t(indexPath.row));
    cell->nameLabel()->setText(sampleApp->name());
    // A missing description shows the fixed fallback text; an empty one shows as empty.
    cell->descriptionLabel()->setText(sampleApp->description().value_or("Brovak sample app"));
    return cell;
}

void SampleAppTableViewController::didSelectRowAt(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    (void)tableView;
    // Kept for prepareForSegue, which reads it back when it builds the app.
    m_currentSelectedRow = indexPath.row;
    performSegue("OpenBrovakApp", shared_from_this());
}

void SampleAppTableViewController::prepareForSegue(const ui::StoryboardSegue& segue,
                                                   const std::shared_ptr<ui::Object>& sender) {
    (void)sender;
    auto appScreen = std::dynamic_pointer_cast<BrovakAppViewController>(segue.destination());
    if (!appScreen)
        return;
    appScreen->setupBrovakApp(brovakAppForSelectedRow());
}

std::shared_ptr<BrovakApp> SampleAppTableViewController::brovakAppForSelectedRow() {
    // Needs a row chosen through didSelectRowAt; at the initial -1 the cast gives a huge index and
    // at() throws.
    const auto& sampleApp = m_sampleApps.at(std::size_t(m_currentSelectedRow));
    m_logger->default_("Launching sample app \"%{PUBLIC}@\" at %{PUBLIC}@", sampleApp->name(),
                       sampleApp->runtimeUrl());

    AppPreferences::devMode(false);

    const auto runtimeUrl = AppUrl::forRuntime(sampleApp->runtimeUrl());
    std::optional<fnd::Url> bundleUrl;
    // A shipped bundle wins: id "clock" looks for Bundles/clock/index.bundle. Without one, the
    // bundle address is built from the runtime URL and the stored packager port.
    if (auto shipped = fnd::Bundle::main()->path("Bundles/" + sampleApp->id() + "/index", "bundle"))
        bundleUrl = fnd::Url::fileURLWithPath(*shipped);
    else
        bundleUrl = AppUrl::forBundle(sampleApp->runtimeUrl(),
                                      AppPreferences::getRemoteDebuggingPackagerPort(), false, false);
    // If either address cannot be formed, the program ends with the sample's name.
    if (!runtimeUrl || !bundleUrl)
        fnd::fatalError("No address for the sample app \"" + sampleApp->name() + "\"");

    // The sample's id becomes the app's id, no warnings are filtered, and the app gets the
    // "ReactApp" storyboard.
    return BrovakApp::create(*bundleUrl, *runtimeUrl, WarningsFilter::none, sampleApp->id(), true, false,
                             ui::Storyboard::named("ReactApp"));
}
