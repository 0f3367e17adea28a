#pragma once

#include "platform/capture/CaptureDevice.h"
#include "platform/foundation/Error.h"

#include <memory>

namespace av {

class CaptureSession;

// A camera as a session's source of frames. Belongs to at most one session.
class CaptureDeviceInput {
public:
    // Null (with the reason when asked) when there is no device or the camera cannot be opened.
    static std::shared_ptr<CaptureDeviceInput> create(const std::shared_ptr<CaptureDevice>& device,
                                                      fnd::Error* error = nullptr);

    const std::shared_ptr<CaptureDevice>& device() const { return m_device; }

private:
    friend class CaptureSession;
    explicit CaptureDeviceInput(std::shared_ptr<CaptureDevice> device) : m_device(std::move(device)) {}

    const std::shared_ptr<CaptureDevice> m_device;
    // Set once, by the session that takes the input (main thread, while it is configured).
    std::weak_ptr<CaptureSession> m_session;
    bool m_added = false;
};

} // namespace av
