#pragma once

#include "platform/capture/MetadataObject.h"

#include <optional>
#include <string>

namespace av {

// A code read from a frame. Its text is absent when the code's content is not text.
class MetadataMachineReadableCodeObject : public MetadataObject {
public:
    static std::shared_ptr<MetadataMachineReadableCodeObject>
    create(MetadataObjectType type, std::optional<std::string> stringValue, ui::Rect bounds = {}) {
        return std::shared_ptr<MetadataMachineReadableCodeObject>(
            new MetadataMachineReadableCodeObject(type, std::move(stringValue), bounds));
    }

    const std::optional<std::string>& stringValue() const { return m_stringValue; }

private:
    MetadataMachineReadableCodeObject(MetadataObjectType type, std::optional<std::string> stringValue,
                                      ui::Rect bounds)
        : MetadataObject(type, bounds), m_stringValue(std::move(stringValue)) {}

    std::optional<std::string> m_stringValue;
};

} // namespace av
