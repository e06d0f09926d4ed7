// The window module's one entry point, which the host looks up by name after loading it: the
// window front-end and the host's sound device, the program's only users of SDL2, X11 and
// libsamplerate.
#pragma once

#include <memory>
#include <string>

#include "host/options.h"
#include "host/sound_out.h"

namespace vurmat::host::window {

inline constexpr char kWindowModuleFile[] = "vurmat-window.so";
inline constexpr char kWindowModuleSymbol[] = "vurmat_window_module";

// What the module does for the host (window_front_end.h has each function's contract).
struct WindowModule {
  bool (*display_available)();
  int (*run_window)(const Options& options);
  std::unique_ptr<SoundOut> (*open_sound_device)(std::string* error);
};

// Returns the module's functions; they live as long as the process.
using WindowModuleFunction = const WindowModule* (*)();

}  // namespace vurmat::host::window
