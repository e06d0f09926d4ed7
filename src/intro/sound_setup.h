// The sound set-up dialog and the end of the show.
#pragma once

namespace vurmat::intro {

// Asks for the device, the port digit and the IRQ line; initialises the player and loads the
// module when a device was chosen. Returns, or ends the program with exit code 1.
void SoundSetup();

// Frees the pictures, stops the music, returns to text mode, writes the closing line and
// ends the program with exit code 0. Never returns.
[[noreturn]] void Shutdown();

}  // namespace vurmat::intro
