#pragma once

#include <string>

#include "platform/Behaviour.h"

namespace ch {

/// A text label whose text follows the display language (any other language keeps the scene's
/// text).
class TranslateLang : public Behaviour {
  public:
    std::string turkishTranslate;
    std::string englishTranslate;

    void onCreate() override;
};

}  // namespace ch
