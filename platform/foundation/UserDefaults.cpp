/*
 * Keeps the settings in memory as a JSON object that mirrors one property-list file, guarded by
 * m_mutex; the methods named Locked expect that lock to be held. Every read first calls
 * refreshLocked, which compares a stat-based stamp of the file with the one last seen and rereads
 * the file only when it differs. Every change edits a copy of the values and hands it to
 * persistLocked, which converts it to XML, adopts it and has writeLocked replace the file through
 * a locked temporary. The typed getters all go through object() and convert loosely between text,
 * flags and numbers. The standard store is made once, under its own mutex.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/PosixIo.h"

#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ProblemReport.h"
#include "platform/foundation/PropertyList.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace fnd {

namespace {

struct StandardState {
    std::mutex mutex;
    std::shared_ptr<UserDefaults> defaults;
};

// Never destroyed: threads may still read settings while the process exits.
StandardState& standardState() {
    // Allocated with new and never deleted, so no destructor runs during static teardown while
    // other threads still use it.
    static auto* state = new StandardState;
    return *state;
}

// The executable's file name, read through the /proc/self/exe link; a fixed name is used when the
// link cannot be read.
std::string programName() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("orvitane") : exe.filename().string();
}

// Device, inode, size and modification time to the nanosecond. A rename over the file gives it a
// new inode, so a replacement is noticed even with the same size and second. Empty when stat
// fails, as when there is no file yet.
std::string fileStamp(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {};
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" +
           std::to_string(info.st_size) + ":" + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec);
}

// The platform reads the leading number of a text: white space, a sign, digits; "12abc" is 12.
std::string_view leadingNumber(std::string_view text, bool allowFraction) {
    // Example with allowFraction: "  -12.5e3x" gives "-12.5e3"; without it, "-12.5" gives "-12".
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const size_t digitsStart = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    if (allowFraction && i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
    }
    // No digits at all, or a lone "." after the optional sign, is no number: "-" and "." give an
    // empty view, while ".5" and "5." are kept.
    if (i == digitsStart || (i == digitsStart + 1 && text[digitsStart] == '.'))
        return {};
    // The exponent is taken only when digits follow it: "1e" and "1e+" stay "1".
    if (allowFraction && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
                ++j;
            i = j;
        }
    }
    return text.substr(start, i - start);
}

// The sign is taken off and the digits are parsed as an unsigned magnitude, so that the negative
// limit can be one larger than the positive one: "-9223372036854775808" gives the minimum exactly.
int64_t textToInteger(const std::string& text) {
    std::string_view number = leadingNumber(text, false);
    if (number.empty())
        return 0;
    bool negative = number[0] == '-';
    if (number[0] == '+' || number[0] == '-')
        number.remove_prefix(1);
    uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), magnitude);
    (void)end;
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    // Overflow saturates: "99999999999999999999" gives the maximum, and with a leading "-" the
    // minimum.
    if (ec == std::errc::result_out_of_range || magnitude > limit)
        return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    // The negation is done in unsigned arithmetic, so a magnitude of 2^63 becomes the minimum
    // without a signed overflow.
    return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

// strtod sees only the extracted prefix: "3.5kg" gives 3.5, and text without digits gives 0.0.
double textToDouble(const std::string& text) {
    const std::string number(leadingNumber(text, true));
    return number.empty() ? 0.0 : std::strtod(number.c_str(), nullptr);
}

bool textToFlag(const std::string& text) {
    // "YES", "true" and the like by their first letter, else a number that is not zero.
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    // strchr also finds the terminating '\0' of "YyTt", so an embedded NUL byte must be excluded
    // explicitly to avoid counting as true.
    if (i < text.size() && std::strchr("YyTt", text[i]) && text[i] != '\0')
        return true;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    while (i < text.size() && text[i] == '0')
        ++i;
    // Leading zeros are skipped and only a nonzero digit decides: "-0007" is true, while "0",
    // "0.5" and "0x1" are false.
    return i < text.size() && text[i] >= '1' && text[i] <= '9';
}

// NaN gives 0. The limit 9.2233720368547758e18 is 2^63, the first double beyond the int64 range,
// so it and the infinities saturate. Anything else truncates toward zero, so -2.9 gives -2.
int64_t realToInteger(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= 9.2233720368547758e18)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9.2233720368547758e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

std::string realToText(double value) {
    char buffer[64];
    // Without a format, to_chars writes the shortest text that reads back to the same double: 0.1
    // gives "0.1". On failure the text is "0".
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Looks inside lists and dictionaries at any depth; iterating a dictionary yields its values.
bool containsNull(const nlohmann::json& value) {
    if (value.is_null())
        return true;
    if (value.is_structured())
        for (const auto& item : value)
            if (containsNull(item))
                return true;
    return false;
}

// What writes of the store at path that were ended by a kill left beside it.
void removeInterruptedWrites(const std::string& path) {
    const std::filesystem::path target(path);
    const std::string folder =
        target.parent_path().empty() ? std::string(".") : target.parent_path().string();
    // An unopenable folder is skipped silently; the count of removed files is reported only when
    // it is not zero.
    const int dirFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    if (const int removed = removeAbandonedTemporaries(dirFd, target.filename().string() + "."))
        reportProblem("UserDefaults", "Removed " + std::to_string(removed) +
                                          " temporary file(s) of interrupted "
                                          "writes of " +
                                          path);
    ::close(dirFd);
}

} // namespace

UserDefaults::UserDefaults(std::string path) : m_path(std::move(path)) {}

std::shared_ptr<UserDefaults> UserDefaults::open(const std::string& path) {
    auto defaults = std::shared_ptr<UserDefaults>(new UserDefaults(path));
    // The leftovers are removed before the first read, and the store is loaded at once, so a
    // damaged file is reported at open time.
    removeInterruptedWrites(path);
    std::lock_guard lock(defaults->m_mutex);
    defaults->refreshLocked();
    return defaults;
}

std::shared_ptr<UserDefaults> UserDefaults::standard() {
    auto& state = standardState();
    std::lock_guard lock(state.mutex);
    if (!state.defaults) {
        std::string name = Bundle::main()->bundleIdentifier().value_or(programName());
        // Slashes are replaced so the identifier cannot name a subfolder, and "." or ".." cannot
        // name the folder itself or its parent.
        for (char& c : name)
            if (c == '/')
                c = '_';
        if (name == "." || name == "..")
            name = "orvitane";
        state.defaults = open(AppContainer::preferencesDirectory() + "/" + name + ".plist");
    }
    return state.defaults;
}

void UserDefaults::resetStandardForTesting() {
    auto& state = standardState();
    std::lock_guard lock(state.mutex);
    state.defaults.reset();
}

void UserDefaults::refreshLocked() const {
    const std::string stamp = fileStamp(m_path);
    // Unchanged since the last look (also when there is still no file): what is in memory stands,
    // with the writes that could not reach the file.
    if (m_loaded && stamp == m_fileStamp)
        return;
    m_loaded = true;
    m_fileStamp = stamp;
    m_values = nlohmann::json::object();
    if (stamp.empty())
        return;
    std::string reason;
    auto values = PropertyList::readFile(m_path, &reason);
    if (values && values->is_object()) {
        m_values = std::move(*values);
        return;
    }
    if (values)
        reason = "it is not a dictionary";
    // The settings are lost either way; the program must still start, so the store reads as empty.
    reportProblem("UserDefaults", "The preferences file " + m_path + " is damaged (" + reason +
                                      "); it reads as an empty store");
}

bool UserDefaults::persistLocked(nlohmann::json values, bool& refused) {
    auto xml = PropertyList::toXml(values);
    // When the values have no property-list form, m_values is left as it was.
    refused = !xml;
    if (!xml)
        return false;
    // Adopted before the write, so a value whose write fails is still what the next read gives.
    m_values = std::move(values);
    std::string reason;
    if (writeLocked(*xml, reason)) {
        m_unsavedReason.reset();
        return true;
    }
    // Said once for a run of failed writes, not at every one; a later write that lands ends the run.
    if (!m_unsavedReason)
        reportProblem("UserDefaults", "The preferences could not be written to " + m_path + " (" + reason +
                                          "); the settings of this run are kept until a write succeeds");
    // Kept current at every failure, even though only the first one of a run is reported.
    m_unsavedReason = reason;
    return false;
}

bool UserDefaults::writeLocked(const std::string& xml, std::string& reason) {
    const auto fail = [&](const char* step, int err) {
        reason = std::string(step) + ": " + std::strerror(err);
        return false;
    };
    const std::filesystem::path target(m_path);
    std::error_code ec;
    // An error here is ignored; it shows up as the failure to open the folder just below.
    std::filesystem::create_directories(target.parent_path(), ec);
    const std::string folder =
        target.parent_path().empty() ? std::string(".") : target.parent_path().string();
    const int dirFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return fail("cannot open its folder", errno);
    const std::string name = target.filename().string();
    // Written beside the store and renamed over it, so that a crash leaves the old file or the new one;
    // the temporary file stays locked until renamed, so a later start can tell one a kill left.
    std::string temporary;
    const int fd = createLockedTemporary(dirFd, name + ".", temporary);
    if (fd < 0) {
        const int err = errno;
        ::close(dirFd);
        return fail("cannot create a temporary file", err);
    }
    ::fchmod(fd, 0600);
    bool ok = true;
    // The order matters: syncing the contents before the rename means a crash leaves either the
    // complete old file or the complete new one, never a partial file in place of the store.
    if (!writeAll(fd, xml.data(), xml.size()))
        ok = fail("cannot write", errno);
    else if (::fsync(fd) != 0)
        ok = fail("cannot flush", errno);
    else if (::renameat(dirFd, temporary.c_str(), dirFd, name.c_str()) != 0)
        ok = fail("cannot replace the file", errno);
    if (!ok)
        ::unlinkat(dirFd, temporary.c_str(), 0);
    ::close(fd);
    ::close(dirFd);
    // The store's own write becomes the known stamp, so the next refreshLocked does not reread it.
    if (ok)
        m_fileStamp = fileStamp(m_path);
    return ok;
}

bool UserDefaults::set(const std::string& key, const nlohmann::json& value) {
    // Removing always reports success, even when the removal itself could not be written.
    if (value.is_null()) {
        removeObject(key);
        return true;
    }
    // Rejected before any lock or disk access, so nothing changes.
    if (containsNull(value))
        return false;
    std::lock_guard lock(m_mutex);
    refreshLocked();
    nlohmann::json values = m_values;
    values[key] = value;
    bool refused = false;
    return persistLocked(std::move(values), refused);
}

void UserDefaults::removeObject(const std::string& key) {
    std::lock_guard lock(m_mutex);
    refreshLocked();
    // An absent key causes no write at all.
    if (!m_values.contains(key))
        return;
    nlohmann::json values = m_values;
    values.erase(key);
    bool refused = false;
    persistLocked(std::move(values), refused);
}

std::optional<std::string> UserDefaults::unsavedReason() const {
    std::lock_guard lock(m_mutex);
    return m_unsavedReason;
}

std::optional<nlohmann::json> UserDefaults::object(const std::string& key) const {
    std::lock_guard lock(m_mutex);
    refreshLocked();
    auto it = m_values.find(key);
    if (it == m_values.end())
        return std::nullopt;
    return *it;
}

std::optional<std::string> UserDefaults::string(const std::string& key) const {
    auto value = object(key);
    if (!value)
        return std::nullopt;
    // Lists, dictionaries and data read as absent.
    if (value->is_string())
        return value->get<std::string>();
    if (value->is_boolean())
        return std::string(value->get<bool>() ? "1" : "0");
    if (value->is_number_integer())
        return std::to_string(value->get<int64_t>());
    if (value->is_number_unsigned())
        return std::to_string(value->get<uint64_t>());
    if (value->is_number_float())
        return realToText(value->get<double>());
    return std::nullopt;
}

bool UserDefaults::boolean(const std::string& key) const {
    auto value = object(key);
    if (!value)
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number_integer() || value->is_number_unsigned())
        return value->get<int64_t>() != 0;
    if (value->is_number_float())
        return value->get<double>() != 0.0;
    if (value->is_string())
        return textToFlag(value->get<std::string>());
    return false;
}

int64_t UserDefaults::integer(const std::string& key) const {
    auto value = object(key);
    if (!value)
        return 0;
    if (value->is_boolean())
        return value->get<bool>() ? 1 : 0;
    // nlohmann::json counts unsigned numbers as integers too, so the unsigned case must come first
    // to clamp values above the int64 maximum.
    if (value->is_number_unsigned()) {
        const auto n = value->get<uint64_t>();
        return n > uint64_t(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                 : static_cast<int64_t>(n);
    }
    if (value->is_number_integer())
        return value->get<int64_t>();
    if (value->is_number_float())
        return realToInteger(value->get<double>());
    // Through textToInteger, "12abc" gives 12 and "abc" gives 0.
    if (value->is_string())
        return textToInteger(value->get<std::string>());
    return 0;
}

double UserDefaults::doubleValue(const std::string& key) const {
    auto value = object(key);
    if (!value)
        return 0;
    if (value->is_boolean())
        return value->get<bool>() ? 1 : 0;
    // is_number covers signed, unsigned and real values alike.
    if (value->is_number())
        return value->get<double>();
    // Through textToDouble, "1e3x" gives 1000.
    if (value->is_string())
        return textToDouble(value->get<std::string>());
    return 0;
}

std::optional<std::vector<uint8_t>> UserDefaults::data(const std::string& key) const {
    auto value = object(key);
    // Only a binary value qualifies; text is not converted to bytes.
    if (!value || !PropertyList::isData(*value))
        return std::nullopt;
    return std::vector<uint8_t>(value->get_binary().begin(), value->get_binary().end());
}

std::optional<nlohmann::json> UserDefaults::array(const std::string& key) const {
    auto value = object(key);
    // The whole list is returned as a copy, and only when the stored value is a list.
    if (!value || !value->is_array())
        return std::nullopt;
    return value;
}

std::optional<nlohmann::json> UserDefaults::dictionary(const std::string& key) const {
    auto value = object(key);
    // The whole dictionary is returned as a copy, and only when the stored value is a dictionary.
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

nlohmann::json UserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(m_mutex);
    refreshLocked();
    // A copy taken after a refresh, so later changes to the store do not affect it.
    return m_values;
}

} // namespace fnd
