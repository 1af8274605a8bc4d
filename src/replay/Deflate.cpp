#include "replay/Deflate.h"

#include <zlib.h>

namespace ch {

std::vector<std::uint8_t> Deflate::compress(std::span<const std::uint8_t> data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        return {};
    }
    out.resize(size);
    return out;
}

std::optional<std::vector<std::uint8_t>> Deflate::inflate(std::span<const std::uint8_t> stream,
                                                          std::size_t size) {
    std::vector<std::uint8_t> out(size);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        return std::nullopt;
    }
    // zlib's fields are not const; it only reads the input.
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // One call: the output buffer is the bound, so a stream that would go on past it stops
    // with Z_OK or Z_BUF_ERROR instead of Z_STREAM_END.
    const int result = ::inflate(&z, Z_FINISH);
    const bool whole = result == Z_STREAM_END && z.avail_in == 0 && z.avail_out == 0;
    inflateEnd(&z);
    if (!whole) {
        return std::nullopt;
    }
    return out;
}

}  // namespace ch
