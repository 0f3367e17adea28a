#pragma once

#include "platform/script/ModuleRegistry.h"
#include "platform/script/NativeModule.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace js {

// The bytes behind the scripts' Blob objects, one store per bridge start; found through the bridge's
// module lookup (bridge->moduleForClass<BlobStore>()). Safe from any thread.
class BlobStore : public NativeModule {
public:
    static constexpr const char* name = "BlobModule";
    static ModuleClass moduleClass();

    // Keeps the bytes under a new UUID text and answers it.
    std::string store(std::vector<std::uint8_t> bytes);
    // The bytes a descriptor {blobId, offset?, size?} names; absent for an unknown id, a range outside
    // the blob, or a descriptor of the wrong shape.
    std::optional<std::vector<std::uint8_t>> resolve(const std::optional<nlohmann::json>& descriptor) const;
    std::optional<std::vector<std::uint8_t>> resolve(const std::string& blobId, std::uint64_t offset,
                                                     std::optional<std::uint64_t> size) const;
    void remove(const std::string& blobId);
    std::size_t count() const;

    static std::string makeUuid();

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::vector<std::uint8_t>> m_blobs;
};

} // namespace js
