/*
 * Compares the engine's language and run state with what the page was last told and calls the
 * page's JavaScript hooks on a difference; the constructor sends the language once regardless.
 */
#include "app/web/PageSignals.h"

#include <emscripten/emscripten.h>

#include "engine/Engine.h"

namespace ch {

namespace {
// The run scene's index.
constexpr int kRunScene = 1;
}  // namespace

PageSignals::PageSignals(const Engine& engine) : engine_(engine) {
    tellLanguage();
}

void PageSignals::tellLanguage() {
    // The page's words follow the game's: Turkish, else English.
    told_ = engine_.language();
    const char* code = told_ == SystemLanguage::Turkish ? "tr" : "en";
    EM_ASM(
        {
            if (Module.chLanguage)
                Module.chLanguage(UTF8ToString($0));
        },
        code);
}

void PageSignals::update(float, std::span<const PointerEvent>) {
    if (engine_.language() != told_) {
        tellLanguage();
    }
    const bool on = engine_.sceneIndex() == kRunScene &&
                    engine_.pauseScreen().state() != PauseScreen::State::Paused;
    // runActive_ starts false, so scene 0 sends nothing, entering scene 1 unpaused sends 1, and
    // pausing there sends 0.
    if (on == runActive_) {
        return;
    }
    runActive_ = on;
    EM_ASM(
        {
            if (Module.chRunActive)
                Module.chRunActive($0 != 0);
        },
        on ? 1 : 0);
}

}  // namespace ch
