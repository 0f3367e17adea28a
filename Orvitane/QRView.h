#pragma once

#include "BrovakNative/Logger.h"
#include "Orvitane/QRViewDelegate.h"
#include "platform/capture/CaptureSession.h"
#include "platform/capture/CaptureVideoPreviewLayer.h"
#include "platform/capture/MetadataOutputObjectsDelegate.h"
#include "platform/ui/Coder.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

// The live camera view of the open-an-app screen: the default camera's picture fills it, and the
// text of every QR code read anywhere in that picture goes to the delegate. Owns its capture session.
// Main thread; the capture output reports on the main queue.
class QRView : public ui::View, public av::MetadataOutputObjectsDelegate {
public:
    static std::shared_ptr<QRView> create(ui::Rect frame = {});
    // Made from a storyboard.
    static std::shared_ptr<QRView> create(const ui::Coder& coder);
    // Lets storyboards make the class "QRView" by name.
    static void registerClass();

    // The view's layer is the camera preview.
    std::shared_ptr<av::CaptureVideoPreviewLayer> layer() const;

    virtual std::shared_ptr<QRViewDelegate> delegate() const { return m_delegate.lock(); }
    virtual void setDelegate(std::weak_ptr<QRViewDelegate> delegate) { m_delegate = std::move(delegate); }

    // Builds the session when there is none and fits the preview to the current bounds. A subclass's
    // factory calls it once the view is made, as create() does.
    void setup();
    void createAvSession();
    void startScanning();
    void stopScanning();

    void metadataOutput(const std::shared_ptr<av::CaptureMetadataOutput>& output,
                        const std::vector<std::shared_ptr<av::MetadataObject>>& metadataObjects,
                        const std::shared_ptr<av::CaptureConnection>& connection) override;

protected:
    explicit QRView(ui::Rect frame);

    virtual std::shared_ptr<av::CaptureSession> session() const { return m_session; }
    virtual void setSession(std::shared_ptr<av::CaptureSession> session) { m_session = std::move(session); }

private:
    void scanningFailed();
    void result(const std::string& code);
    // Calls qrScanningFailed(); while the view is being made no owner can have set the delegate yet,
    // so then the call waits for the next turn of the main loop and goes to the delegate of that time.
    void reportFailure();

    std::weak_ptr<QRViewDelegate> m_delegate;
    const std::shared_ptr<Logger> m_logger = Logger::create("QRView");
    std::shared_ptr<av::CaptureSession> m_session;
    // Until the end of the first setup(), the one the view is made with.
    bool m_beingMade = true;
};
