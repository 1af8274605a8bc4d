#pragma once

#include <memory>
#include <string>

#include "game/menus/Toast.h"
#include "platform/Behaviour.h"
#include "platform/Button.h"
#include "platform/Label.h"
#include "platform/RewardedAds.h"
#include "platform/SoundSource.h"

namespace ch {

class Player;

/// What an ad event carries besides its sender: nothing, or the service's error message.
struct AdEventArgs {};
struct AdErrorArgs {
    std::string message;
};

/// The game's driver of rewarded videos, in the market and in the run. It prepares one ad when
/// the scene starts, shows it from a watch button, and asks for the next one whenever a video is
/// closed. A video watched to the end grants the item the market's panel shows, free of
/// crystals, or gives a lost run its second chance from the target marker.
class AdmobShop : public Behaviour {
  public:
    /// `adUnitId`: the rewarded ad unit identifier, a setting of the build.
    explicit AdmobShop(std::string adUnitId) : adUnitId(std::move(adUnitId)) {}

  private:
    std::unique_ptr<RewardedAd> rewardedAd;
    std::string adUnitId;
    Player* run_ = nullptr;  ///< the run's ball controller, which a second chance resumes

  public:
    // The market's item panel (the same label and buttons as MarketSystem's); empty in the run.
    Label* subject = nullptr;
    Button* buyButton = nullptr;
    Label* buyButtonTxt = nullptr;
    Button* watchButton = nullptr;
    Label* watchButtonTxt = nullptr;
    /// Played when a watched video grants the market's item, as a purchase chimes; empty in the
    /// run.
    SoundSource* rewardSound = nullptr;
    /// "No video right now": shown when a watch button finds no video to show (the button
    /// stays as it is, so a later press can show the video once it has loaded).
    Toast* noVideo = nullptr;

    void onCreate() override;

    /// A watch button: shows the loaded video, or asks for one (a later press shows it).
    void WatchAd();

    void HandleRewardedAdLoaded(RewardedAd& sender, const AdEventArgs& args);
    void HandleRewardedAdFailedToLoad(RewardedAd& sender, const AdErrorArgs& args);
    void HandleRewardedAdOpening(RewardedAd& sender, const AdEventArgs& args);
    void HandleRewardedAdFailedToShow(RewardedAd& sender, const AdErrorArgs& args);
    void HandleRewardedAdClosed(RewardedAd& sender, const AdEventArgs& args);
    void HandleUserEarnedReward(RewardedAd& sender, const AdReward& args);

  private:
    void requestAd();
    void grantShownItem();
    void resumeRun();
};

}  // namespace ch
