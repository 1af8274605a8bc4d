#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/UiTree.h"
#include "engine/window/Letterbox.h"
#include "engine/window/PointerMapper.h"
#include "engine/window/WindowPlatform.h"
#include "platform/Input.h"

struct SDL_Window;
union SDL_Event;

namespace ch {

/// What the window reports to the frame loop, in the loop's own terms.
struct WindowEvent {
    enum class Kind {
        Quit,         ///< the window was closed
        Pointer,      ///< `pointer` holds a mapped pointer event (canvas units)
        Text,         ///< `text` was typed (UTF-8)
        Backspace,    ///< the backspace key (also repeated while held)
        Enter,        ///< the Enter key
        Escape,       ///< the Escape key (the back button of a phone)
        Minimized,    ///< hidden or minimized
        Restored,     ///< shown again
        FocusLost,    ///< another window has the keyboard
        FocusGained,  ///< the keyboard is back
    };
    Kind kind = Kind::Quit;
    PointerEvent pointer;
    std::string text;
};

struct WindowConfig {
    std::string title = "Column Hop";
    int width = 540;  ///< pixels
    int height = 960;
    /// The mouse acts as the first touch when the machine has no touch device.
    bool mouseTouch = true;
};

/// The SDL2 window with its OpenGL 3.3 core context. F11 toggles fullscreen. Made and used on
/// the main thread only; the context is current from open() until the window is destroyed.
class SdlWindow {
  public:
    /// Opens the window, or returns nullptr and sets `error` to one line saying why.
    static std::unique_ptr<SdlWindow> open(const WindowConfig& config, std::string& error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    /// Events since the last call. With `waitSeconds` > 0 and nothing pending, waits that long
    /// for one (used while the loop holds, so a held game costs no CPU).
    std::vector<WindowEvent> poll(double waitSeconds = 0.0);
    void swap();

    /// Size of the default framebuffer in pixels (larger than the window on high-density
    /// screens).
    void drawableSize(int& width, int& height) const;
    /// The room at the window's edges the interface keeps clear of (a phone's notch and home
    /// bar), in the drawable's pixels of that size; read again at each poll.
    SafeArea drawableSafeArea(int drawableWidth) const;
    /// Asks the driver to wait for `count` vertical blanks (0, 1 or 2) per swap; false when it
    /// cannot (the caller then limits the frame rate itself).
    bool setSwapInterval(int count);
    /// Refresh rate of the window's display in hertz (60 when unknown).
    int refreshRate() const;
    /// Text input for an entry holding `text`, whose box is `box` (canvas units) and which takes
    /// `maxCharacters` at most (0: no limit); off when `on` is false. Only a change of `on`
    /// shows or hides it; a box that moves meanwhile moves the page's field with it.
    void setTextInput(bool on, const std::string& text = {}, const UiRect& box = {},
                      float fontSize = 44.0f, int maxCharacters = 0);
    void toggleFullscreen();
    bool mouseActsAsTouch() const { return mapper_.mouseActsAsTouch; }

  private:
    SdlWindow() = default;
    void updateWindowSize();
    // The parts of poll(): one SDL event into the window's events.
    void take(const SDL_Event& e, std::vector<WindowEvent>& out);
    void takeWindowEvent(const SDL_Event& e, std::vector<WindowEvent>& out);
    void takeKey(const SDL_Event& e, std::vector<WindowEvent>& out);
    /// A mouse or finger event as the pointer mapper takes it; none for the mouse events SDL
    /// makes from touches and for a touchpad's fingers.
    std::optional<RawPointer> rawPointer(const SDL_Event& e) const;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    PointerMapper mapper_;
    bool textInput_ = false;
    TextFieldPlace textPlace_;
    SafeArea safe_;  ///< window pixels
    bool fullscreen_ = false;
};

}  // namespace ch
