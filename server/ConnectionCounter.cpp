#include "server/ConnectionCounter.h"

#include <algorithm>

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

// The share of one address or group while the server is crowded: an eighth of the usual, at
// least one (0, unbounded, stays so).
int crowdedShare(int limit) {
    return limit > 0 ? std::max(1, limit / 8) : limit;
}

}  // namespace

ConnectionCounter::ConnectionCounter(const Limits& limits) : limits_(limits) {}

ConnectionCounter::Admission ConnectionCounter::open(const ClientKeys& client, bool exempt,
                                                     bool handshake) {
    std::lock_guard lock(mutex_);
    if (!exempt) {
        // A crowded server makes room for newcomers by closing waiting connections; one that
        // holds many already must not take that room, or a crowd would only cycle through it.
        const bool crowded = limits_.total > 0 && open_ >= crowdedAt(limits_.total);
        const int perAddress = crowded ? crowdedShare(limits_.perAddress) : limits_.perAddress;
        const int perGroup = crowded ? crowdedShare(limits_.perGroup) : limits_.perGroup;
        const auto address = byAddress_.find(client.address);
        if (address != byAddress_.end() && over(perAddress, address->second)) {
            return {Verdict::AddressFull, open_, handshakes_};
        }
        const auto group = byGroup_.find(client.group);
        if (group != byGroup_.end() && over(perGroup, group->second)) {
            return {Verdict::GroupFull, open_, handshakes_};
        }
        if (handshake) {
            const bool shakingCrowded =
                limits_.handshakes > 0 && handshakes_ >= crowdedAt(limits_.handshakes);
            const int perGroupShaking = shakingCrowded ? crowdedShare(limits_.handshakesPerGroup)
                                                       : limits_.handshakesPerGroup;
            const auto shaking = handshakesByGroup_.find(client.group);
            if (shaking != handshakesByGroup_.end() && over(perGroupShaking, shaking->second)) {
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
