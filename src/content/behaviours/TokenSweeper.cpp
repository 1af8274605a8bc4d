#include "content/behaviours/TokenSweeper.h"

namespace ch {

namespace {
// Tokens pass the sweeping line slowly; looking twice a second is plenty (frames).
constexpr int kSweepEvery = 30;
}  // namespace

void TokenSweeper::onFrame() {
    if (column == nullptr || ball == nullptr || ++frames_ % kSweepEvery != 0) {
        return;
    }
    const float line = ball->position().z - behind;
    for (SceneObject* child : column->children()) {
        if (child->compareTag("token") && !child->destroyed() && child->position().z < line) {
            child->destroy();
        }
    }
}

}  // namespace ch
