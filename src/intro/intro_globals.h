// The main program's globals, zero at start like every global.
#pragma once

#include <array>
#include <cstdint>

namespace vurmat::intro {

struct IntroGlobals {
  uint16_t MusicChoice = 0;  // 0 no music, 1 GUS, 2 SB
  uint16_t SoundPort = 0;
  uint16_t SoundRate = 0;
  uint16_t SlideIndex = 0;  // the script's counter over slot ranges
};
extern IntroGlobals intro_globals;

// The base port for each digit typed at the port question.
inline constexpr std::array<uint16_t, 10> PortTable = {0x200, 0x210, 0x220, 0x230, 0x240,
                                                       0x250, 0x260, 0x270, 0x280, 0x290};

// The player's output device codes.
inline constexpr uint16_t kDeviceSb = 1;
inline constexpr uint16_t kDeviceGus = 2;

}  // namespace vurmat::intro
