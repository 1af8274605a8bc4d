#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace ch {

/// Builds the bytes of a cache file: numbers in the machine's own order (a cache is read back by
/// the build that wrote it), texts and arrays behind their lengths. ByteReader reads them back.
class ByteWriter {
  public:
    /// Room for `bytes` bytes at once: megabytes grown a piece at a time are copied over and over.
    void reserve(std::size_t bytes) { data_.reserve(bytes); }
    void u8(std::uint8_t v) { data_.push_back(v); }
    void u32(std::uint32_t v) { raw(&v, sizeof v); }
    void i32(std::int32_t v) { raw(&v, sizeof v); }
    void f32(float v) { raw(&v, sizeof v); }
    void text(std::string_view s);
    void bytes(std::span<const std::uint8_t> b);
    void floats(std::span<const float> f);

    const std::vector<std::uint8_t>& data() const { return data_; }
    /// The bytes, handed over (the writer is empty after).
    std::vector<std::uint8_t> take() { return std::move(data_); }

  private:
    void raw(const void* p, std::size_t n);

    std::vector<std::uint8_t> data_;
};

}  // namespace ch
