/*
 * Turns queued operations and raw pointer events into effects on widgets. Callers only append
 * commands; process() runs them at the next call, before that frame's pointer events, and checks
 * reachability at that moment rather than when they were asked for. A pointer is tied to the
 * widget it went down on until it goes up or is cancelled, so drags and releases refer to that
 * widget. Captures, open lists, focus and the queue hold raw pointers, which componentRemoved()
 * must drop when a component goes away.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/SimulationTap.h"
#include "engine/scene/EngineScene.h"
#include "engine/ui/UiTree.h"
#include "platform/AudioOut.h"
#include "platform/BackKey.h"
#include "platform/Button.h"
#include "platform/Dropdown.h"
#include "platform/Game.h"
#include "platform/Scene.h"
#include "platform/SceneObject.h"
#include "platform/Slider.h"
#include "platform/TextEntry.h"

namespace ch {

bool UiSystem::reachable(const Widget& widget) {
    return widget.isLive() && ui::ownInteractable(widget) &&
           ui::groupsInteractable(widget.object());
}

// The tap hears the request when it is made, even if the button later proves unreachable and
// nothing happens.
void UiSystem::press(Button& button) {
    if (tap_ != nullptr) {
        tap_->press(button);
    }
    queue_.emplace_back(Press{&button});
}
void UiSystem::choose(Dropdown& dropdown, int index) {
    if (tap_ != nullptr) {
        tap_->choose(dropdown, index);
    }
    queue_.emplace_back(Choose{&dropdown, index});
}
void UiSystem::slide(Slider& slider, float value) {
    if (tap_ != nullptr) {
        tap_->slide(slider, value);
    }
    queue_.emplace_back(Slide{&slider, value});
}
void UiSystem::type(TextEntry& entry, std::string utf8) {
    if (tap_ != nullptr) {
        tap_->type(entry, utf8);
    }
    queue_.emplace_back(Type{&entry, std::move(utf8)});
}
void UiSystem::textInput(std::string utf8) {
    if (tap_ != nullptr) {
        tap_->text(utf8);
    }
    queue_.emplace_back(TextIn{std::move(utf8)});
}
void UiSystem::key(Key key) {
    // Back is left out because the tap is not told of it here; of the two keys left, true means
    // Enter and false means Backspace.
    if (tap_ != nullptr && key != Key::Back) {
        tap_->key(key == Key::Enter);
    }
    queue_.emplace_back(KeyIn{key});
}

void UiSystem::sound(const Widget& widget) const {
    // There is no scene before the first process() or after reset(), and a widget without a press
    // sound stays silent.
    if (scene_ != nullptr && widget.pressSound) {
        scene_->game().audio().play(*widget.pressSound, 1.0f);
    }
}

// Drops the pointers without touching the widgets' own held, open or focused flags. The tap stays
// connected for the next scene.
void UiSystem::reset() {
    queue_.clear();
    captured_.clear();
    open_.clear();
    focused_ = nullptr;
    scene_ = nullptr;
}

// Compares addresses only, so nothing is called on the component being removed.
void UiSystem::componentRemoved(Component& component) {
    std::erase_if(captured_, [&](const Capture& c) { return c.widget == &component; });
    std::erase(open_, &component);
    if (focused_ == &component) {
        focused_ = nullptr;
    }
    std::erase_if(queue_, [&](const Command& c) {
        return std::visit(
            [&](const auto& cmd) {
                using T = std::decay_t<decltype(cmd)>;
                if constexpr (std::is_same_v<T, Press>) {
                    return static_cast<Component*>(cmd.button) == &component;
                } else if constexpr (std::is_same_v<T, Choose>) {
                    return static_cast<Component*>(cmd.dropdown) == &component;
                } else if constexpr (std::is_same_v<T, Slide>) {
                    return static_cast<Component*>(cmd.slider) == &component;
                } else if constexpr (std::is_same_v<T, Type>) {
                    return static_cast<Component*>(cmd.entry) == &component;
                } else {
                    // Typed text and keys name no widget; they go to whatever has focus when they
                    // run, so they stay queued.
                    return false;
                }
            },
            c);
    });
}

void UiSystem::run(const Command& command) {
    std::visit(
        [this](const auto& cmd) {
            using T = std::decay_t<decltype(cmd)>;
            if constexpr (std::is_same_v<T, Press>) {
                if (reachable(*cmd.button)) {
                    sound(*cmd.button);
                    // Copy: an action may bind more actions or end the scene's use of the button.
                    const auto actions = cmd.button->actions();
                    for (const auto& action : actions) {
                        action();
                    }
                }
            } else if constexpr (std::is_same_v<T, Choose>) {
                // Works whether or not the list is open: the value is set directly, and an open
                // list closes with it.
                if (reachable(*cmd.dropdown)) {
                    sound(*cmd.dropdown);
                    cmd.dropdown->setValue(cmd.index);
                    cmd.dropdown->open = false;
                    std::erase(open_, cmd.dropdown);
                }
            } else if constexpr (std::is_same_v<T, Slide>) {
                if (reachable(*cmd.slider)) {
                    cmd.slider->setValue(cmd.value);
                }
            } else if constexpr (std::is_same_v<T, Type>) {
                if (reachable(*cmd.entry)) {
                    cmd.entry->typeText(cmd.text);
                }
            } else if constexpr (std::is_same_v<T, TextIn>) {
                // Text that arrives while no reachable entry has focus is dropped, not kept for a
                // later one.
                if (focused_ != nullptr && reachable(*focused_)) {
                    focused_->typeText(cmd.text);
                }
            } else if constexpr (std::is_same_v<T, KeyIn>) {
                if (cmd.key == Key::Back) {
                    back();
                    return;
                }
                if (focused_ == nullptr || !reachable(*focused_)) {
                    return;
                }
                switch (cmd.key) {
                    case Key::Backspace:
                        focused_->backspace();
                        break;
                    case Key::Enter: {
                        // Enter is done with the field: what it holds goes, and the keyboard
                        // with it (a phone's closes).
                        TextEntry* entry = focused_;
                        // Focus is cleared before submit(), so focused() already returns nullptr
                        // while the submission runs, and focus given during it is not wiped
                        // afterwards.
                        entry->focused = false;
                        focused_ = nullptr;
                        entry->submit();
                        break;
                    }
                    case Key::Back:
                        break;
                }
            }
        },
        command);
}

void UiSystem::process(const EngineScene& scene, const std::vector<PointerEvent>& events) {
    scene_ = &scene;
    // A field that was hidden or switched off gives the keyboard up (and the on-screen keyboard
    // goes with it).
    if (focused_ != nullptr && !reachable(*focused_)) {
        focused_->focused = false;
        focused_ = nullptr;
    }
    // Commands may queue more (an action pressing another button); those wait a frame.
    std::vector<Command> commands;
    // Swapping leaves queue_ empty, so commands added while these run neither join this loop nor
    // invalidate its iteration.
    commands.swap(queue_);
    for (const Command& c : commands) {
        run(c);
    }
    for (const PointerEvent& e : events) {
        switch (e.kind) {
            case PointerEvent::Kind::Down:
                pointerDown(scene, e);
                break;
            case PointerEvent::Kind::Move:
                pointerMove(e);
                break;
            case PointerEvent::Kind::Up:
                pointerUp(e);
                break;
            case PointerEvent::Kind::Cancel:
                // A cancelled pointer loses its capture without pressing anything; a button must
                // also be told that it is no longer held.
                if (auto it = captureOf(e.pointerId); it != captured_.end()) {
                    if (auto* b = dynamic_cast<Button*>(it->widget)) {
                        b->held = false;
                    }
                    captured_.erase(it);
                }
                break;
        }
    }
}

// Each call undoes one layer: open lists first, then text focus, then a BackKey. With a list open
// and a field focused, it takes two calls to clear both and a third to reach a BackKey.
void UiSystem::back() {
    if (!open_.empty()) {
        for (Dropdown* d : open_) {
            d->open = false;
        }
        open_.clear();
        return;
    }
    if (focused_ != nullptr) {
        focused_->focused = false;
        focused_ = nullptr;
        return;
    }
    if (scene_ == nullptr) {
        return;
    }
    const std::vector<Widget*>& widgets = order_.walk(*scene_);
    // Walks from last drawn to first, so the topmost eligible key wins and those beneath it are
    // not tried.
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
        auto* key = dynamic_cast<BackKey*>(*it);
        // What the player cannot see is not what the key goes back from.
        if (key == nullptr || !key->isLive() || !ui::groupsInteractable(key->object()) ||
            ui::effectiveOpacity(key->object()) <= 0.0f) {
            continue;
        }
        // The linked button goes through the usual reachability check and sound. If it is
        // unreachable its press does nothing, but the key's own actions below still run.
        if (key->presses != nullptr) {
            run(Press{key->presses});
        }
        // Copy: an action may change the scene's keys.
        const auto actions = key->actions();
        for (const auto& action : actions) {
            action();
        }
        return;
    }
}

// Passing nullptr closes every list. The exception stays in open_ only if it was already there; it
// is not opened by this.
void UiSystem::closeDropdowns(const Dropdown* except) {
    for (Dropdown* d : open_) {
        if (d != except) {
            d->open = false;
        }
    }
    std::erase_if(open_, [&](Dropdown* d) { return d != except; });
}

void UiSystem::pointerDown(const EngineScene& scene, const PointerEvent& e) {
    // An open list lies on top of everything else.
    for (Dropdown* d : open_) {
        for (int i = 0; i < static_cast<int>(d->options().size()); ++i) {
            // Option rows are tested before the widget walk, since they lie outside the caption's
            // rectangle. A press on a row ends here even if the drop-down is unreachable: the
            // lists close and the value stays.
            if (ui::dropdownOptionRect(*d, i).contains(e.position)) {
                if (reachable(*d)) {
                    sound(*d);
                    d->setValue(i);
                }
                closeDropdowns(nullptr);
                return;
            }
        }
    }
    const std::vector<Widget*>& widgets = order_.walk(scene);
    Widget* hit = nullptr;
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
        Widget* w = *it;
        // The topmost raycast target takes the press whether or not it is reachable, so a disabled
        // button still shields what lies beneath it.
        if (w->raycastTarget && ui::groupsBlockRaycasts(w->object()) &&
            ui::rectOf(*w).contains(e.position)) {
            hit = w;
            break;
        }
    }
    // The pressed drop-down's list is spared so that pointerUp() can toggle it shut; closing it
    // here would make the release open it again. A press on anything else, or on nothing, closes
    // all lists.
    closeDropdowns(dynamic_cast<Dropdown*>(hit));
    auto* entry = dynamic_cast<TextEntry*>(hit);
    if (focused_ != nullptr && focused_ != entry) {
        focused_->focused = false;
        focused_ = nullptr;
    }
    if (hit == nullptr || !reachable(*hit)) {
        return;
    }
    // Keeps one capture per pointer id: a second press with the same id replaces the widget
    // instead of adding an entry.
    if (auto it = captureOf(e.pointerId); it != captured_.end()) {
        it->widget = hit;
    } else {
        captured_.push_back({e.pointerId, hit});
    }
    // Sliders and entries respond on the way down; buttons and drop-downs wait for the release, so
    // sliding off before letting go calls them off.
    if (auto* b = dynamic_cast<Button*>(hit)) {
        b->held = true;
    } else if (auto* s = dynamic_cast<Slider*>(hit)) {
        s->setValue(ui::sliderValueAt(*s, e.position.x));
    } else if (entry != nullptr) {
        focused_ = entry;
        entry->focused = true;
    }
}

std::vector<UiSystem::Capture>::iterator UiSystem::captureOf(int pointerId) {
    return std::find_if(captured_.begin(), captured_.end(),
                        [&](const Capture& c) { return c.pointerId == pointerId; });
}

void UiSystem::pointerMove(const PointerEvent& e) {
    auto it = captureOf(e.pointerId);
    if (it == captured_.end()) {
        return;
    }
    // Only sliders follow a drag. The pointer may leave the slider's rectangle, as the value is
    // clamped to its range.
    if (auto* s = dynamic_cast<Slider*>(it->widget); s != nullptr && reachable(*s)) {
        s->setValue(ui::sliderValueAt(*s, e.position.x));
    }
}

void UiSystem::pointerUp(const PointerEvent& e) {
    auto it = captureOf(e.pointerId);
    if (it == captured_.end()) {
        return;
    }
    Widget* w = it->widget;
    // The capture is erased before any action runs, because an action may change captured_ and
    // invalidate the iterator.
    captured_.erase(it);
    const bool over = ui::rectOf(*w).contains(e.position);
    if (auto* b = dynamic_cast<Button*>(w)) {
        b->held = false;
        if (over) {
            // Runs at once instead of being queued, so the press takes effect in the same frame as
            // the release.
            run(Press{b});
        }
    } else if (auto* d = dynamic_cast<Dropdown*>(w); d != nullptr && over && reachable(*d)) {
        sound(*d);
        d->open = !d->open;
        if (d->open) {
            open_.push_back(d);
        } else {
            std::erase(open_, d);
        }
    }
}

}  // namespace ch
