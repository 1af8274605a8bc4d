#include "engine/window/WindowPlatform.h"

#include <SDL.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstring>

namespace ch {

// The page's canvas is always there to draw on.
bool windowDisplayReachable(std::string&) {
    return true;
}

void requestGlContext() {
    // WebGL2 is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    // WebGL resolves a multisampled framebuffer into the canvas only when the formats match, and
    // the renderer's targets are RGBA: the canvas needs its alpha channel too.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
}

const char* glContextName() {
    return "WebGL2";
}

// A page shows at most one frame per animation frame: without a blank to wait for, SDL would run
// the frames on timers as fast as they go, costing a phone's battery for frames nobody sees.
int swapIntervalFor(int count) {
    return count < 1 ? 1 : count;
}

// The page keeps the safe area's insets in CSS pixels, the window's own units (web/shell.js
// measures env(safe-area-inset-*) whenever the page changes size).
SafeArea safeAreaInsets() {
    const auto inset = [](int side) {
        return EM_ASM_INT(
            {
                const a = Module.chSafeArea;
                return a && a.length == 4 ? Math.round(a[$0]) : 0;
            },
            side);
    };
    return {inset(0), inset(1), inset(2), inset(3)};
}

void showTextInput(bool on, const std::string& text, const TextFieldPlace& place) {
    if (on) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
    // The page lays its field over the entry's box: CSS pixels of the canvas, which fills the
    // page from its top-left corner (x, y, width, height, the text's height, the limit).
    EM_ASM(
        {
            if (Module.chTextEntry)
                Module.chTextEntry($0 != 0, UTF8ToString($1), [ $2, $3, $4, $5, $6, $7 ]);
        },
        on ? 1 : 0, text.c_str(), place.x, place.y, place.width, place.height, place.fontPixels,
        place.maxCharacters);
}

// The page's text field hands what the player typed to the window as SDL's own text and key
// events, so it reaches the entry the way a desktop keyboard's does.
extern "C" EMSCRIPTEN_KEEPALIVE void ch_web_text(const char* text) {
    // SDL's text events hold at most 31 bytes; longer text goes in pieces cut between
    // characters (never inside a UTF-8 sequence).
    const std::size_t size = std::strlen(text);
    std::size_t at = 0;
    while (at < size) {
        std::size_t end = std::min(size, at + SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
        while (end < size && end > at && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            --end;
        }
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::memcpy(e.text.text, text + at, end - at);
        SDL_PushEvent(&e);
        at = end;
    }
}

/// The page covers the game (a phone held sideways) with 1 and shows it again with 0: the window
/// holds the game as when it is hidden, and a run counts 3-2-1 when it comes back.
extern "C" EMSCRIPTEN_KEEPALIVE void ch_web_hold(int covered) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = covered != 0 ? SDL_WINDOWEVENT_HIDDEN : SDL_WINDOWEVENT_SHOWN;
    SDL_PushEvent(&e);
}

/// 1 Backspace, 2 Enter, 3 Escape.
extern "C" EMSCRIPTEN_KEEPALIVE void ch_web_key(int key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key == 1 ? SDLK_BACKSPACE : key == 2 ? SDLK_RETURN : SDLK_ESCAPE;
    SDL_PushEvent(&e);
}

}  // namespace ch
