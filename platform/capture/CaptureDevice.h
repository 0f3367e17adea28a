#pragma once

#include "platform/capture/Picture.h"
#include "platform/foundation/Error.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace av {

class CaptureSession;

enum class MediaType { video, audio };

// A camera of the device. It sees the picture held up to it: each picture held up (and the one in view
// when a session starts running) becomes a frame of every running session that takes input from it.
// The device has one back camera unless told otherwise. Any thread.
class CaptureDevice : public std::enable_shared_from_this<CaptureDevice> {
public:
    static std::shared_ptr<CaptureDevice> create(std::string uniqueId = "camera.back",
                                                 std::string localizedName = "Back Camera");

    // The camera used when nothing asks for a particular one, or null when the device has none.
    static std::shared_ptr<CaptureDevice> defaultDevice(MediaType mediaType);
    // Gives the device this camera as its default, or none (null).
    static void setDefaultVideoDevice(std::shared_ptr<CaptureDevice> device);

    // For the device console and tests: holds the picture up to the default camera; false (with the
    // reason) when the file cannot be read as a picture or the device has no camera.
    static bool holdUpPicture(const std::string& path, fnd::Error* error = nullptr);

    const std::string& uniqueId() const { return m_uniqueId; }
    const std::string& localizedName() const { return m_localizedName; }
    bool hasMediaType(MediaType type) const { return type == MediaType::video; }

    // Holds the picture up; it stays in view until another one or takeAwayPicture().
    void present(Picture picture);
    bool presentFile(const std::string& path, fnd::Error* error = nullptr);
    void takeAwayPicture();
    std::optional<Picture> pictureInView() const;

    // While set, a device input cannot be made from this camera (it is busy, or access was refused).
    void setInputError(std::optional<fnd::Error> error);
    std::optional<fnd::Error> inputError() const;

private:
    friend class CaptureSession;
    CaptureDevice(std::string uniqueId, std::string localizedName)
        : m_uniqueId(std::move(uniqueId)), m_localizedName(std::move(localizedName)) {}
    // A session that takes input from this camera, told of each picture from now on.
    void attach(const std::shared_ptr<CaptureSession>& session);

    const std::string m_uniqueId;
    const std::string m_localizedName;
    mutable std::mutex m_mutex;
    std::optional<Picture> m_picture;
    std::optional<fnd::Error> m_inputError;
    std::vector<std::weak_ptr<CaptureSession>> m_sessions;
};

} // namespace av
