#pragma once

#include <functional>

// Who calls the window's frames: the desktop runs its own loop, the browser calls one frame per
// animation frame. The desktop's way is in FrameLoop.cpp, the browser's in app/web/.

namespace ch {

/// Calls `frame` until it returns false, then `done`. In the browser it returns at once and
/// the frames come from the page's animation frames; nothing after the call in the caller runs
/// before `done`, which is where whatever follows the loop belongs.
void runFrameLoop(std::function<bool()> frame, std::function<void()> done);
/// How long a held loop (hidden or unfocused window) may wait for the next event, in seconds.
double heldPollSeconds();
/// Whether closing the window or the back key outside a text field ends the game (in the
/// browser the tab has its own close, and the game has no end of its own).
bool playerCanQuit();
/// Tells the platform the first frame is on the screen (the page then drops its loading bar).
void firstFrameShown();
/// Lets `seconds` of real time pass before the next frame, where the loop paces itself.
void paceFrame(double seconds);
/// Runs `job` once the frame just drawn is on the screen: at once on the desktop, whose swap
/// has shown it; in the browser after the animation frame has returned, which shows it.
void afterFrameShown(std::function<void()> job);

}  // namespace ch
