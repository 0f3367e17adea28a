/*
 * Makes an input only for a camera that exists and has no input error set; otherwise it returns
 * null and, when asked, fills in the reason.
 */
#include "platform/capture/CaptureDeviceInput.h"

namespace av {

namespace {
// The platform's code for a device that cannot be used now.
constexpr long deviceNotAvailable = -11814;
constexpr const char* avFoundationDomain = "AVFoundationErrorDomain";
} // namespace

std::shared_ptr<CaptureDeviceInput> CaptureDeviceInput::create(const std::shared_ptr<CaptureDevice>& device,
                                                               fnd::Error* error) {
    if (!device) {
        if (error)
            *error = {avFoundationDomain, deviceNotAvailable, "Cannot Record"};
        return nullptr;
    }
    // The camera's own error is copied unchanged, so the caller sees exactly what setInputError
    // recorded.
    if (auto failure = device->inputError()) {
        if (error)
            *error = *failure;
        return nullptr;
    }
    return std::shared_ptr<CaptureDeviceInput>(new CaptureDeviceInput(device));
}

} // namespace av
