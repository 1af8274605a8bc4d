#pragma once

#include <optional>

#include "platform/Behaviour.h"
#include "platform/Language.h"

namespace ch {

/// The best-score label of the main menu: a caption in the display language and the stored
/// best score. Writes into the Label of its own object, again when the language changes.
class GetScore : public Behaviour {
  public:
    void onCreate() override;
    void onAfterFrame() override;

  private:
    std::optional<SystemLanguage> shown_;
};

}  // namespace ch
