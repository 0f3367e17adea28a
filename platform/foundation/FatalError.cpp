/*
 * Stores one process-wide hook. fatalError prints and flushes the message, passes it to the hook
 * when one is set, then aborts.
 */
#include "platform/foundation/FatalError.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fnd {

namespace {
std::function<void(std::string_view)>& hook()
{
    static std::function<void(std::string_view)> h;
    return h;
}
} // namespace

void setFatalErrorHook(std::function<void(std::string_view)> h) { hook() = std::move(h); }

void fatalError(std::string_view message)
{
    // The precision bound is needed because a string_view need not end in a nul.
    std::fprintf(stderr, "Fatal error: %.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    if (hook())
        hook()(message);
    std::abort();
}

} // namespace fnd
