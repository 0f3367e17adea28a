#pragma once

#include "platform/capture/CaptureConnection.h"
#include "platform/capture/CaptureDeviceInput.h"
#include "platform/capture/CaptureMetadataOutput.h"
#include "platform/capture/Picture.h"
#include "platform/foundation/DispatchQueue.h"

#include <memory>
#include <mutex>
#include <vector>

namespace av {

// Joins a camera input to its outputs. Configured and started from the main thread; while it runs,
// each frame of its camera is read on the session's own serial queue. One camera input and one
// metadata output at most.
class CaptureSession : public std::enable_shared_from_this<CaptureSession> {
public:
    static std::shared_ptr<CaptureSession> create();

    // Changes between the two take effect together; outside them, each change takes effect at once.
    void beginConfiguration();
    void commitConfiguration();
    bool isConfiguring() const;

    // False for a missing input, one that belongs to a session already, or when this session has a
    // camera input already.
    bool canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const;
    // False (and nothing changes) when canAddInput says no.
    bool addInput(const std::shared_ptr<CaptureDeviceInput>& input);
    std::vector<std::shared_ptr<CaptureDeviceInput>> inputs() const;

    bool canAddOutput(const std::shared_ptr<CaptureMetadataOutput>& output) const;
    bool addOutput(const std::shared_ptr<CaptureMetadataOutput>& output);
    std::vector<std::shared_ptr<CaptureMetadataOutput>> outputs() const;

    // Blocks until the session runs; the picture in front of the camera then becomes its first frame.
    // Starting a running session does nothing.
    void startRunning();
    // From its return on, no delivery to the outputs' delegates begins, not even of frames already read.
    void stopRunning();
    bool isRunning() const;

    bool hasVideoInput() const;

private:
    friend class CaptureDevice;
    CaptureSession() = default;
    // Any thread: a frame from the camera, read on the session queue while the session runs.
    void capture(const std::shared_ptr<CaptureDevice>& device, Picture picture);

    const std::shared_ptr<fnd::DispatchQueue> m_queue = fnd::DispatchQueue::create("av.capture-session");
    mutable std::mutex m_mutex;
    std::shared_ptr<CaptureDeviceInput> m_input;
    std::shared_ptr<CaptureMetadataOutput> m_output;
    std::shared_ptr<CaptureConnection> m_connection;
    int m_configurationDepth = 0;
    bool m_running = false;
};

} // namespace av
