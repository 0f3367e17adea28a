/*
 * Flips the element inspector flag and tells observers the new value through the default
 * notification center.
 */
#include "platform/script/DevSettings.h"

#include "platform/foundation/NotificationCenter.h"

namespace js {

void DevSettings::toggleElementInspector() {
    bool shown = !m_inspectorShown.load();
    m_inspectorShown = shown;
    fnd::NotificationCenter::defaultCenter().post(elementInspectorDidChangeNotification, this,
                                                  nlohmann::json{{"shown", shown}});
}

} // namespace js
