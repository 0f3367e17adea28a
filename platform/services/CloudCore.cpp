/*
 * Provides the single process-wide CloudCore, constructed on the first shared() call.
 */
#include "platform/services/CloudCore.h"

namespace services {

CloudCore& CloudCore::shared() {
    static CloudCore instance;
    return instance;
}

} // namespace services
