#pragma once

#include "platform/ui/Geometry.h"

#include <memory>
#include <string>

namespace av {

// The kinds of things a metadata output can report. Faces are never detected here; the machine
// readable codes are the ones the code reader knows.
enum class MetadataObjectType { qr, ean13, code128, dataMatrix, aztec, pdf417, face };

// Something found in one frame of the camera: its kind and where it is, in coordinates of the frame
// scaled to 0...1 on each axis.
class MetadataObject {
public:
    static std::shared_ptr<MetadataObject> create(MetadataObjectType type, ui::Rect bounds = {}) {
        return std::shared_ptr<MetadataObject>(new MetadataObject(type, bounds));
    }
    virtual ~MetadataObject() = default;

    MetadataObjectType type() const { return m_type; }
    ui::Rect bounds() const { return m_bounds; }

protected:
    MetadataObject(MetadataObjectType type, ui::Rect bounds) : m_type(type), m_bounds(bounds) {}

private:
    MetadataObjectType m_type;
    ui::Rect m_bounds;
};

} // namespace av
