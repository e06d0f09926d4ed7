// The scene script: the show from its first slide to Shutdown.
#pragma once

namespace vurmat::intro {

// Plays the slides, overlays and text-mode interludes in their fixed order and ends in
// Shutdown; a key found waiting by a slide or an overlay ends it earlier. Expects the
// graphics loaded, mode 13h set and the show's palette in the DAC. Never returns.
[[noreturn]] void RunSceneScript();

}  // namespace vurmat::intro
