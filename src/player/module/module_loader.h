// Loads a four-channel module into player_globals.song, for the device chosen by PlayerInit.
#pragma once

#include <cstdint>
#include <string_view>

namespace vurmat::player {

// Returns 1 when the module was loaded, 0 when it could not be: file missing, song length 0,
// an order entry of 100 or more, heap too small, or (GUS) samples beyond the card's memory.
// Expects device set and, on the GUS, the card found. A failed or short read ends the program
// through the runtime (error 100).
//
// What a loaded song holds: songLength 1..128; every one of the 128 orders <= maxPattern < 100,
// patterns 0..maxPattern 1024-byte blocks of converted cells; finetune 0..15; a sample keeps
// at most 65528 bytes and loopStart + loopLength <= 65535. Mixing devices: data holds the bytes
// kept, length (the playable end) may lie beyond them and is 1 for an empty sample, which has
// no block; instruments from instrumentCount on stay zero. GUS: every address inside the card's
// memory; an empty sample is 0/0/0 without a loop.
uint16_t LoadModule(std::string_view file_name);

}  // namespace vurmat::player
