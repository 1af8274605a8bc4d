#pragma once

#include <string>

#include "platform/Behaviour.h"
#include "platform/Label.h"
#include "platform/Language.h"
#include "platform/PanelGroup.h"
#include "platform/ParticleEffect.h"

namespace ch {

class Player;

/// What a run shows a player who plays well, and nothing more: a flash of light round each
/// platform landed on (the dust alone is hard to see from the chase camera), a word of praise
/// for a run of landings in a row, a line across the course where the score will pass the best
/// one, and NEW BEST over the run once it does, and on the final card a NEW BEST that beats like
/// a heart. It reads the run (the ball controller and the best stored when it began) and moves
/// only its own objects, all of them show-only: a run computes what it computes without it, and
/// its state hash is the same.
class RunCheer : public Behaviour {
  public:
    const Player* player = nullptr;
    /// The column, whose children the course's platforms are.
    const SceneObject* column = nullptr;
    /// A frame of glowing bars that is posed on a platform as the ball lands on it, then
    /// swells and fades; sparks burst from it.
    SceneObject* landingFlash = nullptr;
    ParticleEffect* landingSparks = nullptr;
    /// A frame of glowing bars round the column, turned as the column is, at the best score's
    /// place; sparks burst from the ball as it passes.
    SceneObject* bestLine = nullptr;
    ParticleEffect* bestSparks = nullptr;
    PanelGroup* praise = nullptr;
    Label* praiseWord = nullptr;
    Label* praiseCount = nullptr;
    PanelGroup* newBest = nullptr;
    Label* newBestWord = nullptr;
    /// The final card's NEW BEST, which beats while it shows.
    Label* finalNewBest = nullptr;

    /// The word for `streak` landings in a row: at 10, 25, 50, 75, 100 and every 50 after;
    /// "" for any other count.
    static std::string praiseFor(int streak, SystemLanguage language);
    /// "10 IN A ROW", "ÜST ÜSTE 10".
    static std::string inARow(int streak, SystemLanguage language);
    /// The text over the run when its best is passed.
    static std::string newBestText(SystemLanguage language);

    /// Real seconds the praise and NEW BEST stand, before they fade over kFadeSeconds.
    static constexpr float kPraiseSeconds = 1.1f;
    static constexpr float kNewBestSeconds = 2.4f;
    static constexpr float kFadeSeconds = 0.4f;
    /// Real seconds a landing's flash lasts.
    static constexpr float kFlashSeconds = 0.4f;

    void onCreate() override;
    void onFrame() override;

    /// For tests: the landings in a row now, and where the best score's line stands (world z),
    /// if it shows.
    int streak() const { return streak_; }
    bool bestLineShown() const;
    bool bestPassed() const { return passed_; }
    float bestLineZ() const { return lineZ_; }

  private:
    void landed();
    void followBest(float ballZ, float score, float realSeconds);
    void fadeIn(PanelGroup* group, Label* word, float shown, float stands, float baseSize);

    float best_ = 0.0f;  ///< stored when the run began
    std::int32_t money_ = 0;
    int streak_ = 0;
    float flashAge_ = -1.0f;  ///< real seconds since the last flash; < 0 none
    float praiseAge_ = -1.0f;
    float newBestAge_ = -1.0f;
    float heartbeat_ = 0.0f;  ///< real seconds the final card's NEW BEST has shown
    float praiseSize_ = 0.0f;
    float newBestSize_ = 0.0f;
    float finalSize_ = 0.0f;
    // The best score's line: measured from the ball's first running frame.
    bool measuring_ = false;
    float startZ_ = 0.0f;
    float startScore_ = 0.0f;
    bool lineSet_ = false;
    bool passed_ = false;
    float lineZ_ = 0.0f;
};

}  // namespace ch
