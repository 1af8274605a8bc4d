/*
 * Escapes each line, prints it if asked, and keeps the latest ones in a ring. write() lets the
 * echo setting decide the printing, report() always prints, and both end in append(). One mutex
 * guards the ring, the count and the setting, and is not held while printing.
 */
#include "engine/log/EngineLog.h"

#include <cstdio>
#include <utility>

#include "platform/protocol/Utf8.h"

namespace ch {

void EngineLog::write(std::string_view line) {
    // append() locks the same non-recursive mutex, so the setting is copied out and the lock
    // released first.
    bool echo;
    {
        std::lock_guard lock(mutex_);
        echo = echo_;
    }
    append(line, echo);
}

void EngineLog::report(std::string_view line) {
    append(line, true);
}

void EngineLog::append(std::string_view raw, bool toStderr) {
    // Lines carry outside text (a server's replies): escaped, each stays one line of plain
    // characters, whatever bytes came in.
    std::string line = utf8::escaped(raw);
    if (toStderr) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
    std::lock_guard lock(mutex_);
    ++total_;
    if (keep_ == 0) {
        return;
    }
    if (lines_.size() < keep_) {
        lines_.push_back(std::move(line));
    } else {
        // With room for 3, lines a, b, c, d leave the ring as d, b, c with oldest_ at 1, and
        // inOrder() reads b, c, d.
        lines_[oldest_] = std::move(line);
        oldest_ = (oldest_ + 1) % keep_;
    }
}

std::vector<std::string> EngineLog::takeLines() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out = inOrder();
    lines_.clear();
    oldest_ = 0;
    return out;
}

std::vector<std::string> EngineLog::lines() const {
    std::lock_guard lock(mutex_);
    return inOrder();
}

std::vector<std::string> EngineLog::inOrder() const {
    std::vector<std::string> out;
    out.reserve(lines_.size());
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        out.push_back(lines_[(oldest_ + i) % lines_.size()]);
    }
    return out;
}

std::size_t EngineLog::totalWritten() const {
    std::lock_guard lock(mutex_);
    return total_;
}

void EngineLog::setEcho(bool echo) {
    std::lock_guard lock(mutex_);
    echo_ = echo;
}

}  // namespace ch
