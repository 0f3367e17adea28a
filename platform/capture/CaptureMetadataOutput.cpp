/*
 * Holds, under one mutex, the kinds to report and the delegate with its queue. For each frame the
 * session snapshots these settings and calls process on its queue. process decodes the frame with
 * ZXing and posts any codes to the delegate's queue, where they are dropped if the session has
 * stopped. The codeKinds table maps each code kind to a reader format in both directions.
 */
#include "platform/capture/CaptureMetadataOutput.h"

#include "platform/capture/CaptureSession.h"
#include "platform/capture/MetadataMachineReadableCodeObject.h"

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <algorithm>

namespace av {

namespace {

struct Kind {
    MetadataObjectType type;
    ZXing::BarcodeFormat format;
};
// The table order is the order availableMetadataObjectTypes reports; face has no entry, so it is
// never available and setMetadataObjectTypes rejects it.
constexpr Kind codeKinds[] = {
    {MetadataObjectType::qr, ZXing::BarcodeFormat::QRCode},
    {MetadataObjectType::ean13, ZXing::BarcodeFormat::EAN13},
    {MetadataObjectType::code128, ZXing::BarcodeFormat::Code128},
    {MetadataObjectType::dataMatrix, ZXing::BarcodeFormat::DataMatrix},
    {MetadataObjectType::aztec, ZXing::BarcodeFormat::Aztec},
    {MetadataObjectType::pdf417, ZXing::BarcodeFormat::PDF417},
};

// Takes the axis-aligned box around the code's corners in pixels and divides it by the frame size.
// For example, corners with x from 50 to 150 and y from 20 to 60 in a 200 by 100 frame give origin
// (0.25, 0.2) and size (0.5, 0.4).
ui::Rect normalisedBounds(const ZXing::Position& position, int width, int height) {
    int minX = position[0].x, maxX = minX, minY = position[0].y, maxY = minY;
    for (const auto& p : position) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // The reader may place a corner of a damaged code outside the picture; the bounds stay inside it.
    minX = std::clamp(minX, 0, width);
    // For example, a corner at x = -5 becomes 0, so the origin never goes below 0 and the size
    // never goes past the frame edge.
    maxX = std::clamp(maxX, 0, width);
    minY = std::clamp(minY, 0, height);
    maxY = std::clamp(maxY, 0, height);
    return {{double(minX) / width, double(minY) / height},
            {double(maxX - minX) / width, double(maxY - minY) / height}};
}

} // namespace

std::shared_ptr<CaptureMetadataOutput> CaptureMetadataOutput::create() {
    return std::shared_ptr<CaptureMetadataOutput>(new CaptureMetadataOutput());
}

std::vector<MetadataObjectType> CaptureMetadataOutput::availableMetadataObjectTypes() const {
    std::shared_ptr<CaptureSession> session;
    {
        std::lock_guard lock(m_mutex);
        // The session is copied out under this output's lock and queried after it is released,
        // because hasVideoInput takes the session's mutex.
        session = m_session.lock();
    }
    // The list is empty before the output is added to a session, or while that session has no
    // input.
    if (!session || !session->hasVideoInput())
        return {};
    std::vector<MetadataObjectType> types;
    for (const auto& kind : codeKinds)
        types.push_back(kind.type);
    return types;
}

bool CaptureMetadataOutput::setMetadataObjectTypes(std::vector<MetadataObjectType> types) {
    // Before the session has an input nothing is available, so any non-empty list fails; an empty
    // list is always accepted and stops reporting.
    auto available = availableMetadataObjectTypes();
    for (auto type : types)
        if (std::find(available.begin(), available.end(), type) == available.end())
            return false;
    std::lock_guard lock(m_mutex);
    m_types = std::move(types);
    return true;
}

std::vector<MetadataObjectType> CaptureMetadataOutput::metadataObjectTypes() const {
    std::lock_guard lock(m_mutex);
    return m_types;
}

void CaptureMetadataOutput::setMetadataObjectsDelegate(std::weak_ptr<MetadataOutputObjectsDelegate> delegate,
                                                       std::shared_ptr<fnd::DispatchQueue> queue) {
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
    m_queue = std::move(queue);
}

std::shared_ptr<MetadataOutputObjectsDelegate> CaptureMetadataOutput::metadataObjectsDelegate() const {
    std::lock_guard lock(m_mutex);
    return m_delegate.lock();
}

std::shared_ptr<fnd::DispatchQueue> CaptureMetadataOutput::metadataObjectsCallbackQueue() const {
    std::lock_guard lock(m_mutex);
    return m_queue;
}

CaptureMetadataOutput::Settings CaptureMetadataOutput::settings() const {
    std::lock_guard lock(m_mutex);
    // A copy, taken when the camera delivers a frame, so later changes do not affect a frame that
    // is already queued.
    return {m_types, m_delegate, m_queue};
}

void CaptureMetadataOutput::process(const Picture& picture, const Settings& settings,
                                    const std::shared_ptr<CaptureConnection>& connection,
                                    const std::weak_ptr<CaptureSession>& session) {
    const auto& [types, delegate, queue] = settings;
    // Returns before the costly decode when nothing could receive a result.
    if (types.empty() || !queue || delegate.expired())
        return;
    auto objects = readCodes(picture, types);
    if (objects.empty())
        return;

    // The output itself is held strongly so it outlives the read, while the session and delegate
    // stay weak and may go away before delivery.
    queue->async([self = shared_from_this(), objects = std::move(objects), connection, session, delegate] {
        auto running = session.lock();
        // This check runs on the delegate's queue at delivery time, so a stopRunning that returns
        // before this point drops the results.
        if (!running || !running->isRunning())
            return;
        if (auto target = delegate.lock())
            target->metadataOutput(self, objects, connection);
    });
}

std::vector<std::shared_ptr<MetadataObject>>
CaptureMetadataOutput::readCodes(const Picture& picture, const std::vector<MetadataObjectType>& types) {
    if (types.empty())
        return {}; // no formats would mean every format to the reader
    // The requested kinds are combined into one set of reader formats.
    ZXing::BarcodeFormats formats;
    for (const auto& kind : codeKinds)
        if (std::find(types.begin(), types.end(), kind.type) != types.end())
            formats |= kind.format;
    auto hints = ZXing::DecodeHints().setFormats(formats);
    // The picture's luminance is one byte per pixel, with rows width bytes apart.
    ZXing::ImageView image(picture.luminance().data(), picture.width(), picture.height(),
                           ZXing::ImageFormat::Lum);
    std::vector<std::shared_ptr<MetadataObject>> objects;
    for (const auto& result : ZXing::ReadBarcodes(image, hints)) {
        if (!result.isValid())
            continue;
        // Each format is mapped back to its kind; results of a format not in the table are
        // skipped.
        auto kind = std::find_if(std::begin(codeKinds), std::end(codeKinds),
                                 [&](const Kind& k) { return k.format == result.format(); });
        if (kind == std::end(codeKinds))
            continue;
        objects.push_back(MetadataMachineReadableCodeObject::create(
            kind->type,
            // Raw bytes have no text.
            result.contentType() == ZXing::ContentType::Binary ? std::nullopt
                                                               : std::optional<std::string>(result.text()),
            normalisedBounds(result.position(), picture.width(), picture.height())));
    }
    // Codes are returned in the order the reader returned them.
    return objects;
}

} // namespace av
