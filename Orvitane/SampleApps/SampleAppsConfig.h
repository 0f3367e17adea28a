#pragma once

#include "BrovakNative/Logger.h"
#include "Orvitane/SampleApps/SampleApp.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UrlResponse.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The sample-apps catalogue store: the most recent download ("Brovak/sampleApps.json" under
// application support), else the package's "config.json", else nothing; and the download that
// replaces the stored copy. Holds no state of its own: every call locates its files anew.
class SampleAppsConfig : public std::enable_shared_from_this<SampleAppsConfig> {
public:
    static std::shared_ptr<SampleAppsConfig> create();
    // Removes what a download's write that was ended by a kill left beside the stored copy. At start.
    static void removeInterruptedDownload();

    // Any thread (the list reads off the main thread). Empty when neither catalogue can be read; a
    // package without its catalogue is a fatal error.
    std::vector<std::shared_ptr<const SampleApp>> read() const;
    // Main thread; returns at once. The download completes, and the file is written, on the shared
    // URL session's background queue; the task keeps this store alive until then. `onEnded` runs once
    // the check is over, whatever its outcome: at once when no request went out, else on that queue.
    void checkForUpdate(std::function<void()> onEnded = {});

    // The most a downloaded catalogue may take, decompressed; a larger body leaves the stored one as it is.
    static constexpr std::uint64_t maximumDownloadLength = std::uint64_t(4) << 20;

private:
    SampleAppsConfig() = default;

    // `configName` ("downloaded" or "bundled") only labels the log lines.
    std::optional<std::vector<std::shared_ptr<const SampleApp>>> read(const std::string& path,
                                                                      const char* configName) const;
    std::optional<fnd::Url> updateUrl() const;
    std::optional<std::string> configFileUrl() const;
    // On the shared URL session's background queue.
    void didComplete(std::optional<std::vector<std::uint8_t>> data, std::optional<fnd::UrlResponse> response,
                     std::optional<fnd::Error> error) const;

    const std::shared_ptr<Logger> m_logger = Logger::create("SampleApps");
};
