/*
 * Keeps byte blobs in a mutex-guarded map keyed by random UUID text, so store, resolve, remove and
 * count can be called from different threads. store gets an id from makeUuid and inserts the bytes
 * under it. The descriptor form of resolve checks a script's {blobId, offset?, size?} object and
 * then hands off to the id form, which copies out the requested range under the lock.
 */
#include "platform/script/BlobStore.h"

#include <cstdio>
#include <random>

namespace js {

// The factory makes a new, empty store on each call, and the bridge calls the factories on each
// start, so blobs do not carry over a reload.
ModuleClass BlobStore::moduleClass() {
    return ModuleClass{name, [] { return std::make_shared<BlobStore>(); }, {}, false};
}

// Draws 128 random bits from one process-wide engine, seeded once from random_device. The mutex
// guards the engine because makeUuid is static and store may run on any thread.
std::string BlobStore::makeUuid() {
    static std::mutex m;
    static std::mt19937_64 engine{std::random_device{}()};
    std::uint64_t hi, lo;
    {
        std::lock_guard lock(m);
        hi = engine();
        lo = engine();
    }
    hi = (hi & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull; // version 4
    lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull; // variant 1
    char text[37];
    // Prints the bits as 8-4-4-4-12 uppercase hex groups: 36 characters plus the terminator fill
    // text exactly.
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", unsigned(hi >> 32),
                  unsigned((hi >> 16) & 0xFFFF), unsigned(hi & 0xFFFF), unsigned(lo >> 48),
                  static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return text;
}

std::string BlobStore::store(std::vector<std::uint8_t> bytes) {
    auto id = makeUuid();
    // The id is made before the lock is taken, which keeps the lock short. On a repeated id,
    // emplace keeps the bytes already stored.
    std::lock_guard lock(m_mutex);
    m_blobs.emplace(id, std::move(bytes));
    return id;
}

namespace {
// A count of bytes from a script: a whole number from 0 up; a real beyond what a count holds (1e300)
// is no count, rather than a conversion without a defined result.
std::optional<std::uint64_t> byteCount(const nlohmann::json& value) {
    // Unsigned JSON integers are taken as they are. Signed ones are taken only when not negative,
    // so -1 gives no count.
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>();
    if (value.is_number_integer())
        return value.get<std::int64_t>() < 0 ? std::nullopt
                                             : std::optional<std::uint64_t>(value.get<std::int64_t>());
    // Text, null, objects and anything else that is not a float give no count.
    if (!value.is_number_float())
        return std::nullopt;
    const double d = value.get<double>();
    // !(d >= 0) also rejects NaN. d must be below 2^64 for the cast to be defined, and it must
    // survive the round trip through the cast, so 2.5 is refused while 3.0 gives 3.
    if (!(d >= 0) || d >= 18446744073709551616.0 || d != static_cast<double>(static_cast<std::uint64_t>(d)))
        return std::nullopt;
    return static_cast<std::uint64_t>(d);
}
} // namespace

std::optional<std::vector<std::uint8_t>>
BlobStore::resolve(const std::optional<nlohmann::json>& descriptor) const {
    // Any malformed piece makes the whole descriptor unresolvable instead of falling back to a
    // default.
    if (!descriptor || !descriptor->is_object())
        return std::nullopt;
    auto id = descriptor->find("blobId");
    if (id == descriptor->end() || !id->is_string())
        return std::nullopt;
    std::uint64_t offset = 0;
    std::optional<std::uint64_t> size;
    // offset and size may be missing or null. A missing offset means the start, and a missing size
    // means up to the end.
    if (auto o = descriptor->find("offset"); o != descriptor->end() && !o->is_null()) {
        if (!byteCount(*o))
            return std::nullopt;
        offset = *byteCount(*o);
    }
    if (auto s = descriptor->find("size"); s != descriptor->end() && !s->is_null()) {
        if (!byteCount(*s))
            return std::nullopt;
        size = byteCount(*s);
    }
    return resolve(id->get<std::string>(), offset, size);
}

std::optional<std::vector<std::uint8_t>> BlobStore::resolve(const std::string& blobId, std::uint64_t offset,
                                                            std::optional<std::uint64_t> size) const {
    std::lock_guard lock(m_mutex);
    auto it = m_blobs.find(blobId);
    if (it == m_blobs.end())
        return std::nullopt;
    const auto& bytes = it->second;
    // An offset equal to the blob's size is allowed; with no size or size 0 it gives an empty
    // slice.
    if (offset > bytes.size())
        return std::nullopt;
    // Length is compared with the remainder, not offset + length with the size, so the sum cannot
    // overflow. With 10 bytes and offset 4, size 6 fits, while size 7 or a size near 2^64 fails.
    std::uint64_t length = size.value_or(bytes.size() - offset);
    if (length > bytes.size() - offset)
        return std::nullopt;
    // Returns a copy, so the blob stays stored until remove.
    return std::vector<std::uint8_t>(bytes.begin() + offset, bytes.begin() + offset + length);
}

void BlobStore::remove(const std::string& blobId) {
    std::lock_guard lock(m_mutex);
    m_blobs.erase(blobId);
}

std::size_t BlobStore::count() const {
    std::lock_guard lock(m_mutex);
    return m_blobs.size();
}

} // namespace js
