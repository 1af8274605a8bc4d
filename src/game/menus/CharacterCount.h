#pragma once

#include "platform/Behaviour.h"
#include "platform/Label.h"
#include "platform/TextEntry.h"

namespace ch {

/// Beside a text entry with a character limit: how many characters it holds of how many it takes
/// ("5/16"), in the warning colour once it is full, so a name cut at the limit is never a
/// surprise. It follows what is typed (on a page too, whose field hands the entry each change).
class CharacterCount : public Behaviour {
  public:
    TextEntry* entry = nullptr;
    Label* count = nullptr;
    Color normalColor;
    Color fullColor;

    void onFrame() override;

  private:
    int shown_ = -1;  ///< the count the label shows, so an unchanged one makes no text
};

}  // namespace ch
