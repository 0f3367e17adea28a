#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>

// The about screen: two pill-shaped buttons that open the reference guide and the how-to pages, whose
// addresses are read from the information list at each tap. Main thread.
class AboutViewController : public ui::ViewController {
public:
    static std::shared_ptr<AboutViewController> create();

    // Storyboard outlets, used as always present.
    std::weak_ptr<ui::Button> referenceGuideButton;
    std::weak_ptr<ui::Button> howtoButton;

    // Rounds both buttons into pills from the heights they have as the view loads; an outlet the
    // storyboard did not connect ends the program.
    void viewDidLoad() override;

    // Button actions: open "ReferenceGuideUrl" / "TutorialResourceUrl". A value that is missing, not
    // text or not an address makes the tap do nothing.
    void navigateToReferenceGuide(const std::shared_ptr<ui::Object>& sender);
    void navigateToHowtos(const std::shared_ptr<ui::Object>& sender);

protected:
    AboutViewController() = default;

private:
    static std::optional<std::string> getUrlFromBundle(const std::string& key);
    static void navigateTo(const std::string& text);
};
