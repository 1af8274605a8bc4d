#include "engine/log/EngineLog.h"

#include <cstdio>

#include "platform/Utf8.h"

namespace ch {

void EngineLog::write(std::string_view line) {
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
    const std::string line = utf8::escaped(raw);
    {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
        ++total_;
        while (lines_.size() > keep_) {
            lines_.pop_front();
        }
    }
    if (toStderr) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
}

std::vector<std::string> EngineLog::takeLines() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out(lines_.begin(), lines_.end());
    lines_.clear();
    return out;
}

std::vector<std::string> EngineLog::lines() const {
    std::lock_guard lock(mutex_);
    return {lines_.begin(), lines_.end()};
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
