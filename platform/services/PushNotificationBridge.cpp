/*
 * Returns the one bridge instance, built thread-safely on first call.
 */
#include "platform/services/PushNotificationBridge.h"

namespace services {

PushNotificationBridge& PushNotificationBridge::shared() {
    static PushNotificationBridge instance;
    return instance;
}

} // namespace services
