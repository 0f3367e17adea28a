/*
 * Builds a gzip stream of a huge run of one byte without compressing all of it. Each piece is
 * deflated with a full flush, so the bytes it produces do not depend on what came before. One
 * mebibyte block is therefore compressed once and its bytes are appended once per block. The CRC
 * is combined block by block, and the final empty block and trailer are written by hand.
 */
#include "tests/support/Gzip.h"

#include <zlib.h>

#include <stdexcept>
#include <vector>

namespace support {

namespace {

// Compresses `data` and resets the compressor, so that equal input after a reset gives equal output.
void deflateAndReset(z_stream& z, std::string_view data, std::string& out) {
    // The input is passed read-only; the const_cast only matches zlib's non-const pointer type.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    char buffer[64 * 1024];
    // Z_FULL_FLUSH byte-aligns the output and drops the history. The loop repeats while deflate
    // fills the whole 64 KiB buffer, and stops once a call leaves room, meaning all output is out.
    do {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        if (deflate(&z, Z_FULL_FLUSH) == Z_STREAM_ERROR)
            throw std::runtime_error("gzipped: deflate failed");
        out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
}

// crc32 called with a null buffer returns the starting CRC, so by default this is the CRC of data
// alone.
uLong crcOf(std::string_view data, uLong crc = crc32(0, nullptr, 0)) {
    return crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
}

} // namespace

std::string gzipped(std::string_view head, char fill, std::uint64_t count, std::string_view tail) {
    z_stream z{};
    // Level 9, with 16 added to the window bits so that zlib writes a gzip header.
    if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("gzipped: no compressor");
    constexpr std::size_t block = std::size_t(1) << 20;
    const std::string blockData(block, fill);
    // For example, a count of 2.5 MiB gives 2 whole blocks, and rest holds the remaining half
    // mebibyte of fill followed by tail.
    const std::uint64_t blocks = count / block;
    const std::string rest = std::string(std::size_t(count % block), fill) + std::string(tail);

    std::string out;
    deflateAndReset(z, head, out);
    uLong crc = crcOf(head);
    if (blocks > 0) {
        std::string compressedBlock;
        deflateAndReset(z, blockData, compressedBlock);
        const uLong blockCrc = crcOf(blockData);
        out.reserve(out.size() + compressedBlock.size() * blocks + 64);
        for (std::uint64_t i = 0; i < blocks; ++i) {
            out += compressedBlock;
            // crc32_combine gives the CRC of the data so far followed by one more block, without
            // reading the block again.
            crc = crc32_combine(crc, blockCrc, static_cast<z_off_t>(block));
        }
    }
    deflateAndReset(z, rest, out);
    crc = crc32_combine(crc, crcOf(rest), static_cast<z_off_t>(rest.size()));
    // deflate was never called with Z_FINISH, so the final block below is added by hand.
    deflateEnd(&z);

    // The last block: empty, fixed codes. Then the trailer: the CRC and the size modulo 2^32.
    out += std::string("\x03\x00", 2);
    // The cast to uint32_t below keeps only the size modulo 2^32; each word is written low byte
    // first.
    const std::uint64_t total = head.size() + count + tail.size();
    for (const std::uint32_t word : {std::uint32_t(crc), std::uint32_t(total)}) {
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<char>((word >> shift) & 0xff));
    }
    return out;
}

} // namespace support
