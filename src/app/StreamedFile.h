#pragma once

#include <array>
#include <streambuf>
#include <string>

namespace ch {

/// A file read through the system's read(), for a std::istream: what a pipe or a FIFO holds
/// reaches the reader as soon as it is written, so a scenario fed line by line runs each line as
/// it comes. A std::ifstream cannot promise that: libc++'s (the web build's) waits to fill its
/// buffer, however small, before it hands a character on.
class StreamedFile final : public std::streambuf {
  public:
    explicit StreamedFile(const std::string& path);
    ~StreamedFile() override;
    StreamedFile(const StreamedFile&) = delete;
    StreamedFile& operator=(const StreamedFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }

  protected:
    int_type underflow() override;

  private:
    int fd_ = -1;
    std::array<char, 4096> buffer_{};
};

}  // namespace ch
