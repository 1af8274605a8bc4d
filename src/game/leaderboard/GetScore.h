#pragma once

#include "platform/Behaviour.h"

namespace ch {

/// The best-score label of the main menu: a caption in the display language and the stored
/// best score. Writes into the Label of its own object.
class GetScore : public Behaviour {
  public:
    void onCreate() override;
};

}  // namespace ch
