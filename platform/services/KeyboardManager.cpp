/*
 * A function-local static gives one manager, built on first call; C++ makes that construction
 * thread-safe.
 */
#include "platform/services/KeyboardManager.h"

namespace services {

KeyboardManager& KeyboardManager::shared()
{
    static KeyboardManager manager;
    return manager;
}

} // namespace services
