// The module player as the main line sees it: initialise and load during the dialog, start
// after the pictures, stop in Shutdown.
#pragma once

#include <cstdint>
#include <string_view>

namespace vurmat::intro {

class MusicPlayer {
 public:
  virtual ~MusicPlayer() = default;
  // Returns nonzero when the card at port answers (device 1 SB, 2 GUS).
  virtual uint16_t PlayerInit(uint16_t device, uint16_t port) = 0;
  // Returns nonzero when the module was loaded.
  virtual uint16_t LoadModule(std::string_view file_name) = 0;
  virtual void PlayerStart(uint16_t rate_hz) = 0;
  virtual void PlayerStop() = 0;
};

// The player the main line uses; by default the module player on the machine's cards.
MusicPlayer& CurrentPlayer();
// Replaces it (for the lifetime of player); nullptr restores the default.
void SetPlayer(MusicPlayer* player);

}  // namespace vurmat::intro
