// vurmat-window.so's entry point. The module links SDL2, X11 and libsamplerate; the rest of
// the host (the session, the machine, the intro) it takes from the program that loads it.
#include "host/window/window_module.h"

#include "host/window/window_front_end.h"

extern "C" __attribute__((visibility("default"))) const vurmat::host::window::WindowModule*
vurmat_window_module() {
  using namespace vurmat::host;
  static constexpr window::WindowModule kModule{&DisplayAvailable, &RunWindow, &OpenSoundDevice};
  return &kModule;
}
