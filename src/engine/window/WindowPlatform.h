#pragma once

#include <string>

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
/// Starts or stops text input for an entry that holds `text`: SDL's on the desktop, the page's
/// own text field in the browser (so that a phone's keyboard opens).
void showTextInput(bool on, const std::string& text);

}  // namespace ch
