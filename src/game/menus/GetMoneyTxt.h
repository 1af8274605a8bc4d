#pragma once

#include "platform/Behaviour.h"

namespace ch {

/// The label that shows the crystal balance.
class GetMoneyTxt : public Behaviour {
  public:
    void onFrame() override;
};

}  // namespace ch
