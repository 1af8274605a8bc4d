/*
 * Turns raw mouse and finger events into pointer events on the canvas, dropping those that fit no
 * press it knows of. A Down records the pointer and its id, Move and Up look that record up, and
 * Up or cancelAll() removes it. Positions pass through the letterbox and then onto the grid, so
 * the window's size must be set before events are mapped.
 */
#include "engine/window/PointerMapper.h"

#include <algorithm>

#include "bridge/GlmBridge.h"

namespace ch {

// The lowest id that neither a finger nor the pressed mouse holds: with 0 and 2 in use the next
// finger gets 1.
int PointerMapper::freeId() const {
    for (int id = 0;; ++id) {
        const bool taken = (mouseDown_ && id == mouseDownId_) ||
                           std::any_of(fingers_.begin(), fingers_.end(),
                                       [id](const auto& f) { return f.second == id; });
        if (!taken) {
            return id;
        }
    }
}

Vec2 PointerMapper::onGrid(Vec2 at) {
    // With 4 steps a unit, 10.3 becomes 41.2, rounds to 41 and comes back as 10.25.
    return fromGlm(glm::round(toGlm(at * kGrid))) / kGrid;
}

int PointerMapper::activeCount() const {
    return static_cast<int>(fingers_.size()) + (mouseDown_ ? 1 : 0);
}

std::optional<PointerEvent> PointerMapper::map(const RawPointer& raw) {
    using Kind = PointerEvent::Kind;
    if (raw.source == RawPointer::Source::Mouse) {
        const Vec2 at = onGrid(box_.toCanvas(raw.position));
        switch (raw.action) {
            case RawPointer::Action::Down:
                // Only the left button is a finger; a second press while down changes nothing.
                if (raw.id != 1 || mouseDown_) {
                    return std::nullopt;
                }
                mouseDown_ = true;
                // The id is fixed for the whole press, so changing mouseActsAsTouch midway still
                // ends it under the id it began with.
                mouseDownId_ = mouseId();
                mouseAt_ = at;
                return PointerEvent{Kind::Down, mouseDownId_, at};
            case RawPointer::Action::Move:
                // Movement that stays on the same grid point makes no event.
                if (!mouseDown_ || at == mouseAt_) {
                    return std::nullopt;
                }
                mouseAt_ = at;
                return PointerEvent{Kind::Move, mouseDownId_, at};
            case RawPointer::Action::Up:
                if (raw.id != 1 || !mouseDown_) {
                    return std::nullopt;
                }
                mouseDown_ = false;
                return PointerEvent{Kind::Up, mouseDownId_, at};
        }
        return std::nullopt;
    }

    // Fingers come as shares of the window, so they are brought to pixels before the letterbox
    // sees them.
    const Vec2 pixel(raw.position.x * static_cast<float>(box_.windowWidth),
                     raw.position.y * static_cast<float>(box_.windowHeight));
    const Vec2 at = onGrid(box_.toCanvas(pixel));
    auto it = std::find_if(fingers_.begin(), fingers_.end(),
                           [&](const auto& f) { return f.first == raw.id; });
    switch (raw.action) {
        case RawPointer::Action::Down: {
            if (it != fingers_.end()) {
                return std::nullopt;
            }
            const int id = freeId();
            fingers_.emplace_back(raw.id, id);
            return PointerEvent{Kind::Down, id, at};
        }
        case RawPointer::Action::Move:
            if (it == fingers_.end()) {
                return std::nullopt;
            }
            return PointerEvent{Kind::Move, it->second, at};
        case RawPointer::Action::Up: {
            if (it == fingers_.end()) {
                return std::nullopt;
            }
            const int id = it->second;
            fingers_.erase(it);
            return PointerEvent{Kind::Up, id, at};
        }
    }
    return std::nullopt;
}

std::vector<PointerEvent> PointerMapper::cancelAll() {
    std::vector<PointerEvent> out;
    if (mouseDown_) {
        out.push_back({PointerEvent::Kind::Cancel, mouseDownId_, mouseAt_});
        mouseDown_ = false;
    }
    for (const auto& f : fingers_) {
        // A finger's last place is not stored, so its Cancel carries the canvas centre; only the
        // mouse's Cancel has a real position.
        out.push_back({PointerEvent::Kind::Cancel, f.second, Vec2(0.0f)});
    }
    // Once forgotten, a late Move or Up of these fingers finds no entry and makes no event.
    fingers_.clear();
    return out;
}

}  // namespace ch
