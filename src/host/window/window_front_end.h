// The window front-end: the machine in an SDL window with keyboard and sound, in real time.
// Built into the window module (window_module.h); the program reaches it through its loader.
#pragma once

#include <memory>
#include <string>

#include "host/options.h"
#include "host/sound_out.h"

namespace vurmat::host {

// True when a display can be reached (an X11 or Wayland session that SDL can open).
bool DisplayAvailable();

// Runs the intro in a window until it ends or the window is closed; returns the exit code
// (the intro's; 0 when the window was closed; 2 when no window could be opened).
int RunWindow(const Options& options);

// Opens the host's default sound device for the audio tap's frames (see SoundOpener); when
// closed it says on standard error if the device ran dry.
std::unique_ptr<SoundOut> OpenSoundDevice(std::string* error);

}  // namespace vurmat::host
