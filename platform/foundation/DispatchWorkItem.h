/*
 * Wraps a block with an atomic cancelled flag. Queues post a lambda that calls perform, which
 * checks the flag only when it runs, so cancel stops any post that has not started yet.
 */
#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace fnd {

// A block of work that can be cancelled until it starts.
class DispatchWorkItem {
public:
    static std::shared_ptr<DispatchWorkItem> create(std::function<void()> block)
    {
        return std::shared_ptr<DispatchWorkItem>(new DispatchWorkItem(std::move(block)));
    }

    void perform()
    {
        if (!m_cancelled.load())
            m_block();
    }
    void cancel() { m_cancelled.store(true); }
    bool isCancelled() const { return m_cancelled.load(); }

private:
    explicit DispatchWorkItem(std::function<void()> block) : m_block(std::move(block)) {}
    std::function<void()> m_block;
    std::atomic<bool> m_cancelled{false};
};

} // namespace fnd
