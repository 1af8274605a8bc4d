#pragma once

#include <string>

#include "platform/Behaviour.h"
#include "platform/Label.h"
#include "platform/Language.h"

namespace ch {

/// The three power-ups the upgrade shop raises.
enum class PowerUpKind { Jetpack, DoubleJump, X2Speed };

/// The line under an upgrade row's cost that says what the next level gives in a run ("Next:
/// double score for 14 s"), and at the top level what that one gives ("MAX: ..."); it follows the
/// stored level and the display language after every frame. It only shows: nothing of the
/// shop's purchase reads it.
class UpgradeNote : public Behaviour {
  public:
    Label* note = nullptr;
    PowerUpKind kind = PowerUpKind::Jetpack;

    /// The note for a power-up at `level` (0 to 8); "" for any other level.
    static std::string text(PowerUpKind kind, int level, SystemLanguage language);

    void onAfterFrame() override;

  private:
    // What the note shows now, so a frame that changes neither makes no text.
    int shownLevel_ = -1;
    SystemLanguage shownIn_ = SystemLanguage::Other;
};

}  // namespace ch
