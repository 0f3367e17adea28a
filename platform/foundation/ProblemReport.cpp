/*
 * Routes problem reports through one process-wide hook, or to standard error while none is set.
 * The hook lives behind a mutex in state that is never freed.
 */
#include "platform/foundation/ProblemReport.h"

#include <cstdio>
#include <mutex>

namespace fnd {

namespace {
struct HookState {
    std::mutex mutex;
    std::function<void(std::string_view, std::string_view)> hook;
};
// Never destroyed: a queue may report while the process exits.
HookState& state() {
    static auto* s = new HookState;
    return *s;
}
} // namespace

void setProblemHook(std::function<void(std::string_view, std::string_view)> hook) {
    std::lock_guard lock(state().mutex);
    state().hook = std::move(hook);
}

void reportProblem(std::string_view category, std::string_view message) {
    std::function<void(std::string_view, std::string_view)> hook;
    {
        std::lock_guard lock(state().mutex);
        // The hook is copied and then called outside the lock, so a hook that itself reports or
        // replaces the hook does not deadlock.
        hook = state().hook;
    }
    if (hook) {
        hook(category, message);
        return;
    }
    std::fprintf(stderr, "%.*s: %.*s\n", int(category.size()), category.data(), int(message.size()),
                 message.data());
}

} // namespace fnd
