#include "host/window/x11_window.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace vurmat::host::window {

namespace {

// The window whose errors are expected once it is gone; Xlib has one error handler per process,
// so this lives as long as the process (the X connection may outlive the window object).
struct WatchedWindow {
  Window window = 0;
  bool gone = false;
  XErrorHandler previous = nullptr;
  bool installed = false;
};
WatchedWindow watched;

int OnXError(Display* display, XErrorEvent* error) {
  if (watched.window != 0 && error->resourceid == watched.window &&
      (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    watched.gone = true;
    return 0;
  }
  return watched.previous ? watched.previous(display, error) : 0;
}

int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}

Display* AsDisplay(void* display) {
  return static_cast<Display*>(display);
}

// Returns the first item of a window-typed property of window, or 0.
Window WindowProperty(Display* display, Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  Window value = 0;
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &items,
                         &after, &data) == Success &&
      type == XA_WINDOW && format == 32 && items == 1)
    value = *reinterpret_cast<Window*>(data);
  if (data) XFree(data);
  return value;
}

}  // namespace

X11Window::X11Window(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  display_ = info.info.x11.display;
  window_ = info.info.x11.window;
  watched.window = window_;
  watched.gone = false;
  if (!watched.installed) {
    watched.previous = XSetErrorHandler(&OnXError);
    watched.installed = true;
  }
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void X11Window::Observe(const SDL_Event& event) {
  if (!display_ || event.type != SDL_SYSWMEVENT || !event.syswm.msg ||
      event.syswm.msg->subsystem != SDL_SYSWM_X11)
    return;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type == DestroyNotify && x.xdestroywindow.window == window_) watched.gone = true;
}

bool X11Window::destroyed() const {
  return display_ && watched.window == window_ && watched.gone;
}

bool X11Window::WaitForEvents(int64_t timeout_ns) const {
  if (!display_) {
    if (timeout_ns > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(timeout_ns));
    return true;
  }
  Display* display = AsDisplay(display_);
  XFlush(display);
  if (XEventsQueued(display, QueuedAlready) > 0) return true;
  pollfd fd{ConnectionNumber(display), POLLIN, 0};
  const int64_t wait_ns = std::max<int64_t>(timeout_ns, 0);
  const timespec timeout{static_cast<time_t>(wait_ns / 1'000'000'000),
                         static_cast<long>(wait_ns % 1'000'000'000)};
  int ready = 0;
  while ((ready = ppoll(&fd, 1, &timeout, nullptr)) < 0 && errno == EINTR) {
  }
  return ready != 0;
}

void X11Window::Destroy(SDL_Window* window) {
  if (!destroyed()) {
    SDL_DestroyWindow(window);
    return;
  }
  // SDL hides a window it believes shown and waits for the server to say it is unmapped,
  // which never comes for a window that is gone: that answer is put in the queue first.
  XEvent unmapped{};
  unmapped.xunmap.type = UnmapNotify;
  unmapped.xunmap.display = AsDisplay(display_);
  unmapped.xunmap.event = window_;
  unmapped.xunmap.window = window_;
  XPutBackEvent(AsDisplay(display_), &unmapped);
  SDL_DestroyWindow(window);
  // The errors of those requests arrive while the handler that expects them is in place (SDL
  // puts back Xlib's own when it closes the display).
  XSync(AsDisplay(display_), False);
}

bool X11Window::ManagerDoesFullscreen() const {
  if (!display_) return true;
  Display* display = AsDisplay(display_);
  // A manager names a window of its own on the root and on that window itself (EWMH); a name
  // left behind by one that has gone may be any window, or none: errors are expected here.
  XSync(display, False);
  const XErrorHandler outer = XSetErrorHandler(&IgnoreXError);
  const Window root = DefaultRootWindow(display);
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
  const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
  bool does = false;
  if (check != None && supported != None && fullscreen != None) {
    const Window manager = WindowProperty(display, root, check);
    if (manager != 0 && WindowProperty(display, manager, check) == manager) {
      Atom type = None;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(display, root, supported, 0, 4096, False, XA_ATOM, &type, &format,
                             &items, &after, &data) == Success &&
          type == XA_ATOM && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < items && !does; ++i) does = atoms[i] == fullscreen;
      }
      if (data) XFree(data);
    }
  }
  XSync(display, False);
  XSetErrorHandler(outer);
  return does;
}

}  // namespace vurmat::host::window
