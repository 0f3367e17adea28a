/*
 * A layer that keeps a session and asks that session and its camera for the picture each time it
 * is queried, so no picture is stored here.
 */
#include "platform/capture/CaptureVideoPreviewLayer.h"

namespace av {

std::shared_ptr<CaptureVideoPreviewLayer>
CaptureVideoPreviewLayer::create(std::shared_ptr<CaptureSession> session) {
    auto layer = std::shared_ptr<CaptureVideoPreviewLayer>(new CaptureVideoPreviewLayer());
    layer->m_session = std::move(session);
    return layer;
}

std::optional<Picture> CaptureVideoPreviewLayer::currentPicture() const {
    if (!m_session || !m_session->isRunning())
        return std::nullopt;
    // A session has at most one input, so this returns the first input's picture, or nothing when
    // there is no input.
    for (const auto& input : m_session->inputs())
        return input->device()->pictureInView();
    return std::nullopt;
}

} // namespace av
