#pragma once

#include <optional>
#include <string>

#include "platform/Behaviour.h"
#include "platform/Language.h"

namespace ch {

/// A text label whose text follows the display language (any other language keeps the scene's
/// text), also when the player changes it in the settings: the label takes the new language
/// after that frame.
class TranslateLang : public Behaviour {
  public:
    std::string turkishTranslate;
    std::string englishTranslate;

    void onCreate() override;
    void onAfterFrame() override;

  private:
    void apply();
    std::optional<SystemLanguage> shown_;  ///< the language the label was last given
};

}  // namespace ch
