/*
 * Keeps a list of observers, each matching by name and sender, and calls matching handlers on the
 * posting thread. post copies the targets under the mutex and calls them without it, so a handler
 * may add or remove observers or post again without deadlock. Before each call it rechecks that
 * the observer is still registered.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

namespace fnd {

NotificationCenter& NotificationCenter::defaultCenter()
{
    // A function-local static, built once on first use, even from several threads.
    static NotificationCenter center;
    return center;
}

NotificationCenter::ObserverId NotificationCenter::addObserver(std::string name, const void* object, Handler handler)
{
    std::lock_guard lock(m_mutex);
    // Ids count up from m_nextId and are never handed out twice.
    auto id = m_nextId++;
    // The handler is shared so a post in progress still holds it after removeObserver erases the
    // entry.
    m_entries.push_back({id, std::move(name), object, std::make_shared<Handler>(std::move(handler))});
    return id;
}

void NotificationCenter::removeObserver(ObserverId id)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_entries, [id](const Entry& e) { return e.id == id; });
}

void NotificationCenter::post(const Notification& notification)
{
    std::vector<std::pair<ObserverId, std::shared_ptr<Handler>>> targets;
    {
        std::lock_guard lock(m_mutex);
        for (auto& e : m_entries) {
            // An empty name observes every name and a null object every sender; observers added
            // during this post are not called by it.
            if ((e.name.empty() || e.name == notification.name) && (!e.object || e.object == notification.object))
                targets.emplace_back(e.id, e.handler);
        }
    }
    for (auto& [id, handler] : targets) {
        bool stillObserving;
        {
            std::lock_guard lock(m_mutex);
            // An observer removed by an earlier handler in this same post is skipped.
            stillObserving = std::any_of(m_entries.begin(), m_entries.end(), [id](const Entry& e) { return e.id == id; });
        }
        if (stillObserving)
            (*handler)(notification);
    }
}

void NotificationCenter::post(std::string name, const void* object, nlohmann::json userInfo)
{
    post(Notification{std::move(name), object, std::move(userInfo)});
}

} // namespace fnd
