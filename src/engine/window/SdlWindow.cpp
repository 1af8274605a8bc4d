/*
 * Opens the game's window with its OpenGL context through SDL and turns SDL's events into the
 * engine's WindowEvents. poll() drains SDL's queue through take(), which sends pointer events
 * through rawPointer() and the mapper, and then merges moves and adds cancels. The window size and
 * safe area held by the mapper are shared by pointer mapping, the text field's placement and the
 * drawable's insets, so updateWindowSize() has to run whenever either changes. Platform
 * differences, such as the context version and the swap interval, come from the WindowPlatform
 * functions.
 */
#include "engine/window/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/window/WindowPlatform.h"

namespace ch {

namespace {
// A finger's moves one after another, nothing of it between them, come to one: the last. The
// game reads where a finger is at the end of a frame, and the frame's replay keeps one move.
void coalesceMoves(std::vector<WindowEvent>& events) {
    // Only the next event of the same pointer decides whether a move goes. Down, Move, Move, Up of
    // one finger becomes Down, Move, Up, while another finger's events or a key in between do not
    // matter.
    auto isMove = [](const WindowEvent& e) {
        return e.kind == WindowEvent::Kind::Pointer && e.pointer.kind == PointerEvent::Kind::Move;
    };
    std::vector<WindowEvent> kept;
    kept.reserve(events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        const WindowEvent& e = events[i];
        bool later = false;
        if (isMove(e)) {
            for (std::size_t j = i + 1; j < events.size(); ++j) {
                const WindowEvent& f = events[j];
                if (f.kind == WindowEvent::Kind::Pointer &&
                    f.pointer.pointerId == e.pointer.pointerId) {
                    later = isMove(f);
                    // Stopping at the first event of this pointer keeps a move that comes before
                    // its Up or Down, so no move is merged across a press.
                    break;
                }
            }
        }
        if (!later) {
            kept.push_back(e);
        }
    }
    events.swap(kept);
}
// A pad beside the screen (relative or absolute), as opposed to a touch screen.
bool isTouchpad(SDL_TouchID device) {
    const SDL_TouchDeviceType type = SDL_GetTouchDeviceType(device);
    return type == SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE || type == SDL_TOUCH_DEVICE_INDIRECT_RELATIVE;
}

// SDL's error text can be empty, and the messages built from it still need something between their
// brackets.
std::string sdlError() {
    const char* e = SDL_GetError();
    return e != nullptr && e[0] != '\0' ? e : "unknown reason";
}
}  // namespace

// Returns null with `error` filled when any step fails. Up to the creation of `w` a failure has to
// shut SDL's video down by hand; after it, the destructor of `w` does so on each early return.
std::unique_ptr<SdlWindow> SdlWindow::open(const WindowConfig& config, std::string& error) {
    // Touches stay touches and the mouse stays the mouse: the mapper decides what each means.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // A fullscreen window stays up when the focus goes to another window, instead of being
    // minimized by SDL.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Asked before SDL starts, so a display that cannot be reached leaves nothing to undo.
    if (!windowDisplayReachable(error)) {
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = "cannot open a window: no display (" + sdlError() +
                "); run with --headless to play without one";
        return nullptr;
    }
    // Without a display SDL falls back to drawing nowhere; nobody would see the game. Only an
    // explicit SDL_VIDEODRIVER choice of such a driver is taken at its word.
    const std::string driver =
        SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // A driver of "dummy" passes if SDL_VIDEODRIVER is exactly "dummy"; with the variable unset or
    // naming something else, opening fails.
    if ((driver == "offscreen" || driver == "dummy") && (asked == nullptr || driver != asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // SDL_Quit ends every subsystem, so it runs only when no other part of SDL is still in
        // use.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
            SDL_Quit();
        }
        const char* display = SDL_getenv("DISPLAY");
        error = std::string("cannot open a window: the display ") +
                (display != nullptr ? display : "") +
                " cannot be reached; run with --headless to play without one";
        return nullptr;
    }
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    // SDL reads these attributes when it creates the window and the context, so they must all be
    // set before SDL_CreateWindow.
    requestGlContext();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // Depth for the scene drawn straight into the window; samples live in the renderer's own
    // framebuffers, so they can change while the game runs.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    w->window_ = SDL_CreateWindow(
        config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
        config.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (w->window_ == nullptr) {
        error =
            "cannot open a window (" + sdlError() + "); run with --headless to play without one";
        return nullptr;
    }
    // If this fails, `w` already owns the window and its destructor destroys it. The error text is
    // put together before that, since further SDL calls could replace it.
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (w->context_ == nullptr) {
        error = std::string("cannot create an ") + glContextName() + " context (" + sdlError() +
                "); run with --headless to play without one";
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, static_cast<SDL_GLContext>(w->context_));
    // SDL starts with text input on; the game asks for it only while an entry has the focus.
    SDL_StopTextInput();
    // A touchpad is no touch screen: only a device whose fingers land on the window counts.
    bool touchScreen = false;
    for (int i = 0; i < SDL_GetNumTouchDevices(); ++i) {
        touchScreen =
            touchScreen || SDL_GetTouchDeviceType(SDL_GetTouchDevice(i)) == SDL_TOUCH_DEVICE_DIRECT;
    }
    // With a touch screen present the mouse keeps to the user interface even if the config asks
    // for mouse touches.
    w->mapper_.mouseActsAsTouch = config.mouseTouch && !touchScreen;
    // The mapper starts with a 540 x 960 box, so it needs the real size before the first event is
    // mapped.
    w->updateWindowSize();
    return w;
}

// Takes things down in reverse order: the context needs its window, and the window needs the video
// subsystem. Either pointer may be null, because open() can give up halfway.
SdlWindow::~SdlWindow() {
    if (context_ != nullptr) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last part of SDL to go takes SDL's own helpers (the desktop bus) with it.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
        SDL_Quit();
    }
}

// Reads the size in window units, the ones mouse events use, not in the drawable's pixels, which
// can be more on a high-density display. safe_ is kept so that poll() can notice a change of the
// insets alone.
void SdlWindow::updateWindowSize() {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    safe_ = safeAreaInsets();
    mapper_.setWindowSize(w, h, safe_);
}

// Scales by the ratio of widths: a drawable 1080 wide on a window 540 wide doubles an inset of 44
// to 88. The divisor is at least 1, because Letterbox::fit() raises smaller sizes.
SafeArea SdlWindow::drawableSafeArea(int drawableWidth) const {
    const int windowWidth = mapper_.letterbox().windowWidth;
    return safe_.scaled(static_cast<float>(drawableWidth) / static_cast<float>(windowWidth));
}

void SdlWindow::drawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window_, &width, &height);
}

// The platform may change the count first: the web build turns 0 into 1. False means SDL refused
// the interval.
bool SdlWindow::setSwapInterval(int count) {
    return SDL_GL_SetSwapInterval(swapIntervalFor(count)) == 0;
}

// SDL gives a rate of 0 when it does not know it; that case and a failed query both fall back to
// 60.
int SdlWindow::refreshRate() const {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        return mode.refresh_rate;
    }
    return 60;
}

// Tells the platform only about changes: text input going on or off, or the entry's box or text
// height changing while it is on. Repeating the same call does nothing, and neither does a new
// text or character limit alone.
void SdlWindow::setTextInput(bool on, const std::string& text, const UiRect& box, float fontSize,
                             int maxCharacters) {
    TextFieldPlace place;
    if (on) {
        const Letterbox& fit = mapper_.letterbox();
        // Canvas y points up, so the top-left corner is minus half the width and plus half the
        // height from the centre; toPixel() turns that into y down.
        const Vec2 topLeft = fit.toPixel(box.center + Vec2(-box.size.x, box.size.y) * 0.5f);
        const Vec2 bottomRight = fit.toPixel(box.center + Vec2(box.size.x, -box.size.y) * 0.5f);
        place.x = static_cast<int>(std::lround(topLeft.x));
        place.y = static_cast<int>(std::lround(topLeft.y));
        // The size is rounded from the unrounded corners, so it does not pick up their rounding
        // errors.
        place.width = static_cast<int>(std::lround(bottomRight.x - topLeft.x));
        place.height = static_cast<int>(std::lround(bottomRight.y - topLeft.y));
        // At least one pixel, since a small window can round the height down to 0.
        place.fontPixels = std::max(1, static_cast<int>(std::lround(fontSize * fit.scale())));
        place.maxCharacters = maxCharacters;
    }
    const bool moved =
        on &&
        (place.x != textPlace_.x || place.y != textPlace_.y || place.width != textPlace_.width ||
         place.height != textPlace_.height || place.fontPixels != textPlace_.fontPixels);
    if (on == textInput_ && !moved) {
        return;
    }
    textInput_ = on;
    textPlace_ = place;
    showTextInput(on, text, place);
}

void SdlWindow::toggleFullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // The size is read again at once, so pointers are mapped to the new size without waiting for
    // SDL's resize event.
    updateWindowSize();
}

void SdlWindow::swap() {
    SDL_GL_SwapWindow(window_);
}

namespace {
void pushSimple(std::vector<WindowEvent>& out, WindowEvent::Kind kind) {
    WindowEvent w;
    w.kind = kind;
    out.push_back(w);
}
}  // namespace

// Waits for at most one event, up to waitSeconds, then takes whatever else is queued without
// waiting. With 0 or less it returns at once, with an empty list if nothing happened.
std::vector<WindowEvent> SdlWindow::poll(double waitSeconds) {
    std::vector<WindowEvent> out;
    // The safe area changes without a change of size when a phone turns by half a turn.
    if (safeAreaInsets() != safe_) {
        updateWindowSize();
    }
    SDL_Event e;
    bool have = waitSeconds > 0.0
                    ? SDL_WaitEventTimeout(&e, static_cast<int>(waitSeconds * 1000.0)) != 0
                    : SDL_PollEvent(&e) != 0;
    while (have) {
        // Events are mapped in the order they came, because the mapper's state after one decides
        // what the next means, as when a Move follows its Down.
        take(e, out);
        have = SDL_PollEvent(&e) != 0;
    }
    coalesceMoves(out);
    // Pointers that were down when the focus went away will never see their release.
    for (const WindowEvent& w : std::vector<WindowEvent>(out)) {
        // The loop walks a copy of the list, since adding cancels to `out` can move its storage
        // during the walk.
        if (w.kind == WindowEvent::Kind::FocusLost || w.kind == WindowEvent::Kind::Minimized) {
            for (const PointerEvent& c : mapper_.cancelAll()) {
                WindowEvent cancel;
                cancel.kind = WindowEvent::Kind::Pointer;
                cancel.pointer = c;
                out.push_back(cancel);
            }
            // One loss is enough: cancelAll() has emptied the mapper, so a Minimized after a
            // FocusLost would add nothing.
            break;
        }
    }
    return out;
}

// One SDL event adds at most one WindowEvent. Resizes, F11, filtered pointers and unhandled types
// add none.
void SdlWindow::take(const SDL_Event& e, std::vector<WindowEvent>& out) {
    switch (e.type) {
        case SDL_QUIT:
            pushSimple(out, WindowEvent::Kind::Quit);
            break;
        case SDL_WINDOWEVENT:
            takeWindowEvent(e, out);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            // Two filters in turn: rawPointer() drops events from devices that do not count, then
            // the mapper drops those that change nothing, such as a mouse move with no button
            // down.
            if (const std::optional<RawPointer> raw = rawPointer(e)) {
                if (auto p = mapper_.map(*raw)) {
                    WindowEvent w;
                    w.kind = WindowEvent::Kind::Pointer;
                    w.pointer = *p;
                    out.push_back(w);
                }
            }
            break;
        case SDL_TEXTINPUT: {
            WindowEvent w;
            w.kind = WindowEvent::Kind::Text;
            w.text = e.text.text;
            out.push_back(w);
            break;
        }
        case SDL_KEYDOWN:
            takeKey(e, out);
            break;
        default:
            break;
    }
}

void SdlWindow::takeWindowEvent(const SDL_Event& e, std::vector<WindowEvent>& out) {
    switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            // Nothing is added to `out` here; the new size shows in the mapper's letterbox and in
            // drawableSize().
            updateWindowSize();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        // Hidden counts as minimized, so a page that covers the game through ch_web_hold() holds
        // it the same way and cancels the pointers that are down.
        case SDL_WINDOWEVENT_HIDDEN:
            pushSimple(out, WindowEvent::Kind::Minimized);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        // A minimized window can come back maximized, so that counts as a return too.
        case SDL_WINDOWEVENT_MAXIMIZED:
            pushSimple(out, WindowEvent::Kind::Restored);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            pushSimple(out, WindowEvent::Kind::FocusLost);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            pushSimple(out, WindowEvent::Kind::FocusGained);
            break;
        default:
            break;
    }
}

// Handles only the six pointer types take() passes on: the default branch reads e.tfinger, which
// holds finger data only for finger events.
std::optional<RawPointer> SdlWindow::rawPointer(const SDL_Event& e) const {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // A mouse event SDL made from a touch would count that finger twice, once as itself
            // and once as the mouse.
            if (e.button.which == SDL_TOUCH_MOUSEID) {
                return std::nullopt;
            }
            return RawPointer{
                RawPointer::Source::Mouse,
                e.type == SDL_MOUSEBUTTONDOWN ? RawPointer::Action::Down : RawPointer::Action::Up,
                Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                static_cast<std::int64_t>(e.button.button)};
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) {
                return std::nullopt;
            }
            // The 1 only fills the button field; the mapper does not look at it for moves.
            return RawPointer{RawPointer::Source::Mouse, RawPointer::Action::Move,
                              Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)),
                              1};
        default:
            // Fingers on a touchpad are where the pad is, not where the window is; the pad
            // already moves the mouse.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || isTouchpad(e.tfinger.touchId)) {
                return std::nullopt;
            }
            // The position stays a share of the window, 0..1; the mapper multiplies it by the
            // window's size.
            return RawPointer{RawPointer::Source::Finger,
                              e.type == SDL_FINGERDOWN ? RawPointer::Action::Down
                              : e.type == SDL_FINGERUP ? RawPointer::Action::Up
                                                       : RawPointer::Action::Move,
                              Vec2(e.tfinger.x, e.tfinger.y),
                              static_cast<std::int64_t>(e.tfinger.fingerId)};
    }
}

void SdlWindow::takeKey(const SDL_Event& e, std::vector<WindowEvent>& out) {
    switch (e.key.keysym.sym) {
        case SDLK_F11:
            // Holding a key sends repeats, which would flip fullscreen back and forth.
            if (e.key.repeat == 0) {
                toggleFullscreen();
            }
            break;
        // Repeats pass here, unlike for the other keys, so holding Backspace keeps deleting.
        case SDLK_BACKSPACE:
            pushSimple(out, WindowEvent::Kind::Backspace);
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            // Only the first press counts, so a held key confirms once. Keys from ch_web_key()
            // have a repeat of 0 and pass.
            if (e.key.repeat == 0) {
                pushSimple(out, WindowEvent::Kind::Enter);
            }
            break;
        case SDLK_ESCAPE:
        // The system's back key acts as Escape.
        case SDLK_AC_BACK:
            if (e.key.repeat == 0) {
                pushSimple(out, WindowEvent::Kind::Escape);
            }
            break;
        default:
            break;
    }
}

}  // namespace ch
