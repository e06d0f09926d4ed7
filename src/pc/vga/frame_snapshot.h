// What the VGA shows at one retrace start: the mode, the memory it scans, the DAC, the cursor.
#pragma once

#include <array>
#include <cstdint>

namespace vurmat::pc {

enum class VideoMode : uint8_t {
  kText80x25 = 0x03,
  kGraphics320x200 = 0x13,
};

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kTextCellBytes = kTextColumns * kTextRows * 2;  // character, attribute
inline constexpr int kGraphicsWidth = 320;
inline constexpr int kGraphicsHeight = 200;
inline constexpr int kGraphicsBytes = kGraphicsWidth * kGraphicsHeight;

struct TextCursor {
  uint8_t column = 0;       // 0..79
  uint8_t row = 0;          // 0..24
  uint8_t start_line = 13;  // scan lines of the 16-line character cell, as the CRTC holds them
  uint8_t end_line = 14;
  bool hidden = false;
};

struct FrameSnapshot {
  int64_t at_ns = 0;          // virtual time of the retrace start
  uint64_t frame_number = 0;  // frames since power-on; the blink phases derive from it
  VideoMode mode = VideoMode::kText80x25;
  std::array<uint8_t, kGraphicsBytes> pixels{};  // mode 13h: palette indices, row by row
  std::array<uint8_t, kTextCellBytes> cells{};   // mode 3: character and attribute per cell
  std::array<uint8_t, 768> dac{};                // 256 entries of 6-bit red, green, blue
  uint8_t pel_mask = 0xFF;
  TextCursor cursor;
};

// Text-mode attribute colour n (0..15) is shown through this DAC entry (attribute controller).
inline constexpr std::array<uint8_t, 16> kTextColourDacIndex = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
    0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// The cursor toggles every 8 frames; blinking characters every 16 frames.
inline constexpr bool CursorVisiblePhase(uint64_t frame_number) { return (frame_number / 8) % 2 == 0; }
inline constexpr bool BlinkOnPhase(uint64_t frame_number) { return (frame_number / 16) % 2 == 0; }

// The VGA DAC's 6-bit value shown as 8 bits (bit replication).
inline constexpr uint8_t Dac6To8(uint8_t c) {
  return static_cast<uint8_t>(((c & 0x3F) << 2) | ((c & 0x3F) >> 4));
}

}  // namespace vurmat::pc
