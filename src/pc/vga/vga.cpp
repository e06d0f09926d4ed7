/*
 * Keeps the card's state and answers for it in virtual time. A mode set, from the constructor or
 * INT 10h, resets palette, mask and cursor position together; later cursor calls adjust the
 * cursor, and a snapshot copies the result out. No beam position is stored: the status bits are
 * worked out from the time passed in.
 */
#include "pc/vga/vga.h"

#include <algorithm>

namespace vurmat::pc {

// Going through SetMode fills text memory with blanks and loads the palette, which the zeroing
// member initialisers do not.
Vga::Vga() { SetMode(0x03); }

uint8_t Vga::InputStatus(int64_t now_ns) const {
  const int64_t line = base::NsToCycles(kVgaLineClock, now_ns) % kVgaLinesPerFrame;
  const int64_t dot = base::NsToCycles(kVgaDotClock, now_ns) % 800;
  uint8_t status = 0;
  if (line >= kVgaRetraceFirstLine && line < kVgaRetraceFirstLine + kVgaRetraceLines) status |= 0x08;
  if (line >= kVgaDisplayedLines || dot >= 640) status |= 0x01;
  return status;
}

void Vga::SetMode(uint8_t mode_byte) {
  const bool keep_memory = (mode_byte & 0x80) != 0;
  const uint8_t mode = mode_byte & 0x7F;
  if (mode == 0x13) {
    mode_ = VideoMode::kGraphics320x200;
    if (!keep_memory) graphics_memory_.fill(0);
    dac_.Load(BiosGraphicsPalette());
    cursor_type_word_ = 0;
  } else if (mode == 0x03) {
    mode_ = VideoMode::kText80x25;
    // Blanks all eight pages, not just the visible one, with spaces in attribute 07h.
    if (!keep_memory)
      for (size_t i = 0; i < text_memory_.size(); i += 2) {
        text_memory_[i] = 0x20;
        text_memory_[i + 1] = 0x07;
      }
    dac_.Load(BiosTextPalette());
    cursor_type_word_ = 0x0607;
    cursor_.start_line = 13;  // the CGA-style 6..7 as the VGA BIOS scales it to 16 lines
    cursor_.end_line = 14;
    cursor_.hidden = false;
  } else {
    // Returning here skips the resets below, so the current mode stays wholly intact.
    return;  // modes this card does not offer are ignored
  }
  dac_.set_pel_mask(0xFF);
  cursor_.column = 0;
  cursor_.row = 0;
}

void Vga::BiosVideo(RegisterImage& regs) {
  switch (regs.ah()) {
    case 0x00:
      SetMode(regs.al());
      break;
    case 0x01: {
      // The raw word is kept because function 03h hands it back unscaled.
      cursor_type_word_ = regs.cx;
      const uint8_t start = regs.ch() & 0x1F;
      const uint8_t end = regs.cl() & 0x1F;
      cursor_.hidden = (regs.ch() & 0x60) != 0;  // on the VGA any option bits hide it
      if (start <= 7 && end <= 7) {  // CGA-style 8-line values, scaled to the 16-line cell
        cursor_.start_line = static_cast<uint8_t>(start + 7);
        cursor_.end_line = static_cast<uint8_t>(end + 7);
      } else {
        cursor_.start_line = std::min<uint8_t>(start, 15);
        cursor_.end_line = std::min<uint8_t>(end, 15);
      }
      break;
    }
    case 0x02:
      if (regs.bh() == 0) {
        cursor_.row = std::min<uint8_t>(regs.dh(), kTextRows - 1);
        cursor_.column = std::min<uint8_t>(regs.dl(), kTextColumns - 1);
      }
      break;
    case 0x03:
      regs.set_dh(cursor_.row);
      regs.set_dl(cursor_.column);
      regs.cx = cursor_type_word_;
      break;
    case 0x0F:
      regs.set_al(static_cast<uint8_t>(mode_));
      regs.set_ah(kTextColumns);
      regs.set_bh(0);
      break;
    default:
      break;
  }
}

void Vga::TakeSnapshot(int64_t frame, FrameSnapshot& snapshot) const {
  snapshot.at_ns = RetraceStartNs(frame);
  snapshot.frame_number = static_cast<uint64_t>(frame);
  snapshot.mode = mode_;
  // Only the current mode's buffer is written; the other keeps its earlier contents, so readers
  // must go by mode.
  if (mode_ == VideoMode::kGraphics320x200)
    std::copy_n(graphics_memory_.begin(), kGraphicsBytes, snapshot.pixels.begin());
  else
    std::copy_n(text_memory_.begin(), kTextCellBytes, snapshot.cells.begin());
  snapshot.dac = dac_.palette();
  snapshot.pel_mask = dac_.pel_mask();
  snapshot.cursor = cursor_;
}

}  // namespace vurmat::pc
