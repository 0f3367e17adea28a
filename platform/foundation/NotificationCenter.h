#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace fnd {

struct Notification {
    std::string name;
    const void* object = nullptr; // the sender, compared by identity
    nlohmann::json userInfo;
};

// Observers by notification name and sender. Observers run on the posting thread, in the order they
// were added.
class NotificationCenter {
public:
    using ObserverId = std::uint64_t;
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // `object` null observes every sender; an empty name observes every notification.
    ObserverId addObserver(std::string name, const void* object, Handler handler);
    void removeObserver(ObserverId id);
    void post(const Notification& notification);
    void post(std::string name, const void* object = nullptr, nlohmann::json userInfo = {});

private:
    struct Entry {
        ObserverId id;
        std::string name;
        const void* object;
        std::shared_ptr<Handler> handler;
    };
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
    ObserverId m_nextId = 1;
};

} // namespace fnd
