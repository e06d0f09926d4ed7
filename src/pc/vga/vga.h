// The VGA card: the A000h and B800h memory windows, the DAC, the input status register with
// its retrace clock, the text cursor, and the BIOS video service (INT 10h).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "base/exact_time.h"
#include "pc/registers.h"
#include "pc/vga/dac.h"
#include "pc/vga/frame_snapshot.h"

namespace vurmat::pc {

// 25.175 MHz dot clock, 800 dots a line, 449 lines a frame: 70.086 Hz. Vertical retrace is
// lines 412 and 413 of each frame; lines 400..448 and dots 640..799 of a line are blanked.
inline constexpr base::RationalRate kVgaDotClock{25'175'000, 1};
inline constexpr base::RationalRate kVgaLineClock{25'175'000, 800};
inline constexpr int64_t kVgaLinesPerFrame = 449;
inline constexpr int64_t kVgaRetraceFirstLine = 412;
inline constexpr int64_t kVgaRetraceLines = 2;
inline constexpr int64_t kVgaDisplayedLines = 400;

inline constexpr uint32_t kGraphicsWindowBytes = 0x10000;  // A000:0000
inline constexpr uint32_t kTextWindowBytes = 0x8000;       // B800:0000, eight 4 KB pages

// Returns the virtual time at which the retrace of frame n begins.
constexpr int64_t RetraceStartNs(int64_t frame) {
  return base::CycleToNs(kVgaLineClock, frame * kVgaLinesPerFrame + kVgaRetraceFirstLine);
}

class Vga {
 public:
  Vga();

  std::span<uint8_t> graphics_memory() { return graphics_memory_; }
  std::span<uint8_t> text_memory() { return text_memory_; }
  std::span<const uint8_t> text_memory() const { return text_memory_; }
  Dac& dac() { return dac_; }
  const Dac& dac() const { return dac_; }
  VideoMode mode() const { return mode_; }
  const TextCursor& cursor() const { return cursor_; }

  // Port 0x3DA at now_ns: bit 3 vertical retrace, bit 0 display disabled.
  uint8_t InputStatus(int64_t now_ns) const;

  // INT 10h: AH=00h set mode (3, 13h; AL bit 7 keeps memory), 01h cursor shape, 02h set and
  // 03h get cursor position, 0Fh get mode. Other functions leave the registers as they were.
  void BiosVideo(RegisterImage& regs);

  // Fills snapshot with what frame `frame` shows at its retrace start.
  void TakeSnapshot(int64_t frame, FrameSnapshot& snapshot) const;

 private:
  void SetMode(uint8_t mode_byte);

  std::array<uint8_t, kGraphicsWindowBytes> graphics_memory_{};
  std::array<uint8_t, kTextWindowBytes> text_memory_{};
  Dac dac_;
  VideoMode mode_ = VideoMode::kText80x25;
  TextCursor cursor_;
  uint16_t cursor_type_word_ = 0x0607;  // BIOS data area 0040:0060
};

}  // namespace vurmat::pc
