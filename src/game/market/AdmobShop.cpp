/*
 * Carries one rewarded ad from loading to reward, in the market scene and in the run scene.
 * onCreate builds the ad, ties its events to the handlers and asks for the first load; WatchAd
 * shows the ad or asks again, and closing it starts the next load. The reward depends on the scene
 * that is current when it arrives: the market equips the item named in `subject`, the run resumes
 * the player.
 */
#include "game/market/AdmobShop.h"

#include "game/SceneNames.h"
#include "game/market/ItemPanel.h"
#include "game/market/MarketCatalogue.h"
#include "game/run/Player.h"
#include "platform/Game.h"
#include "platform/SceneId.h"
#include "platform/Store.h"

namespace ch {

void AdmobShop::onCreate() {
    // The player is looked up in the run scene alone, so elsewhere `run_` stays null and resumeRun
    // does nothing.
    if (game().sceneIndex() == toIndex(SceneId::Run)) {
        run_ = require<Player>(names::kBall);
    }
    RewardedAds& ads = game().ads();
    ads.initialize([] {});
    rewardedAd = ads.create(adUnitId);
    RewardedAd& ad = *rewardedAd;
    // The ad belongs to this behaviour and ends with it, so its handlers never outlive `this`.
    ad.onLoaded([this, &ad] { HandleRewardedAdLoaded(ad, {}); });
    ad.onFailedToLoad(
        [this, &ad](const std::string& message) { HandleRewardedAdFailedToLoad(ad, {message}); });
    ad.onOpening([this, &ad] { HandleRewardedAdOpening(ad, {}); });
    ad.onFailedToShow(
        [this, &ad](const std::string& message) { HandleRewardedAdFailedToShow(ad, {message}); });
    ad.onUserEarnedReward(
        [this, &ad](const AdReward& reward) { HandleUserEarnedReward(ad, reward); });
    ad.onClosed([this, &ad] { HandleRewardedAdClosed(ad, {}); });
    // The first load comes after the handlers are attached, so none of its events can be missed.
    requestAd();
}

void AdmobShop::requestAd() {
    rewardedAd->load(game().ads().buildRequest());
}

void AdmobShop::WatchAd() {
    if (!rewardedAd) {
        return;
    }
    if (rewardedAd->isLoaded()) {
        rewardedAd->show();
        return;
    }
    // Loading takes a while, so this press usually only asks; a later one shows the video.
    requestAd();
    // Covers a load that completes within the request itself; otherwise the press ends with the
    // `noVideo` message.
    if (rewardedAd->isLoaded()) {
        rewardedAd->show();
        return;
    }
    if (noVideo != nullptr) {
        noVideo->show();
    }
}

void AdmobShop::HandleRewardedAdLoaded(RewardedAd&, const AdEventArgs&) {
    log("HandleRewardedAdLoaded event received");
}

void AdmobShop::HandleRewardedAdFailedToLoad(RewardedAd&, const AdErrorArgs& args) {
    log("HandleRewardedAdFailedToLoad event received with message: " + args.message);
}

void AdmobShop::HandleRewardedAdOpening(RewardedAd&, const AdEventArgs&) {
    log("HandleRewardedAdOpening event received");
}

void AdmobShop::HandleRewardedAdFailedToShow(RewardedAd&, const AdErrorArgs& args) {
    log("HandleRewardedAdFailedToShow event received with message: " + args.message);
}

void AdmobShop::HandleRewardedAdClosed(RewardedAd&, const AdEventArgs&) {
    // Closing grants nothing by itself; the next video is prepared at once.
    requestAd();
}

void AdmobShop::HandleUserEarnedReward(RewardedAd&, const AdReward&) {
    if (game().sceneIndex() == toIndex(SceneId::Market)) {
        grantShownItem();
    }
    if (game().sceneIndex() == toIndex(SceneId::Run)) {
        resumeRun();
    }
}

void AdmobShop::grantShownItem() {
    if (subject == nullptr) {
        return;
    }
    // The purchase's grant without its payment: the balance is neither read nor written.
    for (const CatalogueItem& item : MarketCatalogue::items()) {
        // Either language's name matches, so the item is found whichever of the two the label
        // shows.
        if (!item.isNamed(subject->text)) {
            continue;
        }
        // Owning is being equipped, so this replaces the category's previous slot: a granted slot
        // 3 trail overwrites a stored 1.
        write(game().store(), MarketCatalogue::key(item.category), item.slot);
        ItemPanel{buyButton, buyButtonTxt, watchButton, watchButtonTxt}.showOwned(
            game().language());
        if (rewardSound != nullptr) {
            rewardSound->play();
        }
    }
}

void AdmobShop::resumeRun() {
    if (run_ != nullptr) {
        run_->resumeAtMarker();
    }
}

}  // namespace ch
