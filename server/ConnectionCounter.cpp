#include "server/ConnectionCounter.h"

namespace ch::server {

namespace {

// Gives one back under `key`, forgetting the key at 0 so the tables hold only who is here.
void giveBack(std::unordered_map<std::string, int>& counts, const std::string& key) {
    const auto found = counts.find(key);
    if (found != counts.end() && --found->second <= 0) {
        counts.erase(found);
    }
}

bool over(int limit, int count) {
    return limit > 0 && count >= limit;
}

}  // namespace

ConnectionCounter::ConnectionCounter(const Limits& limits) : limits_(limits) {}

ConnectionCounter::Admission ConnectionCounter::open(const ClientKeys& client, bool exempt,
                                                     bool handshake) {
    std::lock_guard lock(mutex_);
    if (!exempt) {
        const auto address = byAddress_.find(client.address);
        if (address != byAddress_.end() && over(limits_.perAddress, address->second)) {
            return {Verdict::AddressFull, open_, handshakes_};
        }
        const auto group = byGroup_.find(client.group);
        if (group != byGroup_.end() && over(limits_.perGroup, group->second)) {
            return {Verdict::GroupFull, open_, handshakes_};
        }
        if (handshake) {
            const auto shaking = handshakesByGroup_.find(client.group);
            if (shaking != handshakesByGroup_.end() &&
                over(limits_.handshakesPerGroup, shaking->second)) {
                return {Verdict::GroupHandshakesFull, open_, handshakes_};
            }
            ++handshakesByGroup_[client.group];
        }
        ++byAddress_[client.address];
        ++byGroup_[client.group];
    }
    handshakes_ += handshake ? 1 : 0;
    return {Verdict::Open, ++open_, handshakes_};
}

void ConnectionCounter::close(const ClientKeys& client, bool exempt) {
    std::lock_guard lock(mutex_);
    --open_;
    if (!exempt) {
        giveBack(byAddress_, client.address);
        giveBack(byGroup_, client.group);
    }
}

void ConnectionCounter::handshakeEnded(const ClientKeys& client, bool exempt) {
    std::lock_guard lock(mutex_);
    --handshakes_;
    if (!exempt) {
        giveBack(handshakesByGroup_, client.group);
    }
}

std::size_t ConnectionCounter::total() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(open_);
}

}  // namespace ch::server
