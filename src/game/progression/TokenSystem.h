#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/menus/Toast.h"
#include "game/progression/StoreKeys.h"
#include "platform/Behaviour.h"
#include "platform/Button.h"
#include "platform/Image.h"
#include "platform/Label.h"
#include "platform/SoundSource.h"

namespace ch {

/// The upgrade shop: one cost label, one upgrade button and eight level marks for each of the
/// jetpack, the double jump and x2 speed. After every frame it redraws all three from the stored
/// levels; the buttons buy one level at the cost their label showed.
class TokenSystem : public Behaviour {
  public:
    Label* jetpackMoney = nullptr;
    Label* djMoney = nullptr;
    Label* x2Money = nullptr;
    Button* jetpackButton = nullptr;
    Button* djButton = nullptr;
    Button* x2Button = nullptr;
    Image* jpImg1 = nullptr;
    Image* jpImg2 = nullptr;
    Image* jpImg3 = nullptr;
    Image* jpImg4 = nullptr;
    Image* jpImg5 = nullptr;
    Image* jpImg6 = nullptr;
    Image* jpImg7 = nullptr;
    Image* jpImg8 = nullptr;
    Image* djImg1 = nullptr;
    Image* djImg2 = nullptr;
    Image* djImg3 = nullptr;
    Image* djImg4 = nullptr;
    Image* djImg5 = nullptr;
    Image* djImg6 = nullptr;
    Image* djImg7 = nullptr;
    Image* djImg8 = nullptr;
    Image* x2Img1 = nullptr;
    Image* x2Img2 = nullptr;
    Image* x2Img3 = nullptr;
    Image* x2Img4 = nullptr;
    Image* x2Img5 = nullptr;
    Image* x2Img6 = nullptr;
    Image* x2Img7 = nullptr;
    Image* x2Img8 = nullptr;

  private:
    // Each label's text cut at every ":", as the previous after-frame step drew it (or as the
    // scene gave it). The upgrades read their cost from the second piece; empty until the first
    // after-frame step.
    std::vector<std::string> jetpackCost;
    std::vector<std::string> doublejumpCost;
    std::vector<std::string> x2speedCost;

  public:
    // How an upgrade answers the player (none of it changes what is bought or stored): a chime
    // for a level bought, and when the balance does not cover the cost the refusal and a shake
    // of the cost label (a Shake on its object) with `refusal`'s message; a button whose cost
    // the balance does not cover is dimmed.
    SoundSource* purchaseSound = nullptr;
    SoundSource* refusalSound = nullptr;
    Toast* refusal = nullptr;

    /// Top level of every power-up.
    static constexpr int kMaxLevel = 8;
    /// The colour of a reached level mark.
    static constexpr Color kReachedMark = Color::rgba8(0, 255, 255, 255);

    void onAfterFrame() override;

    void JetpackUpgrade();
    void DoubleJumpUpgrade();
    void x2SpeedUpgrade();

    /// Crystals the step from `level` (0 to 7) to the next one costs: 10 x 2^level.
    static int costOf(int level) { return 10 << level; }

  private:
    struct PowerUp {
        IntKey level;
        Label* label;
        Button* button;
        std::array<Image*, kMaxLevel> marks;
        std::vector<std::string>* cost;
    };
    std::array<PowerUp, 3> powerUps();
    void redraw(const PowerUp& powerUp);
    void upgrade(const PowerUp& powerUp);
};

}  // namespace ch
