/*
 * Runs the about screen. On load, both outlet buttons are checked and rounded into pills. Each tap
 * reads its address from the main bundle's information list, turns it into a URL and asks the
 * application to open it. Any missing, non-text, empty or unparseable value stops the tap quietly.
 */
#include "Orvitane/About/AboutViewController.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FatalError.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Application.h"

namespace {

std::shared_ptr<ui::Button> required(const std::weak_ptr<ui::Button>& outlet, const char* name) {
    auto button = outlet.lock();
    // An unconnected outlet is a build mistake, so it ends the program with the outlet's name
    // rather than failing later.
    if (!button)
        fnd::fatalError(std::string("AboutViewController: the outlet ") + name + " is not connected");
    return button;
}

} // namespace

std::shared_ptr<AboutViewController> AboutViewController::create() {
    return std::shared_ptr<AboutViewController>(new AboutViewController);
}

void AboutViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto reference = required(referenceGuideButton, "referenceGuideButton");
    // Half the height as corner radius rounds the ends fully: a button 44 high gets radius 22. The
    // height is taken at load, so a later size change keeps the old radius.
    reference->layer()->setCornerRadius(reference->frame().height() / 2);
    auto howto = required(howtoButton, "howtoButton");
    howto->layer()->setCornerRadius(howto->frame().height() / 2);
}

void AboutViewController::navigateToReferenceGuide(const std::shared_ptr<ui::Object>& sender) {
    (void)sender;
    if (auto url = getUrlFromBundle("ReferenceGuideUrl"))
        navigateTo(*url);
}

void AboutViewController::navigateToHowtos(const std::shared_ptr<ui::Object>& sender) {
    (void)sender;
    if (auto url = getUrlFromBundle("TutorialResourceUrl"))
        navigateTo(*url);
}

std::optional<std::string> AboutViewController::getUrlFromBundle(const std::string& key) {
    auto value = fnd::Bundle::main()->object(key);
    // A missing key or a value that is not a string gives nullopt, and the caller then does
    // nothing.
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

void AboutViewController::navigateTo(const std::string& text) {
    // The platform makes no address of an empty text.
    auto url = text.empty() ? std::nullopt : fnd::Url::fromString(text);
    if (!url)
        return;
    // Opened with empty options and no completion, so a failure to open goes unreported.
    ui::Application::shared()->open(*url, nlohmann::json::object(), {});
}
