/*
 * Implements serial dispatch queues on top of run loops. The main queue wraps the main run loop.
 * Each created queue spawns a loop of its own and is recorded as a weak pointer in a process-wide
 * list. current() searches that list under its mutex for the queue whose loop runs on the calling
 * thread. Async and delayed posts go straight to the queue's loop, and sync blocks on a promise
 * unless the caller is already on the queue.
 */
#include "platform/foundation/DispatchQueue.h"

#include <future>
#include <mutex>
#include <vector>

namespace fnd {

namespace {
// Never destroyed: queue threads may still end while the process exits.
std::mutex& queuesMutex()
{
    static auto* m = new std::mutex;
    return *m;
}
// Loop to queue, so that current() can answer from a worker thread.
std::vector<std::weak_ptr<DispatchQueue>>& queues()
{
    static auto* list = new std::vector<std::weak_ptr<DispatchQueue>>;
    return *list;
}
} // namespace

DispatchQueue::DispatchQueue(std::string label, std::shared_ptr<RunLoop> loop)
    : m_label(std::move(label)), m_loop(std::move(loop))
{
}

DispatchQueue::~DispatchQueue()
{
    // Only a loop this queue spawned is stopped; the main run loop is left running.
    if (m_loop != RunLoop::main())
        m_loop->stop();
}

std::shared_ptr<DispatchQueue> DispatchQueue::main()
{
    static auto* queue = new std::shared_ptr<DispatchQueue>(new DispatchQueue("main", RunLoop::main()));
    return *queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::global()
{
    static auto* queue = new std::shared_ptr<DispatchQueue>(create("global"));
    return *queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::create(std::string label)
{
    auto queue = std::shared_ptr<DispatchQueue>(new DispatchQueue(label, RunLoop::spawn(label)));
    std::lock_guard lock(queuesMutex());
    auto& list = queues();
    // Expired entries are pruned on every create, so the list holds only queues that were alive at
    // the last creation plus the new one.
    std::erase_if(list, [](const auto& w) { return w.expired(); });
    list.push_back(queue);
    return queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::current()
{
    // The main queue is never put in the list, so the main thread is recognised directly.
    if (RunLoop::isMainThread())
        return main();
    std::lock_guard lock(queuesMutex());
    for (auto& weak : queues()) {
        if (auto q = weak.lock(); q && q->isCurrent())
            return q;
    }
    return nullptr;
}

void DispatchQueue::async(std::function<void()> work) { m_loop->post(std::move(work)); }

void DispatchQueue::async(const std::shared_ptr<DispatchWorkItem>& item)
{
    m_loop->post([item] { item->perform(); });
}

void DispatchQueue::asyncAfter(Duration delay, std::function<void()> work)
{
    m_loop->postAfter(delay, std::move(work));
}

void DispatchQueue::asyncAfter(Duration delay, const std::shared_ptr<DispatchWorkItem>& item)
{
    m_loop->postAfter(delay, [item] { item->perform(); });
}

void DispatchQueue::sync(const std::function<void()>& work)
{
    // Posting and then waiting from the queue's own thread would wait forever, because the loop
    // cannot run the item while this call blocks it.
    if (isCurrent()) {
        work();
        return;
    }
    std::promise<void> done;
    // Capturing by reference holds because this frame waits on the future until the work has run.
    m_loop->post([&] {
        work();
        done.set_value();
    });
    done.get_future().wait();
}

} // namespace fnd
