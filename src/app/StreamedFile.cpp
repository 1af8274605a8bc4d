/*
 * Feeds a std::istream from a POSIX file descriptor: underflow() refills the buffer with whatever
 * one read() returns, without waiting for it to fill.
 */
#include "app/StreamedFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace ch {

StreamedFile::StreamedFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY)) {}

StreamedFile::~StreamedFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

StreamedFile::int_type StreamedFile::underflow() {
    if (fd_ < 0) {
        return traits_type::eof();
    }
    ssize_t got = 0;
    do {
        // Repeated when a signal interrupts it, which is not the end of the file.
        got = ::read(fd_, buffer_.data(), buffer_.size());
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        return traits_type::eof();
    }
    setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
    return traits_type::to_int_type(buffer_[0]);
}

}  // namespace ch
