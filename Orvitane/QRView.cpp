/*
 * Shows a camera preview that reads QR codes. create makes the view on a capture preview layer,
 * then setup builds the capture session and masks the layer. The metadata output calls back on the
 * main queue with codes, and the first readable one goes to the delegate. A missing camera or
 * input reaches the delegate's qrScanningFailed. While the view is still being made, that report
 * is deferred to the main queue.
 */
#include "Orvitane/QRView.h"

#include "platform/capture/CaptureDevice.h"
#include "platform/capture/CaptureDeviceInput.h"
#include "platform/capture/CaptureMetadataOutput.h"
#include "platform/capture/MetadataMachineReadableCodeObject.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ShapeLayer.h"

std::shared_ptr<QRView> QRView::create(ui::Rect frame) {
    auto view = std::shared_ptr<QRView>(new QRView(frame));
    // After construction, so that the view can be its output's delegate.
    view->setup();
    return view;
}

std::shared_ptr<QRView> QRView::create(const ui::Coder& coder) {
    return create(coder.frame());
}

// Views made from a storyboard under the name "QRView" go through create(coder), so setup runs for
// them as well.
void QRView::registerClass() {
    ui::ClassRegistry::shared().registerClass<QRView>(
        "QRView", "View", ui::ClassRegistry::CoderFactory([](const ui::Coder& coder) {
            return std::static_pointer_cast<ui::Object>(QRView::create(coder));
        }));
}

// The view's layer is a capture preview layer, which layer() relies on when it downcasts with
// static_pointer_cast.
QRView::QRView(ui::Rect frame) : ui::View(frame, av::CaptureVideoPreviewLayer::create()) {}

std::shared_ptr<av::CaptureVideoPreviewLayer> QRView::layer() const {
    return std::static_pointer_cast<av::CaptureVideoPreviewLayer>(ui::View::layer());
}

void QRView::setup() {
    if (!session())
        createAvSession();

    // Wide enough that the preview is never clipped by its own mask, whatever the rotation.
    const ui::Rect b = bounds();
    auto mask = ui::ShapeLayer::create();
    // Example: bounds 100 × 200 give a mask rectangle at (−100, −200) of size 300 × 600.
    mask->setPath(
        ui::BezierPath::rect({{-b.size.width, -b.size.height}, {3 * b.size.width, 3 * b.size.height}}));
    layer()->setMask(mask);
    layer()->setVideoGravity(av::LayerVideoGravity::resizeAspectFill);
    // A failure reported while this is still true is posted to the main queue, so it reaches
    // whichever delegate is set by the time it runs.
    m_beingMade = false;
}

void QRView::createAvSession() {
    auto session = av::CaptureSession::create();
    setSession(session);

    auto device = av::CaptureDevice::defaultDevice(av::MediaType::video);
    // With no camera the session is dropped as well, leaving session() null, so startScanning does
    // nothing.
    if (!device) {
        scanningFailed();
        return;
    }
    // An error making the input counts as no input.
    auto input = av::CaptureDeviceInput::create(device);
    // When the input cannot be made or added, the failure is reported but the session stays, with
    // no input.
    if (!input || !session->canAddInput(input)) {
        reportFailure();
        return;
    }
    session->addInput(input);

    auto output = av::CaptureMetadataOutput::create();
    // If the output cannot be added, nothing is reported and the preview layer gets no session.
    if (session->canAddOutput(output)) {
        session->addOutput(output);
        // Only QR codes are delivered; other machine-readable codes never reach metadataOutput.
        output->setMetadataObjectTypes({av::MetadataObjectType::qr});
        output->setMetadataObjectsDelegate(std::static_pointer_cast<QRView>(shared_from_this()),
                                           fnd::DispatchQueue::main());
        session->commitConfiguration();
        layer()->setSession(session);
    }
}

void QRView::startScanning() {
    auto s = session();
    // The isRunning check keeps repeated calls from restarting a running session.
    if (s && !s->isRunning())
        s->startRunning();
}

void QRView::stopScanning() {
    if (auto s = session())
        s->stopRunning();
    // The delegate hears of the stop even when there is no session.
    if (auto d = delegate(); d && d->respondsTo(QRViewDelegate::Method::qrScanningStopped))
        d->qrScanningStopped();
}

void QRView::metadataOutput(const std::shared_ptr<av::CaptureMetadataOutput>&,
                            const std::vector<std::shared_ptr<av::MetadataObject>>& metadataObjects,
                            const std::shared_ptr<av::CaptureConnection>&) {
    if (metadataObjects.empty())
        return;
    // Only the first object counts; later ones in the batch are not looked at.
    auto code = std::dynamic_pointer_cast<av::MetadataMachineReadableCodeObject>(metadataObjects.front());
    // Objects that are not readable codes, and codes without text, are dropped without a delegate
    // call.
    if (!code || !code->stringValue())
        return;
    const std::string text = *code->stringValue();
    result(text);
    // The text is logged after the delegate has had it.
    m_logger->default_("%{PUBLIC}@", text);
}

void QRView::scanningFailed() {
    reportFailure();
    setSession(nullptr);
}

void QRView::reportFailure() {
    auto report = [](const QRView& view) {
        if (auto d = view.delegate(); d && d->respondsTo(QRViewDelegate::Method::qrScanningFailed))
            d->qrScanningFailed();
    };
    if (!m_beingMade) {
        report(*this);
        return;
    }
    // Holds the view weakly; if the view is gone when the block runs, nothing is reported.
    fnd::DispatchQueue::main()->async([weak = weak_from_this(), report] {
        if (auto self = weak.lock())
            report(static_cast<const QRView&>(*self));
    });
}

void QRView::result(const std::string& code) {
    // Each delegate call is guarded by respondsTo, so a delegate that leaves out a method is never
    // called for it.
    if (auto d = delegate(); d && d->respondsTo(QRViewDelegate::Method::qrScanningSucceeded))
        d->qrScanningSucceeded(code);
}
