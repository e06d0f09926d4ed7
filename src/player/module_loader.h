// Loads a four-channel module into player_globals.song, for the device chosen by PlayerInit.
#pragma once

#include <cstdint>
#include <string_view>

namespace vurmat::player {

// Returns 1 when the module was loaded, 0 when it could not be (file missing, song length 0,
// heap too small). A failed or short read ends the program through the runtime.
uint16_t LoadModule(std::string_view file_name);

}  // namespace vurmat::player
