#pragma once

#include "platform/Behaviour.h"
#include "platform/Label.h"

namespace ch {

/// The note beside the anti-aliasing drop-down when the device cannot give the multisampling
/// chosen: what it gives instead ("This device: 4X at most", or that it has none). The choice
/// stays stored as it is; the note is empty while the device gives what was asked.
class MsaaNote : public Behaviour {
  public:
    Label* note = nullptr;

    void onFrame() override;
};

}  // namespace ch
