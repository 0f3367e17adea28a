/*
 * Converts property lists, XML or binary, to and from nlohmann::json through libplist. parse
 * refuses empty input, oversized input and binary input whose text holds NUL before the library
 * sees the bytes, then toJson walks the node tree recursively under a depth cap. readFile reads a
 * regular file whole and hands it to parse. toXml builds a libplist tree with fromJson and
 * serialises it. Dates and data both travel as json binary values, told apart by the dateSubtype
 * tag and an 8-byte size.
 */
#include "platform/foundation/PropertyList.h"

#include <plist/plist.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace fnd {

namespace {

// Dates in a property list count from 2001-01-01 UTC.
constexpr double referenceDateSince1970 = 978307200.0;
// Deeper values are refused rather than risking the stack on a hostile file.
constexpr int maxDepth = 256;

// The reason is optional; with a null pointer nothing is written.
void setReason(std::string* reason, std::string text) {
    if (reason)
        *reason = std::move(text);
}

// Reads width bytes, most significant first: bytes 01 02 with width 2 give 0x0102, which is 258.
uint64_t bigEndian(const unsigned char* p, size_t width) {
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value = (value << 8) | p[i];
    return value;
}

// True when a text object of a binary property list holds U+0000. The library keeps such a text but
// asserts on it when it is read back, which would end the program on a damaged file; the file is
// refused before the library sees it. Only the object table is looked at: whatever else is wrong with
// the file is for the library to find.
bool binaryTextHoldsNul(const std::string& bytes) {
    // The trailer fields read here are the offset width (byte 6), the object count (bytes 8–15)
    // and the offset table's position (bytes 24–31), all big-endian.
    constexpr size_t headerSize = 8, trailerSize = 32;
    if (bytes.size() < headerSize + trailerSize || bytes.compare(0, 6, "bplist") != 0)
        return false;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t end = bytes.size() - trailerSize;
    const unsigned char* trailer = data + end;
    const size_t offsetSize = trailer[6];
    const uint64_t count = bigEndian(trailer + 8, 8);
    const uint64_t table = bigEndian(trailer + 24, 8);
    // The count is checked by division so that count * offsetSize cannot overflow. For example,
    // end 100, table 60 and width 2 allow at most 20 entries.
    if (offsetSize < 1 || offsetSize > 8 || table > end || count > (end - table) / offsetSize)
        return false;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t at = bigEndian(data + table + i * offsetSize, offsetSize);
        // Offsets into the trailer or beyond are skipped and left for the library to reject.
        if (at >= end)
            continue;
        const unsigned marker = data[at];
        const unsigned kind = marker >> 4;
        // 0x5: ASCII text, 0x6: UTF-16 text (length in code units), 0x7: UTF-8 text.
        if (kind < 5 || kind > 7)
            continue;
        uint64_t length = marker & 0x0F;
        size_t start = at + 1;
        // A low nibble of 0xF means the length follows as an integer object whose marker is 0x1n,
        // with 2^n bytes; 0x11 means two bytes.
        if (length == 0x0F) {
            if (start >= end || (data[start] >> 4) != 1)
                continue;
            // Only widths up to 8 bytes, n from 0 to 3, fit the 64-bit reader; wider ones are
            // skipped.
            const size_t width = size_t(1) << (data[start] & 0x0F);
            if (width > 8 || start + 1 + width > end)
                continue;
            length = bigEndian(data + start + 1, width);
            start += 1 + width;
        }
        // In UTF-16 a NUL is two zero bytes. The scan is capped at what fits before the trailer,
        // so a stated length that is too large cannot read past it; for example, 7 bytes with
        // 2-byte units give 3 units.
        const size_t unit = kind == 6 ? 2 : 1;
        const size_t available = (end - start) / unit;
        const size_t units = length < available ? size_t(length) : available;
        for (size_t u = 0; u < units; ++u) {
            const unsigned char* c = data + start + u * unit;
            if (c[0] == 0 && (unit == 1 || c[1] == 0))
                return true;
        }
    }
    return false;
}

// Deleter so that a unique_ptr frees a whole libplist tree with plist_free.
struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// Depth counts from 0 at the root, and anything past maxDepth fails. A failure in any child makes
// the whole conversion absent.
std::optional<nlohmann::json> toJson(plist_t node, int depth) {
    if (!node || depth > maxDepth)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return nlohmann::json(value != 0);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // The library keeps every integer as 64 unsigned bits; negative ones come back two's complement.
        return nlohmann::json(static_cast<int64_t>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return nlohmann::json(value);
    }
    case PLIST_STRING: {
        // Read with its length: the copying getter asserts on a text that holds U+0000.
        uint64_t length = 0;
        const char* value = plist_get_string_ptr(node, &length);
        // A null text pointer is read as empty text.
        if (!value)
            return nlohmann::json(std::string());
        if (std::memchr(value, 0, length))
            return std::nullopt;
        return nlohmann::json(std::string(value, length));
    }
    case PLIST_DATA: {
        char* value = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &value, &length);
        // The library's buffer is copied into the vector and then released with free.
        std::vector<uint8_t> bytes(value, value + length);
        std::free(value);
        return PropertyList::makeData(bytes);
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // Library seconds count from 2001. For example, sec 10 and usec 500000 give 978307210.5
        // seconds since 1970.
        return PropertyList::makeDate(referenceDateSince1970 + sec + usec / 1e6);
    }
    case PLIST_ARRAY: {
        nlohmann::json result = nlohmann::json::array();
        const uint32_t size = plist_array_get_size(node);
        for (uint32_t i = 0; i < size; ++i) {
            auto item = toJson(plist_array_get_item(node, i), depth + 1);
            if (!item)
                return std::nullopt;
            result.push_back(std::move(*item));
        }
        return result;
    }
    case PLIST_DICT: {
        nlohmann::json result = nlohmann::json::object();
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        // A dictionary that yields no iterator becomes an empty object.
        if (!iter)
            return result;
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iter, &key, &value);
            if (!key)
                break;
            std::string name = key;
            std::free(key);
            auto item = toJson(value, depth + 1);
            if (!item) {
                // The iterator is freed on the failure path as well as after the loop.
                std::free(iter);
                return std::nullopt;
            }
            result[name] = std::move(*item);
        }
        std::free(iter);
        return result;
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        // A UID comes back as an unsigned integer, indistinguishable from an ordinary integer once
        // parsed.
        return nlohmann::json(value);
    }
    default:
        return std::nullopt;
    }
}

// Returns a newly owned node, or nullptr for null values, unknown types, depth past maxDepth, or
// any failing child.
plist_t fromJson(const nlohmann::json& value, int depth) {
    if (depth > maxDepth)
        return nullptr;
    switch (value.type()) {
    case nlohmann::json::value_t::boolean:
        return plist_new_bool(value.get<bool>() ? 1 : 0);
    case nlohmann::json::value_t::number_integer:
        // Negative integers go in as two's complement, the mirror of the reading in toJson.
        return plist_new_uint(static_cast<uint64_t>(value.get<int64_t>()));
    case nlohmann::json::value_t::number_unsigned:
        return plist_new_uint(value.get<uint64_t>());
    case nlohmann::json::value_t::number_float:
        return plist_new_real(value.get<double>());
    case nlohmann::json::value_t::string:
        return plist_new_string(value.get_ref<const std::string&>().c_str());
    case nlohmann::json::value_t::binary: {
        // Dates are checked first, since dates and data are both json binary.
        if (auto seconds = PropertyList::dateValue(value)) {
            const double since2001 = *seconds - referenceDateSince1970;
            // The floor keeps the microseconds non-negative. For example, -1.25 splits into whole
            // -2 and usec 750000.
            const double whole = std::floor(since2001);
            // Written as a negated range test so that NaN, for which both comparisons fail, is
            // refused along with values outside int32.
            if (!(whole >= std::numeric_limits<int32_t>::min() &&
                  whole <= std::numeric_limits<int32_t>::max()))
                return nullptr;
            return plist_new_date(static_cast<int32_t>(whole),
                                  static_cast<int32_t>((since2001 - whole) * 1e6));
        }
        const auto& bytes = value.get_binary();
        return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    case nlohmann::json::value_t::array: {
        // The owner frees the container, and the items appended so far, if a child fails; release
        // passes ownership to the caller on success.
        PlistPtr array(plist_new_array());
        for (const auto& item : value) {
            plist_t node = fromJson(item, depth + 1);
            if (!node)
                return nullptr;
            plist_array_append_item(array.get(), node);
        }
        return array.release();
    }
    case nlohmann::json::value_t::object: {
        PlistPtr dict(plist_new_dict());
        for (const auto& [key, item] : value.items()) {
            plist_t node = fromJson(item, depth + 1);
            if (!node)
                return nullptr;
            plist_dict_set_item(dict.get(), key.c_str(), node);
        }
        return dict.release();
    }
    default:
        return nullptr;
    }
}

} // namespace

// The checks run in order: empty, then over the uint32 limit that plist_from_memory takes for its
// length, then the NUL pre-scan, then the library itself.
std::optional<nlohmann::json> PropertyList::parse(const std::string& bytes, std::string* reason) {
    if (bytes.empty()) {
        setReason(reason, "the file is empty");
        return std::nullopt;
    }
    if (bytes.size() > std::numeric_limits<uint32_t>::max()) {
        setReason(reason, "the file is too large");
        return std::nullopt;
    }
    if (binaryTextHoldsNul(bytes)) {
        setReason(reason, "a text holds the character U+0000");
        return std::nullopt;
    }
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    // Ownership is taken before the null check, so the tree is freed on every path.
    PlistPtr owner(root);
    if (!root) {
        setReason(reason, "not a property list");
        return std::nullopt;
    }
    auto value = toJson(root, 0);
    // Also reached for XML text holding NUL, which the binary pre-scan does not cover, and for
    // node types toJson does not handle.
    if (!value)
        setReason(reason, "a value cannot be read (nested too deep, or a text holds U+0000)");
    return value;
}

std::optional<nlohmann::json> PropertyList::readFile(const std::string& path, std::string* reason) {
    // open follows symbolic links; the fstat below then requires the target to be a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setReason(reason, std::string("cannot be opened: ") + std::strerror(errno));
        return std::nullopt;
    }
    struct stat info {};
    // The size cap matches parse's uint32 limit.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size > std::numeric_limits<uint32_t>::max()) {
        ::close(fd);
        setReason(reason, "not a regular file of a readable size");
        return std::nullopt;
    }
    std::string bytes(static_cast<size_t>(info.st_size), '\0');
    size_t filled = 0;
    // Reads until the stated size is filled or until end of file or an error. The resize then
    // trims to what arrived, and parse judges that prefix.
    while (filled < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        filled += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(filled);
    return parse(bytes, reason);
}

std::optional<std::string> PropertyList::toXml(const nlohmann::json& value) {
    PlistPtr root(fromJson(value, 0));
    if (!root)
        return std::nullopt;
    char* xml = nullptr;
    uint32_t length = 0;
    // The library allocates the XML; it is copied and then released with plist_to_xml_free.
    plist_to_xml(root.get(), &xml, &length);
    if (!xml)
        return std::nullopt;
    std::string result(xml, length);
    plist_to_xml_free(xml);
    return result;
}

nlohmann::json PropertyList::makeDate(double secondsSince1970) {
    // The double's bytes are stored in host byte order.
    std::vector<uint8_t> bytes(sizeof(double));
    std::memcpy(bytes.data(), &secondsSince1970, sizeof(double));
    return nlohmann::json::binary(std::move(bytes), dateSubtype);
}

bool PropertyList::isDate(const nlohmann::json& value) {
    // A binary with the date subtype but a size other than 8 bytes is not a date, so isData treats
    // it as data.
    return value.is_binary() && value.get_binary().has_subtype() &&
           value.get_binary().subtype() == dateSubtype && value.get_binary().size() == sizeof(double);
}

std::optional<double> PropertyList::dateValue(const nlohmann::json& value) {
    if (!isDate(value))
        return std::nullopt;
    double seconds = 0;
    // memcpy reads the double without relying on the buffer's alignment.
    std::memcpy(&seconds, value.get_binary().data(), sizeof(double));
    return seconds;
}

nlohmann::json PropertyList::makeData(const std::vector<uint8_t>& bytes) {
    // Created without a subtype, which is what separates data from dates.
    return nlohmann::json::binary(bytes);
}

bool PropertyList::isData(const nlohmann::json& value) {
    return value.is_binary() && !isDate(value);
}

} // namespace fnd
