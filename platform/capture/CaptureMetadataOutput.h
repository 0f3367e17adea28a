#pragma once

#include "platform/capture/MetadataObject.h"
#include "platform/capture/MetadataOutputObjectsDelegate.h"
#include "platform/capture/Picture.h"
#include "platform/foundation/DispatchQueue.h"

#include <memory>
#include <mutex>
#include <vector>

namespace av {

class CaptureConnection;
class CaptureSession;

// Reads codes from a session's frames and reports them to its delegate. Set up on the main thread;
// frames are read on the session's queue; the delegate is called on its own queue.
class CaptureMetadataOutput : public std::enable_shared_from_this<CaptureMetadataOutput> {
public:
    static std::shared_ptr<CaptureMetadataOutput> create();

    // The kinds this output can report: the code kinds, once it is in a session with a camera input;
    // none before.
    std::vector<MetadataObjectType> availableMetadataObjectTypes() const;
    // The kinds to report (none at first, so nothing is reported). False, and nothing changes, when a
    // kind is not available.
    bool setMetadataObjectTypes(std::vector<MetadataObjectType> types);
    std::vector<MetadataObjectType> metadataObjectTypes() const;

    // The delegate is held weakly; without a queue nothing is reported.
    void setMetadataObjectsDelegate(std::weak_ptr<MetadataOutputObjectsDelegate> delegate,
                                    std::shared_ptr<fnd::DispatchQueue> queue);
    std::shared_ptr<MetadataOutputObjectsDelegate> metadataObjectsDelegate() const;
    std::shared_ptr<fnd::DispatchQueue> metadataObjectsCallbackQueue() const;

    // The codes of the given kinds that a frame shows, bounds as fractions of the frame. Any thread.
    static std::vector<std::shared_ptr<MetadataObject>> readCodes(const Picture& picture,
                                                                  const std::vector<MetadataObjectType>& types);

private:
    friend class CaptureSession;
    CaptureMetadataOutput() = default;
    // What a frame is read with: the settings when the camera took it.
    struct Settings {
        std::vector<MetadataObjectType> types;
        std::weak_ptr<MetadataOutputObjectsDelegate> delegate;
        std::shared_ptr<fnd::DispatchQueue> queue;
    };
    Settings settings() const;
    // Session queue: reads the frame and sends what it found to the delegate's queue, to be delivered
    // only while the session still runs.
    void process(const Picture& picture, const Settings& settings,
                 const std::shared_ptr<CaptureConnection>& connection,
                 const std::weak_ptr<CaptureSession>& session);

    mutable std::mutex m_mutex;
    std::vector<MetadataObjectType> m_types;
    std::weak_ptr<MetadataOutputObjectsDelegate> m_delegate;
    std::shared_ptr<fnd::DispatchQueue> m_queue;
    // Set by the session that takes the output.
    std::weak_ptr<CaptureSession> m_session;
    bool m_added = false;
};

} // namespace av
