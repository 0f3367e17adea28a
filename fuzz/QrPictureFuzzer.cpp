// A picture held up to the camera, from its file's bytes to the codes read from it: the image decoding
// and the code reader never crash, a picture is as large as it says and within a frame, and every code
// found is of a kind asked for, inside the frame.
#include "fuzz/FuzzCheck.h"
#include "platform/capture/CaptureMetadataOutput.h"
#include "platform/capture/MetadataMachineReadableCodeObject.h"
#include "platform/capture/Picture.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    fnd::Error error;
    const auto picture = av::Picture::fromData(bytes, "fuzz.png", &error);
    if (!picture) {
        FUZZ_CHECK(!error.localizedDescription.empty(), "a refusal says why");
        return 0;
    }
    FUZZ_CHECK(picture->width() > 0 && picture->width() <= av::Picture::maxDimension, "width");
    FUZZ_CHECK(picture->height() > 0 && picture->height() <= av::Picture::maxDimension, "height");
    FUZZ_CHECK(picture->luminance().size() == std::size_t(picture->width()) * std::size_t(picture->height()),
               "luminance");
    // The reader's time grows with the area; the large frames take the same paths more slowly.
    if (std::size_t(picture->width()) * std::size_t(picture->height()) > (std::size_t(1) << 20))
        return 0;
    const std::vector<av::MetadataObjectType> wanted = {av::MetadataObjectType::qr};
    for (const auto& object : av::CaptureMetadataOutput::readCodes(*picture, wanted)) {
        FUZZ_CHECK(object->type() == av::MetadataObjectType::qr, "kind");
        const auto bounds = object->bounds();
        FUZZ_CHECK(bounds.origin.x >= 0 && bounds.origin.y >= 0 && bounds.size.width >= 0 &&
                       bounds.size.height >= 0 && bounds.origin.x + bounds.size.width <= 1.0001 &&
                       bounds.origin.y + bounds.size.height <= 1.0001,
                   "bounds");
        if (auto code = std::dynamic_pointer_cast<av::MetadataMachineReadableCodeObject>(object))
            (void)code->stringValue();
    }
    return 0;
}
