/*
 * Keeps and refreshes the sample-apps catalogue. read() tries the downloaded copy under
 * application support and then the packaged config.json, each through contentsOfFile and
 * SampleAppsRoot::decode, logging every failure. checkForUpdate fetches the address named in the
 * package info under a size limit. didComplete writes the body over the stored copy only when it
 * decodes as a catalogue, so the next read() picks it up.
 */
#include "Orvitane/SampleApps/SampleAppsConfig.h"

#include "Orvitane/SampleApps/SampleAppsRoot.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FatalError.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UrlSession.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr const char* downloadedConfigPath = "Brovak/sampleApps.json";

// Everything before the last slash: "a/b/c.json" gives "a/b", and a path without a slash gives
// ".".
std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The whole file in one buffer. The package lies outside the container, where the file manager does
// not reach, so this reads the file itself; a failure comes in the platform's words.
std::optional<std::vector<std::uint8_t>> contentsOfFile(const std::string& path, std::string& failure) {
    const auto slash = path.rfind('/');
    // Only the last path component, in curly quotes, goes into the messages: "/x/config.json"
    // becomes “config.json”.
    const std::string name =
        "\u201c" + (slash == std::string::npos ? path : path.substr(slash + 1)) + "\u201d";
    // O_CLOEXEC keeps the descriptor from passing on to any program started by exec.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<std::uint8_t> bytes;
    int err = 0;
    if (fd < 0) {
        err = errno;
    } else {
        std::uint8_t chunk[64 * 1024];
        while (true) {
            // Reads 64 KiB at a time until end of file; a read interrupted by a signal (EINTR) is
            // retried, and any other error stops the loop with its errno.
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n > 0) {
                bytes.insert(bytes.end(), chunk, chunk + n);
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                err = errno;
                break;
            }
        }
        ::close(fd);
    }
    // err stays 0 only when the open and every read succeeded; a missing path and a permission
    // failure get their own wording, and other errors use strerror.
    switch (err) {
    case 0:
        return bytes;
    case ENOENT:
    case ENOTDIR:
        failure = "The file " + name + " couldn\u2019t be opened because there is no such file.";
        break;
    case EACCES:
    case EPERM:
        failure = "The file " + name +
                  " couldn\u2019t be opened because you don\u2019t have permission to view it.";
        break;
    default:
        failure = "The file " + name + " couldn\u2019t be opened: " + std::strerror(err) + ".";
        break;
    }
    return std::nullopt;
}

} // namespace

std::shared_ptr<SampleAppsConfig> SampleAppsConfig::create() {
    return std::shared_ptr<SampleAppsConfig>(new SampleAppsConfig());
}

void SampleAppsConfig::removeInterruptedDownload() {
    // Static, so it makes a throwaway store just to find the path; without an application support
    // directory nothing is removed.
    if (const auto path = create()->configFileUrl())
        fnd::FileManager::defaultManager()->removeInterruptedWrites(*path);
}

std::vector<std::shared_ptr<const SampleApp>> SampleAppsConfig::read() const {
    // A downloaded copy that cannot be read or decoded falls through to the bundled one instead of
    // giving an empty list.
    if (auto downloaded = configFileUrl()) {
        if (auto apps = read(*downloaded, "downloaded"))
            return std::move(*apps);
    } else {
        m_logger->error("Unable to read the %{PUBLIC}@ config file: %{PUBLIC}@", "downloaded",
                        "There is no application support directory.");
    }
    const auto bundled = fnd::Bundle::main()->path("config", "json");
    // A missing config.json is fatal; one that exists but fails to read or decode only yields an
    // empty list.
    if (!bundled)
        fnd::fatalError(
            "The application package has no config.json: the shipped sample-apps catalogue is missing");
    if (auto apps = read(*bundled, "bundled"))
        return std::move(*apps);
    return {};
}

std::optional<std::vector<std::shared_ptr<const SampleApp>>>
SampleAppsConfig::read(const std::string& path, const char* configName) const {
    std::string failure;
    const auto bytes = contentsOfFile(path, failure);
    if (!bytes) {
        m_logger->error("Unable to read the %{PUBLIC}@ config file: %{PUBLIC}@", configName, failure);
        return std::nullopt;
    }
    auto root = SampleAppsRoot::decode(*bytes);
    if (!root) {
        m_logger->error("Unable to read the %{PUBLIC}@ config file: %{PUBLIC}@", configName,
                        root.errorDescription());
        return std::nullopt;
    }
    // The log gives the entry count, e.g. "contains 3 app(s)"; the return copies the vector out of
    // the decoded root.
    const auto& apps = (*root)->apps();
    m_logger->default_("Found %{PUBLIC}@ config file, it contains %{PUBLIC}d app(s)", configName,
                       apps.size());
    return apps;
}

void SampleAppsConfig::checkForUpdate(std::function<void()> onEnded) {
    m_logger->default_("Checking for updates...");
    const auto url = updateUrl();
    if (!url) {
        m_logger->error("Unable to read the update URL from info.plist");
        // Without a usable address no request goes out, so onEnded runs here, on the caller's
        // thread.
        if (onEnded)
            onEnded();
        return;
    }
    auto self = shared_from_this();
    fnd::UrlRequest request(*url);
    // The limit is 4 MiB: 4 << 20 = 4,194,304 bytes.
    request.maximumBodyLength = maximumDownloadLength;
    fnd::UrlSession::shared()
        ->dataTask(request,
                   [self, onEnded = std::move(onEnded)](std::optional<std::vector<std::uint8_t>> data,
                                                        std::optional<fnd::UrlResponse> response,
                                                        std::optional<fnd::Error> error) {
                       // didComplete runs before onEnded, so a good download is already on disk
                       // when onEnded runs.
                       self->didComplete(std::move(data), std::move(response), std::move(error));
                       if (onEnded)
                           onEnded();
                   })
        ->resume();
}

void SampleAppsConfig::didComplete(std::optional<std::vector<std::uint8_t>> data,
                                   std::optional<fnd::UrlResponse> response,
                                   std::optional<fnd::Error> error) const {
    // A transport error, or no body at all, leaves the stored file as it is.
    if (error) {
        m_logger->error("Error checking for updates for the configuration file: %{PUBLIC}@",
                        error->localizedDescription);
        return;
    }
    if (!data)
        return;
    // An error page or a body that is no catalogue would only hide the last good download behind the
    // shipped catalogue, so neither replaces the stored file.
    if (response && response->isHttp && response->statusCode != 200) {
        m_logger->error("Error checking for updates for the configuration file: %{PUBLIC}@",
                        "The server answered with HTTP status " + std::to_string(response->statusCode) + ".");
        return;
    }
    // Only a body that decodes as a full catalogue, with every entry valid, is written; the
    // decoded value is dropped and the raw bytes are stored.
    if (auto root = SampleAppsRoot::decode(*data); !root) {
        m_logger->error("Error checking for updates for the configuration file: %{PUBLIC}@",
                        root.errorDescription());
        return;
    }
    const auto path = configFileUrl();
    // Without an application support directory there is nowhere to store the body, and the check
    // ends quietly.
    if (!path)
        return;

    const auto fileManager = fnd::FileManager::defaultManager();
    fnd::Error failure;
    // The folder is made before the file is written; if either step fails, the failure is logged
    // and the old copy stays.
    if (!fileManager->createDirectory(folderOf(*path), true, &failure) ||
        !fileManager->writeFile(*path, *data, true, &failure)) {
        m_logger->error("Error writing the downloaded configuration file to %{PRIVATE}@: %{PUBLIC}@",
                        fnd::Url::fileURLWithPath(*path).absoluteString(), failure.localizedDescription);
        return;
    }
    m_logger->default_("Downloaded new configuration file");
}

std::optional<fnd::Url> SampleAppsConfig::updateUrl() const {
    // The address comes from the package's SampleAppsUpdateURL entry; a missing or non-string
    // entry gives no URL.
    const auto value = fnd::Bundle::main()->object("SampleAppsUpdateURL");
    if (!value || !value->is_string())
        return std::nullopt;
    const auto& text = value->get_ref<const std::string&>();
    // An empty text is no address, as the platform's URL parsing has it.
    if (text.empty())
        return std::nullopt;
    return fnd::Url::fromString(text);
}

std::optional<std::string> SampleAppsConfig::configFileUrl() const {
    const auto directories = fnd::FileManager::defaultManager()->urls(
        fnd::SearchPathDirectory::applicationSupport, fnd::SearchPathDomainMask::userDomain);
    // An empty list from the file manager means there is no application support directory, and so
    // no stored copy.
    if (directories.empty())
        return std::nullopt;
    // Directory addresses end in "/", so the relative path lands inside.
    return directories.front() + downloadedConfigPath;
}
