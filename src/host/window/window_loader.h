// The window module on the host's side: vurmat-window.so beside the running program, loaded
// by the first run that shows a window or opens a sound device, so that other runs (headless,
// --version, --help, --info) never load SDL2, X11, libsamplerate or the sound servers'
// libraries.
#pragma once

#include <string>

#include "host/window/window_module.h"

namespace vurmat::host::window {

// Returns the window module's functions, loading the module on the first call; nullptr with
// one line in *error (the loader's reason, naming the file) when it cannot be loaded.
const WindowModule* LoadWindowModule(std::string* error);

// True when DISPLAY or WAYLAND_DISPLAY names a display; whether it answers only the module's
// display_available can tell.
bool DisplayNamed();

}  // namespace vurmat::host::window
