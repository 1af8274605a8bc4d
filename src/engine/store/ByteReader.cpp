/*
 * Decodes values from a byte span by copying them out in the machine's own byte order; each read
 * goes through take(), which moves the position and makes a failure last.
 */
#include "engine/store/ByteReader.h"

#include <cstring>

namespace ch {

bool ByteReader::take(void* out, std::size_t n) {
    if (n == 0) {
        return ok_;
    }
    // at_ never passes the size, so this subtraction cannot wrap, as at_ + n could.
    if (!ok_ || n > data_.size() - at_) {
        ok_ = false;
        std::memset(out, 0, n);
        return false;
    }
    std::memcpy(out, data_.data() + at_, n);
    at_ += n;
    return true;
}

std::uint8_t ByteReader::u8() {
    std::uint8_t v = 0;
    take(&v, sizeof v);
    return v;
}

std::uint32_t ByteReader::u32() {
    std::uint32_t v = 0;
    take(&v, sizeof v);
    return v;
}

std::int32_t ByteReader::i32() {
    std::int32_t v = 0;
    take(&v, sizeof v);
    return v;
}

float ByteReader::f32() {
    float v = 0.0f;
    take(&v, sizeof v);
    return v;
}

std::size_t ByteReader::length(std::size_t unit) {
    const std::size_t n = u32();
    // Dividing avoids an overflow in n * unit: with 10 bytes left and 4-byte items, 10 / 4 = 2, so
    // a count of 3 fails before a caller allocates for it.
    if (!ok_ || n > (data_.size() - at_) / unit) {
        ok_ = false;
        return 0;
    }
    return n;
}

std::string ByteReader::text() {
    std::string s(length(1), '\0');
    take(s.data(), s.size());
    return s;
}

std::vector<std::uint8_t> ByteReader::bytes() {
    std::vector<std::uint8_t> b(length(1));
    take(b.data(), b.size());
    return b;
}

std::vector<float> ByteReader::floats() {
    std::vector<float> f(length(sizeof(float)));
    take(f.data(), f.size() * sizeof(float));
    return f;
}

}  // namespace ch
