/*
 * Routes the intro's music calls through one replaceable pointer, so callers reach whichever
 * player SetPlayer installed last. The default player holds no state and forwards to the functions
 * of the player namespace.
 */
#include "intro/music_player.h"

#include "player/lifecycle.h"
#include "player/module_loader.h"

namespace vurmat::intro {

namespace {

// The module player: the player's own operations on the machine's cards.
class ModulePlayer final : public MusicPlayer {
 public:
  uint16_t PlayerInit(uint16_t device, uint16_t port) override {
    return player::PlayerInit(device, port);
  }
  uint16_t LoadModule(std::string_view file_name) override { return player::LoadModule(file_name); }
  void PlayerStart(uint16_t rate_hz) override { (void)player::PlayerStart(rate_hz); }
  void PlayerStop() override { player::PlayerStop(); }
};

ModulePlayer module_player;
MusicPlayer* current_player = &module_player;

}  // namespace

MusicPlayer& CurrentPlayer() {
  return *current_player;
}
void SetPlayer(MusicPlayer* player) {
  // The pointer is borrowed: whoever installs a player must restore the default before destroying
  // it.
  current_player = player ? player : &module_player;
}

}  // namespace vurmat::intro
