/*
 * Keeps each camera's picture in view, its input error and the sessions attached to it, each
 * behind the camera's own mutex, plus one process-wide default video camera behind a separate
 * mutex. present stores the picture, then hands it to every live attached session outside the
 * lock. A session must call attach before it receives pictures. holdUpPicture reads a file and
 * presents it through the default camera.
 */
#include "platform/capture/CaptureDevice.h"

#include "platform/capture/CaptureSession.h"

namespace av {

namespace {

std::mutex& defaultMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<CaptureDevice>& defaultVideoDevice() {
    // Made on the first call with create's default id and name, and heap-allocated and never
    // deleted, so the stored shared_ptr is never destroyed at program exit.
    static auto* device = new std::shared_ptr<CaptureDevice>(CaptureDevice::create());
    return *device;
}

} // namespace

std::shared_ptr<CaptureDevice> CaptureDevice::create(std::string uniqueId, std::string localizedName) {
    return std::shared_ptr<CaptureDevice>(new CaptureDevice(std::move(uniqueId), std::move(localizedName)));
}

std::shared_ptr<CaptureDevice> CaptureDevice::defaultDevice(MediaType mediaType) {
    // Only video has a default; asking for audio always gives null.
    if (mediaType != MediaType::video)
        return nullptr;
    // The lock orders this against setDefaultVideoDevice on other threads; the caller gets its own
    // shared_ptr, so the camera stays alive even if the default is replaced afterwards.
    std::lock_guard lock(defaultMutex());
    return defaultVideoDevice();
}

void CaptureDevice::setDefaultVideoDevice(std::shared_ptr<CaptureDevice> device) {
    std::lock_guard lock(defaultMutex());
    defaultVideoDevice() = std::move(device);
}

bool CaptureDevice::holdUpPicture(const std::string& path, fnd::Error* error) {
    // After setDefaultVideoDevice(nullptr) this is null and the call fails with code 0.
    auto device = defaultDevice(MediaType::video);
    if (!device) {
        if (error)
            *error = {fnd::ErrorDomain::cocoa, 0, "The device has no camera."};
        return false;
    }
    return device->presentFile(path, error);
}

void CaptureDevice::present(Picture picture) {
    // Live sessions are copied out under the lock and told afterwards, so a session's capture,
    // which takes the session's mutex, never runs while this camera's mutex is held.
    std::vector<std::shared_ptr<CaptureSession>> sessions;
    {
        std::lock_guard lock(m_mutex);
        // Stored even when no session is attached, so a session that starts later can take it as
        // its first frame.
        m_picture = picture;
        std::erase_if(m_sessions, [](const auto& s) { return s.expired(); });
        for (const auto& s : m_sessions)
            if (auto session = s.lock())
                sessions.push_back(std::move(session));
    }
    for (const auto& session : sessions)
        session->capture(shared_from_this(), picture);
}

bool CaptureDevice::presentFile(const std::string& path, fnd::Error* error) {
    // On failure fromFile has filled in the error, and the picture in view is unchanged.
    auto picture = Picture::fromFile(path, error);
    if (!picture)
        return false;
    present(std::move(*picture));
    return true;
}

void CaptureDevice::takeAwayPicture() {
    std::lock_guard lock(m_mutex);
    m_picture.reset();
}

std::optional<Picture> CaptureDevice::pictureInView() const {
    std::lock_guard lock(m_mutex);
    return m_picture;
}

void CaptureDevice::setInputError(std::optional<fnd::Error> error) {
    std::lock_guard lock(m_mutex);
    m_inputError = std::move(error);
}

std::optional<fnd::Error> CaptureDevice::inputError() const {
    std::lock_guard lock(m_mutex);
    return m_inputError;
}

void CaptureDevice::attach(const std::shared_ptr<CaptureSession>& session) {
    std::lock_guard lock(m_mutex);
    // Dead sessions are pruned on each attach as well as on each present, so the list does not
    // grow with sessions that are gone.
    std::erase_if(m_sessions, [](const auto& s) { return s.expired(); });
    m_sessions.push_back(session);
}

} // namespace av
