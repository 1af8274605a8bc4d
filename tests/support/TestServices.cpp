/*
 * Implements test services that record requests instead of performing them. A post is queued with
 * its action and stays pending until poll() completes it from the maps the test filled in. Audio
 * calls only update lists, counters and levels, and the ads do nothing.
 */
#include "support/TestServices.h"

#include <algorithm>

#include "engine/EngineAccess.h"

namespace ch::test {

// The first field of that name wins; an absent field and one with an empty value both give an
// empty string.
std::string RecordingHttp::Sent::field(const std::string& name) const {
    for (const auto& f : fields) {
        if (f.name == name) {
            return f.value;
        }
    }
    return {};
}

std::shared_ptr<const HttpReply> RecordingHttp::postForm(const std::string& url,
                                                         const std::vector<FormField>& fields) {
    sent.push_back({url, fields});
    auto reply = std::make_shared<HttpReply>();
    // The queue shares the reply object with the caller, who therefore sees the result once poll()
    // finishes it.
    inFlight_.emplace_back(reply, sent.back().field("action"));
    return reply;
}

void RecordingHttp::poll() {
    if (!deliver) {
        return;
    }
    // The queue is emptied before any reply is finished, so a post made during the loop would wait
    // for the next poll instead of disturbing the iteration.
    auto batch = std::move(inFlight_);
    inFlight_.clear();
    for (auto& [reply, action] : batch) {
        auto it = replies.find(action);
        // An action without an entry ends with status 0 and an error, while an entry with empty
        // text still counts as a 200.
        if (it == replies.end()) {
            EngineAccess::finish(*reply, 0, "", "no network in tests");
            continue;
        }
        const auto status = statuses.find(action);
        const auto wait = retryAfter.find(action);
        // With status 503 and a wait of 30 set for an action, its reply gets both along with its
        // text; without them it gets 200 and -1.
        EngineAccess::finish(*reply, status == statuses.end() ? 200 : status->second, it->second,
                             "", wait == retryAfter.end() ? -1 : wait->second);
    }
}

void RecordingAudio::play(const SoundClip& clip, float) {
    played.push_back(clip.name);
}

void RecordingAudio::playMusic(std::shared_ptr<const SoundClip> clip) {
    music = std::move(clip);
    // Counts every call, even one with a null clip or the clip already set.
    ++musicRequests;
}

void RecordingAudio::setLevels(float effects, float musicLevelNow) {
    effectsLevel = effects;
    musicLevel = musicLevelNow;
}

long RecordingAudio::count(const std::string& name) const {
    return std::count(played.begin(), played.end(), name);
}

namespace {
// Discards every callback and never reports itself loaded, so code waiting on an ad event gets
// none.
class IdleAd final : public RewardedAd {
  public:
    void onLoaded(std::function<void()>) override {}
    void onFailedToLoad(std::function<void(const std::string&)>) override {}
    void onOpening(std::function<void()>) override {}
    void onFailedToShow(std::function<void(const std::string&)>) override {}
    void onUserEarnedReward(std::function<void(const AdReward&)>) override {}
    void onClosed(std::function<void()>) override {}
    void load(const AdRequest&) override {}
    bool isLoaded() const override { return false; }
    void show() override {}
};
}  // namespace

std::unique_ptr<RewardedAd> IdleAds::create(std::string_view) {
    return std::make_unique<IdleAd>();
}

}  // namespace ch::test
