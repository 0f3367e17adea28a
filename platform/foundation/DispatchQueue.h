#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchWorkItem.h"
#include "platform/foundation/RunLoop.h"

#include <functional>
#include <memory>
#include <string>

namespace fnd {

// A serial queue of work. The main queue runs on the main run loop; every other queue owns a worker
// thread with a run loop of its own, so work on one queue runs one item at a time, in order.
class DispatchQueue {
public:
    static std::shared_ptr<DispatchQueue> main();
    // A shared background queue for work that names no queue of its own.
    static std::shared_ptr<DispatchQueue> global();
    static std::shared_ptr<DispatchQueue> create(std::string label);
    // The queue the calling code runs on, or null.
    static std::shared_ptr<DispatchQueue> current();

    ~DispatchQueue();

    void async(std::function<void()> work);
    void async(const std::shared_ptr<DispatchWorkItem>& item);
    void asyncAfter(Duration delay, std::function<void()> work);
    void asyncAfter(Duration delay, const std::shared_ptr<DispatchWorkItem>& item);
    // Runs `work` on the queue and waits for it; runs it in place when already on the queue.
    void sync(const std::function<void()>& work);

    bool isCurrent() const { return m_loop->isCurrent(); }
    const std::string& label() const { return m_label; }
    const std::shared_ptr<RunLoop>& runLoop() const { return m_loop; }

private:
    DispatchQueue(std::string label, std::shared_ptr<RunLoop> loop);
    std::string m_label;
    std::shared_ptr<RunLoop> m_loop;
};

} // namespace fnd
