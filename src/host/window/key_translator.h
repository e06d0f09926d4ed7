// SDL keyboard events to BIOS key-buffer entries (ASCII, set-1 scan code) as the BIOS would
// give them through INT 16h: characters come from SDL's text input, so the host's layout
// decides them (ä and ö on a Finnish one are 0x84 and 0x94); the scan code comes from the
// physical key; keys without a character give ASCII 0 and their scan code.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "pc/bios_keyboard.h"

namespace vurmat::host::window {

// Returns the set-1 make code of a physical key, or 0 for a key the PC keyboard lacks.
uint8_t Set1MakeCode(SDL_Scancode scancode);

class KeyTranslator {
 public:
  // Feeds one event (key down, text input; others are ignored); appends the keys it
  // completes to out. A key that has a character waits for the text event that follows it.
  void Feed(const SDL_Event& event, std::vector<pc::Key>& out);
  // After the events of one poll: a key still waiting for its character gives its fallback
  // (an AltGr combination the layout left without a character) or nothing (a dead key).
  void EndOfEvents(std::vector<pc::Key>& out);

 private:
  enum class Pending { kNone, kAwaitText, kSwallowText };
  void OnKeyDown(const SDL_KeyboardEvent& key, std::vector<pc::Key>& out);
  void OnText(const char* utf8, std::vector<pc::Key>& out);

  Pending pending_ = Pending::kNone;
  uint8_t pending_scan_ = 0;
  pc::Key fallback_{};
  bool has_fallback_ = false;
};

}  // namespace vurmat::host::window
