/*
 * Caps open connections in total and per client under one mutex, a limit of 0 or less meaning no
 * cap. Each open() that returned Verdict::Open needs one close() with the same arguments; refused
 * ones need none.
 */
#include "server/ConnectionCounter.h"

namespace ch::server {

ConnectionCounter::ConnectionCounter(int perAddress, int total)
    : perAddress_(perAddress), total_(total) {}

ConnectionCounter::Verdict ConnectionCounter::open(const std::string& client, bool exempt) {
    std::lock_guard lock(mutex_);
    if (total_ > 0 && open_ >= total_) {
        return Verdict::ServerFull;
    }
    if (!exempt) {
        int& mine = byClient_[client];
        // A refusal leaves no empty entry behind, since the count is already above zero.
        if (perAddress_ > 0 && mine >= perAddress_) {
            return Verdict::AddressFull;
        }
        ++mine;
    }
    ++open_;
    return Verdict::Open;
}

void ConnectionCounter::close(const std::string& client, bool exempt) {
    std::lock_guard lock(mutex_);
    --open_;
    if (!exempt) {
        const auto found = byClient_.find(client);
        if (found != byClient_.end() && --found->second <= 0) {
            // Dropping entries at zero keeps the map from growing with every client ever seen.
            byClient_.erase(found);
        }
    }
}

std::size_t ConnectionCounter::total() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(open_);
}

}  // namespace ch::server
