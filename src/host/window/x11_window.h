// What only the X server can say about the window, where SDL draws it through X11: whether a
// window manager that keeps windows fullscreen runs, and whether the window was destroyed from
// outside (then X errors about it must not end the process, as Xlib's default handler would).
// On any other video driver nothing here applies.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace vurmat::host::window {

class X11Window {
 public:
  // Watches window from now on (SDL_SYSWMEVENT is turned on for its DestroyNotify).
  explicit X11Window(SDL_Window* window);

  // True when SDL draws the window through X11.
  bool on_x11() const { return display_ != nullptr; }
  // Takes an event of SDL's; notes a DestroyNotify of the window.
  void Observe(const SDL_Event& event);
  // True once the window is known to be gone (its DestroyNotify, or an X error about it).
  bool destroyed() const;
  // True when a window manager runs that keeps the EWMH fullscreen state (SDL's fullscreen then
  // works); false without one, where only moving and sizing the window covers the display.
  bool ManagerDoesFullscreen() const;
  // Sleeps for timeout_ns or until the X server has sent something (input, a window event);
  // returns whether it did (then SDL_PollEvent has it). Elsewhere only sleeps and returns
  // true: there is no telling. (SDL_WaitEventTimeout would do, but it
  // wakes itself through a second connection whose errors about a destroyed window only
  // arrive once SDL has put Xlib's fatal error handler back.)
  bool WaitForEvents(int64_t timeout_ns) const;
  // Destroys window (the one watched) with SDL_DestroyWindow, also when it is gone already.
  void Destroy(SDL_Window* window);

 private:
  void* display_ = nullptr;   // Display*
  unsigned long window_ = 0;  // Window
};

}  // namespace vurmat::host::window
