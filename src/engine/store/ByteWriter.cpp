/*
 * Appends values to a growing byte buffer, putting a 32-bit count before each run of variable
 * length.
 */
#include "engine/store/ByteWriter.h"

namespace ch {

void ByteWriter::raw(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    data_.insert(data_.end(), b, b + n);
}

void ByteWriter::text(std::string_view s) {
    u32(static_cast<std::uint32_t>(s.size()));
    raw(s.data(), s.size());
}

void ByteWriter::bytes(std::span<const std::uint8_t> b) {
    u32(static_cast<std::uint32_t>(b.size()));
    raw(b.data(), b.size());
}

void ByteWriter::floats(std::span<const float> f) {
    // The count is in floats, not bytes: three floats write 3, then 12 bytes.
    u32(static_cast<std::uint32_t>(f.size()));
    raw(f.data(), f.size_bytes());
}

}  // namespace ch
