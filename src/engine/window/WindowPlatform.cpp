#include "engine/window/WindowPlatform.h"

#include <SDL.h>

namespace ch {

bool windowDisplayReachable(std::string& error) {
    const auto unset = [](const char* name) {
        const char* v = SDL_getenv(name);
        return v == nullptr || v[0] == '\0';
    };
    // No desktop to show a window on (and no driver asked for by name, such as a console's):
    // say so before SDL probes its way to a window nobody sees.
    if (unset("DISPLAY") && unset("WAYLAND_DISPLAY") && unset("SDL_VIDEODRIVER")) {
        error =
            "cannot open a window: no display found (DISPLAY and WAYLAND_DISPLAY are unset); "
            "run with --headless to play without one";
        return false;
    }
    return true;
}

void requestGlContext() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
}

const char* glContextName() {
    return "OpenGL 3.3";
}

int swapIntervalFor(int count) {
    return count;
}

SafeArea safeAreaInsets() {
    return {};
}

void showTextInput(bool on, const std::string&, const TextFieldPlace& place) {
    if (on) {
        // An input method's candidates open beside the entry, not over it.
        SDL_Rect rect{place.x, place.y, place.width, place.height};
        SDL_SetTextInputRect(&rect);
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

}  // namespace ch
