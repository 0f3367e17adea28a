#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace fnd {

// A persistent key-value store of settings in one XML property list. Values are nlohmann::json in
// the representation of PropertyList.h: text, flag, integer, real, date (PropertyList::makeDate),
// data (binary), list and dictionary. Every write goes to the file at once (written atomically: a
// temporary file renamed over the old one), so it is visible to the next read here and in any later
// process. A read notices when another process has replaced the file. A file that is missing,
// corrupt or not a dictionary reads as an empty store.
// Safe from any thread.
class UserDefaults {
public:
    // The application's store: Library/Preferences/<bundle identifier>.plist in the container (the
    // program's name when the main bundle has no identifier).
    static std::shared_ptr<UserDefaults> standard();
    // A store kept in the property list at path. Opening it removes the temporary files that writes
    // ended by a kill left beside it.
    static std::shared_ptr<UserDefaults> open(const std::string& path);
    // Forgets the standard store, so the next standard() opens it from disk again (for the container
    // and bundle of the moment).
    static void resetStandardForTesting();

    // null removes the key. False when the value cannot be stored (a null inside a list or
    // dictionary; nothing changes) or the file cannot be written: the value is then still what the
    // next read gives, for as long as the file is not replaced from outside, and the failure is
    // reported once (reportProblem) until a write succeeds again.
    bool set(const std::string& key, const nlohmann::json& value);
    void removeObject(const std::string& key);
    // Why the latest change could not be written to the file; nothing once a write has succeeded.
    std::optional<std::string> unsavedReason() const;

    std::optional<nlohmann::json> object(const std::string& key) const;
    // A text as it is; a number as its text form (a flag as "1" or "0"); anything else reads as absent.
    std::optional<std::string> string(const std::string& key) const;
    // A number is true when not zero; a text is true when it starts with Y, y, T or t ("YES", "true")
    // or with a number that is not zero; anything else, or absent, is false.
    bool boolean(const std::string& key) const;
    // A number (a real truncated), a flag as 0 or 1, a text that begins with a number; else 0.
    int64_t integer(const std::string& key) const;
    // As integer(), with reals kept.
    double doubleValue(const std::string& key) const;
    std::optional<std::vector<uint8_t>> data(const std::string& key) const;
    std::optional<nlohmann::json> array(const std::string& key) const;
    std::optional<nlohmann::json> dictionary(const std::string& key) const;
    // Every stored value, as one dictionary.
    nlohmann::json dictionaryRepresentation() const;

    const std::string& path() const { return m_path; }

private:
    explicit UserDefaults(std::string path);
    void refreshLocked() const;
    // Keeps values as the store's content when they have a property-list form (else refused) and
    // writes them; false when refused or not written.
    bool persistLocked(nlohmann::json values, bool& refused);
    bool writeLocked(const std::string& xml, std::string& reason);

    std::string m_path;
    mutable std::mutex m_mutex;
    mutable nlohmann::json m_values = nlohmann::json::object();
    // Identity of the file last read or written, to notice a replacement by another process.
    mutable std::string m_fileStamp;
    mutable bool m_loaded = false;
    std::optional<std::string> m_unsavedReason;
};

} // namespace fnd
