/*
 * Holds at most one input and one output under a mutex, and builds the connection between them
 * once both are present, whichever is added last. Adding an input attaches the session to its
 * camera, so pictures arrive through capture. capture drops each frame unless the session is
 * running and not configuring, then queues it on the session's serial queue for the output.
 * Running is checked again on that queue and once more at delivery.
 */
#include "platform/capture/CaptureSession.h"

namespace av {

std::shared_ptr<CaptureSession> CaptureSession::create() {
    return std::shared_ptr<CaptureSession>(new CaptureSession());
}

void CaptureSession::beginConfiguration() {
    std::lock_guard lock(m_mutex);
    // This is a nesting count: two begins need two commits before frames are taken again.
    ++m_configurationDepth;
}

void CaptureSession::commitConfiguration() {
    std::lock_guard lock(m_mutex);
    // Committing without a begin has nothing to commit.
    if (m_configurationDepth > 0)
        --m_configurationDepth;
}

bool CaptureSession::isConfiguring() const {
    std::lock_guard lock(m_mutex);
    return m_configurationDepth > 0;
}

bool CaptureSession::canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const {
    std::lock_guard lock(m_mutex);
    // The m_added check is what keeps an input from joining a second session; create never makes
    // an input without a device.
    return input && !input->m_added && !m_input && input->device()->hasMediaType(MediaType::video);
}

bool CaptureSession::addInput(const std::shared_ptr<CaptureDeviceInput>& input) {
    // The check and the change are separate lock sections, so the input is checked again for the
    // session's own state below only through canAddInput's result.
    if (!canAddInput(input))
        return false;
    {
        std::lock_guard lock(m_mutex);
        input->m_added = true;
        // Marking the input as added makes every other session's canAddInput refuse it from now
        // on.
        input->m_session = weak_from_this();
        m_input = input;
        if (m_output)
            m_connection = CaptureConnection::create(m_input, m_output);
    }
    // Done after the session mutex is released, so the camera's mutex and the session's mutex are
    // not held together here.
    input->device()->attach(shared_from_this());
    return true;
}

std::vector<std::shared_ptr<CaptureDeviceInput>> CaptureSession::inputs() const {
    std::lock_guard lock(m_mutex);
    if (!m_input)
        return {};
    return {m_input};
}

bool CaptureSession::canAddOutput(const std::shared_ptr<CaptureMetadataOutput>& output) const {
    if (!output)
        return false;
    // The output's mutex is taken before the session's, the same order addOutput uses.
    std::lock_guard outputLock(output->m_mutex);
    std::lock_guard lock(m_mutex);
    return !output->m_added && !m_output;
}

bool CaptureSession::addOutput(const std::shared_ptr<CaptureMetadataOutput>& output) {
    // If both are present, the connection is made here, so which of addInput and addOutput comes
    // second does not matter.
    if (!canAddOutput(output))
        return false;
    {
        std::lock_guard outputLock(output->m_mutex);
        output->m_added = true;
        output->m_session = weak_from_this();
    }
    std::lock_guard lock(m_mutex);
    m_output = output;
    if (m_input)
        m_connection = CaptureConnection::create(m_input, m_output);
    return true;
}

std::vector<std::shared_ptr<CaptureMetadataOutput>> CaptureSession::outputs() const {
    std::lock_guard lock(m_mutex);
    if (!m_output)
        return {};
    return {m_output};
}

bool CaptureSession::hasVideoInput() const {
    std::lock_guard lock(m_mutex);
    return m_input != nullptr;
}

void CaptureSession::startRunning() {
    std::shared_ptr<CaptureDevice> device;
    {
        std::lock_guard lock(m_mutex);
        if (m_running)
            return;
        // Without an input this only sets the flag; frames begin once the camera presents a
        // picture.
        m_running = true;
        if (m_input)
            device = m_input->device();
    }
    if (!device)
        return;
    // If the session is inside beginConfiguration, capture drops this first frame.
    if (auto picture = device->pictureInView())
        capture(device, std::move(*picture));
}

void CaptureSession::stopRunning() {
    std::lock_guard lock(m_mutex);
    m_running = false;
}

bool CaptureSession::isRunning() const {
    std::lock_guard lock(m_mutex);
    return m_running;
}

void CaptureSession::capture(const std::shared_ptr<CaptureDevice>& device, Picture picture) {
    std::shared_ptr<CaptureMetadataOutput> output;
    std::shared_ptr<CaptureConnection> connection;
    {
        std::lock_guard lock(m_mutex);
        // A frame is taken only by a running, fully configured session.
        if (!m_running || m_configurationDepth > 0 || !m_input || m_input->device() != device ||
            !m_connection)
            return;
        // m_connection exists only when both an input and an output are present, so output is
        // non-null past the check.
        output = m_output;
        connection = m_connection;
    }
    // Settings are snapshotted now, on the caller's thread, so the frame is read with the settings
    // in force when it was taken.
    m_queue->async([weak = weak_from_this(), picture = std::move(picture), settings = output->settings(),
                    output, connection] {
        // The session is held weakly, so a queued frame does not keep it alive; a stop before this
        // runs skips the read.
        if (auto self = weak.lock(); self && self->isRunning())
            output->process(picture, settings, connection, weak);
    });
}

} // namespace av
