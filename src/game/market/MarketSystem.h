#pragma once

#include <array>
#include <cstdint>

#include "game/market/MarketCatalogue.h"
#include "game/menus/Toast.h"
#include "platform/Behaviour.h"
#include "platform/Button.h"
#include "platform/Label.h"
#include "platform/SoundSource.h"

namespace ch {

/// The market screen: category tabs open the lists of five items, an item button shows the
/// item's preview, texts and the state of the buy and watch buttons, the buy button pays for the
/// shown item and equips it, the country buttons choose the flag trail's flag, and after every
/// frame the camera rotor and five menus glide toward the places of the view state `which`.
class MarketSystem : public Behaviour {
  public:
    SceneObject* balls = nullptr;  ///< group of the ball previews
    SceneObject* trails = nullptr;
    SceneObject* platforms = nullptr;
    SceneObject* ball1 = nullptr;
    SceneObject* ball2 = nullptr;
    SceneObject* ball3 = nullptr;
    SceneObject* ball4 = nullptr;
    SceneObject* ball5 = nullptr;
    SceneObject* trail1 = nullptr;
    SceneObject* trail2 = nullptr;
    SceneObject* trail3 = nullptr;
    SceneObject* trail4 = nullptr;  ///< the flag trail
    SceneObject* trailTr = nullptr;
    SceneObject* trailUS = nullptr;
    SceneObject* trailRussia = nullptr;
    SceneObject* trailChina = nullptr;
    SceneObject* trailIndia = nullptr;
    SceneObject* trailItaly = nullptr;
    SceneObject* trail5 = nullptr;
    SceneObject* platform1 = nullptr;
    SceneObject* platform2 = nullptr;
    SceneObject* platform3 = nullptr;
    SceneObject* platform4 = nullptr;
    SceneObject* platform5 = nullptr;
    SceneObject* defaultPos = nullptr;  ///< camera rotor at rest
    SceneObject* marketPos = nullptr;   ///< camera rotor while a list is open
    SceneObject* camRotor = nullptr;
    SceneObject* upPos = nullptr;    ///< parked item lists
    SceneObject* downPos = nullptr;  ///< the open item list
    SceneObject* buyMenuDef = nullptr;
    SceneObject* buyMenuHide = nullptr;
    SceneObject* colorMenuDef = nullptr;
    SceneObject* colorMenuHide = nullptr;
    Button* buyButton = nullptr;
    Button* watchButton = nullptr;
    Label* buyButtonTxt = nullptr;
    Label* watchButtonTxt = nullptr;
    SceneObject* ballMenu = nullptr;
    SceneObject* particleMenu = nullptr;
    SceneObject* platformMenu = nullptr;
    SceneObject* buyMenu = nullptr;    ///< the item panel
    SceneObject* colorMenu = nullptr;  ///< the country panel
    Label* subject = nullptr;          ///< the shown item's name; the purchase and reward read it
    Label* desc = nullptr;
    Label* price = nullptr;
    /// View state: 0 at rest, 1 to 3 a list open, 4 rotor out with no list, 5 item panel, 6 item
    /// and country panels.
    std::int32_t which = 0;

    // How a purchase answers the player (none of it changes what is bought or stored): a chime
    // when the item is bought, and when the balance does not cover it the refusal and a shake
    // of the price label (a Shake on its object) with `refusal`'s message; the buy button of an
    // item the balance does not cover is dimmed.
    SoundSource* purchaseSound = nullptr;
    SoundSource* refusalSound = nullptr;
    Toast* refusal = nullptr;

    void onCreate() override;
    void onAfterFrame() override;

    /// Shows the preview of the equipped ball.
    void getAnys();

    void ballClick();
    void trailClick();
    void platformsClick();

    void selectBall1();
    void selectBall2();
    void selectBall3();
    void selectBall4();
    void selectBall5();
    void selectTrails1();
    void selectTrails2();
    void selectTrails3();
    void selectTrails4();
    void selectTrails5();
    void selectPlatforms1();
    void selectPlatforms2();
    void selectPlatforms3();
    void selectPlatforms4();
    void selectPlatforms5();

    /// Pays for the shown item and equips it, when the balance covers its price.
    void buySystem();

    void TrailTurkey();
    void TrailUSA();
    void TrailRussia();
    void TrailChina();
    void TrailIndia();
    void TrailItaly();

    /// Changes nothing: the video is started by AdmobShop::WatchAd, which also grants the item.
    void watchAd();

  private:
    void dimUnaffordable();
    std::array<SceneObject*, 5> previews(ItemCategory category) const;
    std::array<SceneObject*, 6> countries() const;
    void openTab(ItemCategory category, std::int32_t view, SceneObject* group);
    void select(ItemCategory category, int slot);
    void chooseCountry(int country);
};

}  // namespace ch
