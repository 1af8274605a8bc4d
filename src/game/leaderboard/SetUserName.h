#pragma once

#include "platform/Behaviour.h"
#include "platform/Label.h"
#include "platform/TextEntry.h"

namespace ch {

/// The user-name entry of the main menu: a confirmed name replaces the old name's row on the
/// leaderboard by one under the new name. The build's gift code, typed once, also gives 2000
/// crystals.
class SetUserName : public Behaviour {
  public:
    TextEntry* inp = nullptr;      ///< where the player types the new name
    Label* userNameTxt = nullptr;  ///< shows the stored user name

    void onCreate() override;
    /// The entry's confirm action: the gift code first, then the change of name.
    void setUserName();
};

}  // namespace ch
