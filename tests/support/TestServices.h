#pragma once
// Stand-ins for the services a behaviour test is not about: the network and the ad network.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/AudioOut.h"
#include "platform/Haptics.h"
#include "platform/HttpClient.h"
#include "platform/RewardedAds.h"

namespace ch::test {

/// A web client with no network: every post is recorded and completes at the next poll with the
/// reply text set for its action (empty by default), as a failed transfer would.
class RecordingHttp final : public HttpClient {
  public:
    struct Sent {
        std::string url;
        std::vector<FormField> fields;
        std::string field(const std::string& name) const;
    };

    std::shared_ptr<const HttpReply> postForm(const std::string& url,
                                              const std::vector<FormField>& fields) override;
    void poll() override;

    std::vector<Sent> sent;
    /// Reply body per "action" field value; missing actions get "".
    std::map<std::string, std::string> replies;
    /// The status of a reply (200 unless set here) and its Retry-After seconds (none unless set
    /// here), per "action" field value.
    std::map<std::string, long> statuses;
    std::map<std::string, int> retryAfter;
    /// When false, poll() completes nothing (requests stay in flight).
    bool deliver = true;

  private:
    std::vector<std::pair<std::shared_ptr<HttpReply>, std::string>> inFlight_;
};

/// A sound device that keeps a list of what it was asked to play.
class RecordingAudio final : public AudioOut {
  public:
    void play(const SoundClip& clip, float volume) override;
    void playMusic(std::shared_ptr<const SoundClip> clip) override;
    void setLevels(float effects, float music) override;

    /// Names of the clips played, in order.
    std::vector<std::string> played;
    /// The music loop asked for last (null: none), and how many times one was asked for.
    std::shared_ptr<const SoundClip> music;
    int musicRequests = 0;
    float effectsLevel = 1.0f;
    float musicLevel = 1.0f;
    /// How many of the clips played so far are named `name`.
    long count(const std::string& name) const;
};

/// A vibration motor that keeps the pulses it was asked for, in milliseconds.
class RecordingHaptics final : public Haptics {
  public:
    void pulse(int milliseconds) override { pulses.push_back(milliseconds); }
    std::vector<int> pulses;
};

/// An ad service whose ads never load unless a test says so.
class IdleAds final : public RewardedAds {
  public:
    void initialize(std::function<void()> done) override {
        if (done) {
            done();
        }
    }
    std::unique_ptr<RewardedAd> create(std::string_view adUnitId) override;
};

}  // namespace ch::test
