#include "engine/net/OfflineHttpClient.h"

#include "engine/EngineAccess.h"

namespace ch {

std::shared_ptr<const HttpReply> OfflineHttpClient::postForm(const std::string&,
                                                             const std::vector<FormField>&) {
    auto reply = std::make_shared<HttpReply>();
    pending_.push_back(reply);
    return reply;
}

void OfflineHttpClient::poll() {
    // Replies asked for during this poll's handlers wait for the next one.
    auto due = std::move(pending_);
    pending_.clear();
    for (auto& reply : due) {
        EngineAccess::finish(*reply, 0, "", reason_);
    }
}

}  // namespace ch
