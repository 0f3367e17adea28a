#pragma once

#include <optional>
#include <string>

// What the QR scanner tells its owner. Every method is optional: a delegate names the ones it
// implements in respondsTo, and the scanner calls only those. Main thread.
class QRViewDelegate {
public:
    enum class Method { qrScanningFailed, qrScanningSucceeded, qrScanningStopped };

    virtual ~QRViewDelegate() = default;

    virtual bool respondsTo(Method method) const {
        (void)method;
        return false;
    }

    // The capture session could not be built.
    virtual void qrScanningFailed() {}
    // A code was read from the camera's picture; the text is always there when the scanner calls.
    virtual void qrScanningSucceeded(const std::optional<std::string>& code) { (void)code; }
    // At the end of every stopScanning().
    virtual void qrScanningStopped() {}
};
