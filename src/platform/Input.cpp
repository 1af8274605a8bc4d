#include "platform/Input.h"

#include <algorithm>

namespace ch {

float Input::axis(std::string_view name) const {
    return name == "Mouse X" ? mouseX_ : 0.0f;
}

void Input::clear() {
    touches_.clear();
    deferred_.clear();
    primaryDown_ = false;
    mouseX_ = 0.0f;
}

void Input::update(const std::vector<PointerEvent>& events) {
    const std::size_t carried = carryTouches();
    primaryDown_ = false;
    // Events held back from the last frame come first, in the order they were reported.
    pending_.clear();
    pending_.swap(deferred_);
    pending_.insert(pending_.end(), events.begin(), events.end());
    for (const PointerEvent& e : pending_) {
        if (e.pointerId == PointerEvent::kPlainMouse) {
            primaryDown_ = primaryDown_ || e.kind == PointerEvent::Kind::Down;
            continue;
        }
        apply(e, carried);
    }
    mouseX_ = 0.0f;
    if (!touches_.empty() && touches_.front().phase == TouchPhase::Moved) {
        mouseX_ = touches_.front().deltaPosition.x / kCanvasWidth * mouseXPerCanvasWidth;
    }
}

std::size_t Input::carryTouches() {
    // Fingers that lifted last frame are gone now; the others stand still until they move.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    framePositions_.clear();
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2(0.0f);
        framePositions_.push_back(t.position);
    }
    return touches_.size();
}

void Input::apply(const PointerEvent& e, std::size_t carried) {
    // Once one event of a finger waits for the next frame, the rest of it waits too.
    const bool waiting = std::any_of(deferred_.begin(), deferred_.end(),
                                     [&e](const auto& d) { return d.pointerId == e.pointerId; });
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&e](const Touch& t) { return t.fingerId == e.pointerId; });
    const bool lifted = it != touches_.end() &&
                        (it->phase == TouchPhase::Ended || it->phase == TouchPhase::Canceled);
    const bool lift = e.kind == PointerEvent::Kind::Up || e.kind == PointerEvent::Kind::Cancel;
    // A finger that went down in this frame lifts in the next one, so the press is seen for a
    // whole frame; a finger that lifted in this frame comes down again in the next one.
    if (waiting || (lift && it != touches_.end() && it->phase == TouchPhase::Began) ||
        (e.kind == PointerEvent::Kind::Down && lifted)) {
        deferred_.push_back(e);
        return;
    }
    switch (e.kind) {
        case PointerEvent::Kind::Down:
            if (it == touches_.end()) {
                touches_.push_back(Touch{e.pointerId, e.position, Vec2(0.0f), TouchPhase::Began});
                if (touches_.size() == 1) {
                    primaryDown_ = true;
                }
            }
            break;
        case PointerEvent::Kind::Move:
            if (it != touches_.end() && !lifted) {
                const std::size_t i = static_cast<std::size_t>(it - touches_.begin());
                const Vec2 start = i < carried ? framePositions_[i] : it->position;
                it->position = e.position;
                if (it->phase != TouchPhase::Began) {
                    it->deltaPosition = it->position - start;
                    it->phase = it->deltaPosition == Vec2(0.0f) ? TouchPhase::Stationary
                                                                : TouchPhase::Moved;
                }
            }
            break;
        case PointerEvent::Kind::Up:
        case PointerEvent::Kind::Cancel:
            if (it != touches_.end() && !lifted) {
                // A cancelled finger reports no place of its own: it stays where it was.
                if (e.kind == PointerEvent::Kind::Up) {
                    it->position = e.position;
                }
                it->phase =
                    e.kind == PointerEvent::Kind::Up ? TouchPhase::Ended : TouchPhase::Canceled;
            }
            break;
    }
}

}  // namespace ch
