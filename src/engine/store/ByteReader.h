#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ch {

/// Reads what ByteWriter wrote. Every read checks that the bytes are there; the first one that
/// is not (or a length beyond the end) makes ok() false for good and later reads give zeros.
class ByteReader {
  public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    std::uint8_t u8();
    std::uint32_t u32();
    std::int32_t i32();
    float f32();
    std::string text();
    std::vector<std::uint8_t> bytes();
    std::vector<float> floats();

    bool ok() const { return ok_; }
    /// Every byte read, and nothing went wrong.
    bool done() const { return ok_ && at_ == data_.size(); }

  private:
    bool take(void* out, std::size_t n);
    /// A length read before an array of `unit`-byte items, or 0 (and failure) when it runs past
    /// the end.
    std::size_t length(std::size_t unit);

    std::span<const std::uint8_t> data_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

}  // namespace ch
