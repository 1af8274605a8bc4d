/*
 * Holds a clip and its volume, both open to change between plays, and counts the play requests.
 */
#pragma once

#include <memory>

#include "platform/Assets.h"
#include "platform/Component.h"

namespace ch {

/// A sound the game plays on demand.
class SoundSource : public Component {
  public:
    SoundSource() = default;
    explicit SoundSource(std::shared_ptr<const SoundClip> c, float v = 1.0f)
        : clip(std::move(c)), volume(v) {}

    std::shared_ptr<const SoundClip> clip;
    float volume = 1.0f;  ///< 0..1

    void play();
    // Calls to play() since construction, including those made while clip was null.
    int playCount() const { return plays_; }

  private:
    int plays_ = 0;
};

}  // namespace ch
