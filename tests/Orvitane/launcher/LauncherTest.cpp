#include "tests/Orvitane/launcher/LauncherTest.h"

#include <regex>

namespace launchertest {

std::string infoPlistWith(const std::map<std::string, std::string>& entries) {
    auto text = support::TempContainer::read(std::string(ORVI_RESOURCES_DIR) + "/Info.plist").value_or("");
    for (const auto& [key, entry] : entries) {
        // Drops the key with its value, then adds the entry (an empty one leaves the key out).
        std::regex existing("\\s*<key>" + key + "</key>\\s*<[^>]+>[^<]*</[^>]+>|\\s*<key>" + key +
                            "</key>\\s*<[^>]+/>");
        text = std::regex_replace(text, existing, "");
        text.replace(text.rfind("</dict>"), 7, entry + "\n</dict>");
    }
    return text;
}

} // namespace launchertest
