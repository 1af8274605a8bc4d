#pragma once

#include <string>

#include "engine/window/Letterbox.h"

// What the SDL window leaves to the machine it runs on: whether there is a screen to show it
// on, and which GL context it asks for. The desktop's answers are in WindowPlatform.cpp, the
// browser's in engine/web/.

namespace ch {

/// False, with `error` set to one line saying why, when no window could be seen anywhere.
/// Called before SDL's video starts.
bool windowDisplayReachable(std::string& error);
/// Sets SDL's GL attributes for the context to come (after video started, before the window).
void requestGlContext();
/// The context's name for messages ("OpenGL 3.3").
const char* glContextName();
/// The swap interval to ask the driver for when the game asks for `count` vertical blanks a
/// frame (0, 1 or 2).
int swapIntervalFor(int count);
/// The room at the window's edges that the platform keeps (window pixels): none on a desktop,
/// the page's env(safe-area-inset-*) in the browser. Cheap enough to ask every frame.
SafeArea safeAreaInsets();

/// Where the entry that has the keyboard lies in the window and what it takes.
struct TextFieldPlace {
    int x = 0;  ///< window pixels (CSS pixels in the page) from the window's left edge
    int y = 0;  ///< from the window's top edge
    int width = 0;
    int height = 0;
    int fontPixels = 16;    ///< the entry's text height in the same pixels
    int maxCharacters = 0;  ///< characters the entry holds at most; 0: no limit
};

/// Starts or stops text input for an entry that holds `text`, lying at `place`: SDL's on the
/// desktop (its input method's window placed by the entry), the page's own text field in the
/// browser, laid exactly over the entry's box with the entry's limit (so that a phone's
/// keyboard opens, and the text typed there is the text the entry takes).
void showTextInput(bool on, const std::string& text, const TextFieldPlace& place);

}  // namespace ch
