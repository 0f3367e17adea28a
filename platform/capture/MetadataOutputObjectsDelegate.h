#pragma once

#include "platform/capture/MetadataObject.h"

#include <memory>
#include <vector>

namespace av {

class CaptureConnection;
class CaptureMetadataOutput;

// Told of what a metadata output found in a frame. Called on the queue given with the delegate.
class MetadataOutputObjectsDelegate {
public:
    virtual ~MetadataOutputObjectsDelegate() = default;

    // Every object found in one frame, in the order the reader found them; never empty.
    virtual void metadataOutput(const std::shared_ptr<CaptureMetadataOutput>& output,
                                const std::vector<std::shared_ptr<MetadataObject>>& metadataObjects,
                                const std::shared_ptr<CaptureConnection>& connection) = 0;
};

} // namespace av
