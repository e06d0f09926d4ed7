#include "intro/music_player.h"

namespace vurmat::intro {

namespace {

// No sound card driver is built in: no card answers, so nothing is ever loaded or played.
class NoCardPlayer final : public MusicPlayer {
 public:
  uint16_t PlayerInit(uint16_t, uint16_t) override { return 0; }
  uint16_t LoadModule(std::string_view) override { return 0; }
  void PlayerStart(uint16_t) override {}
  void PlayerStop() override {}
};

NoCardPlayer no_card_player;
MusicPlayer* current_player = &no_card_player;

}  // namespace

MusicPlayer& CurrentPlayer() { return *current_player; }
void SetPlayer(MusicPlayer* player) { current_player = player ? player : &no_card_player; }

}  // namespace vurmat::intro
