#pragma once

#include "platform/capture/CaptureSession.h"
#include "platform/ui/Layer.h"

#include <memory>

namespace av {

enum class LayerVideoGravity { resize, resizeAspect, resizeAspectFill };

// A layer that shows what a session's camera sees. Headless: it keeps the session and how the picture
// fits the layer's frame. Main thread.
class CaptureVideoPreviewLayer : public ui::Layer {
public:
    static std::shared_ptr<CaptureVideoPreviewLayer>
    create(std::shared_ptr<CaptureSession> session = nullptr);

    const std::shared_ptr<CaptureSession>& session() const { return m_session; }
    void setSession(std::shared_ptr<CaptureSession> session) { m_session = std::move(session); }
    LayerVideoGravity videoGravity() const { return m_videoGravity; }
    void setVideoGravity(LayerVideoGravity gravity) { m_videoGravity = gravity; }

    // The picture shown now: the one in front of the session's camera while the session runs.
    std::optional<Picture> currentPicture() const;

protected:
    CaptureVideoPreviewLayer() = default;

private:
    std::shared_ptr<CaptureSession> m_session;
    LayerVideoGravity m_videoGravity = LayerVideoGravity::resizeAspect;
};

} // namespace av
