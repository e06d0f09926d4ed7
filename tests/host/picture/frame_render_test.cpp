/*
 * Builds screen snapshots by hand, renders them and looks at single dots, so that a failure points
 * at one rule of the picture. The text tests start from the blank screen of TextFrame, change
 * cells with PutCell and read the result with Dot; fonts whose glyphs are all alike keep the
 * expected dots simple. An image does not follow later changes to its snapshot, so the tests
 * render again after each change. The last test compares two snapshots directly.
 */
#include "host/picture/frame_render.h"

#include <gtest/gtest.h>

#include <memory>

#include "pc/vga/bios_palettes.h"

namespace vurmat::host::picture {
namespace {

// Every glyph line 0b1000'0001: the 1st and 8th dots lit, which shows the 9th-column rule.
ConsoleFont EdgeFont() {
  ConsoleFont font;
  // The glyph of the space is filled too, so with this font even blank cells have lit dots at
  // their edges.
  for (auto& glyph : font.glyphs) glyph.fill(0x81);
  return font;
}

std::unique_ptr<pc::FrameSnapshot> TextFrame() {
  auto f = std::make_unique<pc::FrameSnapshot>();
  f->mode = pc::VideoMode::kText80x25;
  f->dac = pc::BiosTextPalette();
  // A cell is two bytes, the character and then its attribute, hence the step of 2. 0x07 is light
  // grey on black.
  for (size_t i = 0; i < f->cells.size(); i += 2) {
    f->cells[i] = 0x20;
    f->cells[i + 1] = 0x07;
  }
  // A visible cursor would light dots that the tests of glyphs and colours do not expect.
  f->cursor.hidden = true;
  return f;
}

void PutCell(pc::FrameSnapshot& f, int column, int row, uint8_t ch, uint8_t attribute) {
  // Column 10 of row 3 is at (3 * 80 + 10) * 2 = 500, with its attribute at 501.
  const size_t at = static_cast<size_t>(row * pc::kTextColumns + column) * 2;
  f.cells[at] = ch;
  f.cells[at + 1] = attribute;
}

Rgb Dot(const RgbImage& image, int column, int row, int dot, int line) {
  return image.At(column * 9 + dot, row * 16 + line);
}

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kBlue{0, 0, 170};
constexpr Rgb kBrown{170, 85, 0};
constexpr Rgb kLightGrey{170, 170, 170};
constexpr Rgb kYellow{255, 255, 85};
constexpr Rgb kWhite{255, 255, 255};

TEST(FrameRenderTest, NinthDotRepeatsTheEighthOnlyForLineGraphics) {
  const ConsoleFont font = EdgeFont();
  struct Case {
    uint8_t ch;
    bool ninth_lit;
  };
  // The codes sit on both sides of the borders: the rule holds from 0xC0 to 0xDF, so 0xBF and 0xE0
  // keep a background dot in the 9th column although their 8th dot is lit.
  for (const Case c : {Case{0xBF, false}, Case{0xC0, true}, Case{0xC4, true}, Case{0xDF, true},
                       Case{0xE0, false}, Case{'A', false}}) {
    auto f = TextFrame();
    PutCell(*f, 10, 3, c.ch, 0x1E);  // yellow on blue
    const RgbImage image = RenderText(*f, font);
    ASSERT_EQ(image.width, 720);
    ASSERT_EQ(image.height, 400);
    EXPECT_EQ(Dot(image, 10, 3, 0, 4), kYellow) << int{c.ch};
    EXPECT_EQ(Dot(image, 10, 3, 1, 4), kBlue) << int{c.ch};
    EXPECT_EQ(Dot(image, 10, 3, 7, 4), kYellow) << int{c.ch};
    EXPECT_EQ(Dot(image, 10, 3, 8, 4), c.ninth_lit ? kYellow : kBlue) << int{c.ch};
  }
}

TEST(FrameRenderTest, TextColoursComeThroughTheAttributeMapAndTheDac) {
  const ConsoleFont font = EdgeFont();
  auto f = TextFrame();
  PutCell(*f, 0, 0, 'x', 0x06);  // brown: DAC 0x14, not DAC 6
  PutCell(*f, 1, 0, 'x', 0x0F);  // white: DAC 0x3F, not DAC 15
  f->dac[6 * 3] = 0x3F;          // changing DAC 6 and 15 changes neither colour
  f->dac[15 * 3 + 1] = 0;
  RgbImage image = RenderText(*f, font);
  EXPECT_EQ(Dot(image, 0, 0, 0, 0), kBrown);
  EXPECT_EQ(Dot(image, 1, 0, 0, 0), kWhite);
  EXPECT_EQ(Dot(image, 1, 0, 1, 0), kBlack);
  // Reprogramming DAC 0x14 does; the PEL mask applies to the DAC index.
  f->dac[0x14 * 3] = 12, f->dac[0x14 * 3 + 1] = 50, f->dac[0x14 * 3 + 2] = 1;
  image = RenderText(*f, font);
  // 12 becomes 12 * 4 + (12 >> 4) = 48, 50 becomes 200 + 3 = 203, and 1 becomes 4 + 0 = 4.
  EXPECT_EQ(Dot(image, 0, 0, 0, 0), (Rgb{48, 203, 4}));  // 6-bit values by bit replication
  f->pel_mask = 0x0F;                                    // 0x3F & 0x0F = 15
  f->dac[15 * 3] = 0x2A, f->dac[15 * 3 + 1] = 0x2A, f->dac[15 * 3 + 2] = 0x2A;
  image = RenderText(*f, font);
  EXPECT_EQ(Dot(image, 1, 0, 0, 0), kLightGrey);
}

TEST(FrameRenderTest, BlinkingCharactersShowTheirBackgroundInTheOffPhase) {
  const ConsoleFont font = EdgeFont();
  auto f = TextFrame();
  PutCell(*f, 5, 5, 'x', 0x9E);  // blinking yellow on blue
  PutCell(*f, 6, 5, 'x', 0xF0);  // blinking black on (bits 6-4) light grey, not white
  f->frame_number = 0;           // on phase: frames 0..15
  RgbImage image = RenderText(*f, font);
  EXPECT_EQ(Dot(image, 5, 5, 0, 0), kYellow);
  EXPECT_EQ(Dot(image, 6, 5, 0, 0), kBlack);
  EXPECT_EQ(Dot(image, 6, 5, 1, 0), kLightGrey);
  f->frame_number = 16;  // off phase: frames 16..31
  image = RenderText(*f, font);
  EXPECT_EQ(Dot(image, 5, 5, 0, 0), kBlue);
  EXPECT_EQ(Dot(image, 6, 5, 0, 0), kLightGrey);
  // The blink period is 32 frames, so frame 32 is in the same phase as frame 0.
  f->frame_number = 32;
  EXPECT_EQ(Dot(RenderText(*f, font), 5, 5, 0, 0), kYellow);
}

TEST(FrameRenderTest, CursorDrawsItsLinesInTheForegroundWhileVisible) {
  ConsoleFont font;  // blank glyphs: only the cursor lights dots
  auto f = TextFrame();
  PutCell(*f, 3, 2, ' ', 0x1E);
  f->cursor = pc::TextCursor{3, 2, 13, 14, false};
  struct Case {
    uint64_t frame;
    uint8_t start, end;
    bool hidden;
    bool shown;
  };
  // The cursor blinks twice as fast as the characters: on in frames 0 to 7, off from 8, on again
  // at 16. A start line after the end line, 14 to 13, draws nothing, and 0 to 15 fills the cell.
  for (const Case c :
       {Case{0, 13, 14, false, true}, Case{7, 13, 14, false, true}, Case{8, 13, 14, false, false},
        Case{16, 13, 14, false, true}, Case{0, 13, 14, true, false}, Case{0, 14, 13, false, false},
        Case{0, 0, 15, false, true}}) {
    f->frame_number = c.frame;
    f->cursor.start_line = c.start;
    f->cursor.end_line = c.end;
    f->cursor.hidden = c.hidden;
    const RgbImage image = RenderText(*f, font);
    for (int line = 0; line < 16; ++line) {
      const bool lit = c.shown && line >= c.start && line <= c.end;
      // Dot 8 is included because the cursor spans the 9th column as well.
      for (int dot : {0, 4, 8})
        EXPECT_EQ(Dot(image, 3, 2, dot, line), lit ? kYellow : kBlue)
            << "frame " << c.frame << " lines " << int{c.start} << "-" << int{c.end} << " line "
            << line;
    }
    EXPECT_EQ(Dot(image, 4, 2, 0, 13), kBlack);  // the next cell is untouched
  }
}

TEST(FrameRenderTest, GraphicsPixelsGoThroughTheDacAndPelMask) {
  auto f = std::make_unique<pc::FrameSnapshot>();
  f->mode = pc::VideoMode::kGraphics320x200;
  f->dac = pc::BiosGraphicsPalette();
  f->dac[200 * 3] = 63, f->dac[200 * 3 + 1] = 0x2A, f->dac[200 * 3 + 2] = 12;
  f->pixels[0] = 200;
  f->pixels[319] = 15;
  // Pixels are stored row by row, so this is column 5 of the last row.
  f->pixels[199 * 320 + 5] = 0x28;  // the BIOS palette's first hue block
  const ConsoleFont font;
  RgbImage image = RenderFrame(*f, font);
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 200);
  EXPECT_EQ(image.At(0, 0), (Rgb{255, 170, 48}));
  EXPECT_EQ(image.At(319, 0), kWhite);
  EXPECT_EQ(image.At(5, 199), (Rgb{255, 0, 0}));  // entry 0x28 is (3F, 00, 00)
  EXPECT_EQ(image.At(1, 0), kBlack);
  f->pel_mask = 0x0F;  // 200 & 15 = 8: dark grey
  image = RenderGraphics(*f);
  EXPECT_EQ(image.At(0, 0), (Rgb{85, 85, 85}));
  // The mask is already applied to the indices, 200 & 15 = 8, while the palette keeps the DAC
  // order unmasked. Masking again when looking up a colour is not needed.
  const IndexedImage indexed = GraphicsIndexed(*f);
  EXPECT_EQ(indexed.indices[0], 8);
  EXPECT_EQ(indexed.palette[200], (Rgb{255, 170, 48}));
}

TEST(FrameRenderTest, SamePictureFollowsWhatTheScreenShows) {
  auto a = TextFrame();
  auto b = std::make_unique<pc::FrameSnapshot>(*a);
  b->frame_number = 3;  // same blink and cursor phases
  b->at_ns = 12345;
  EXPECT_TRUE(SamePicture(*a, *b));
  // Frame 16 differs although no cell has its blink bit set: the phases are compared, not their
  // effect on the cells.
  b->frame_number = 16;  // blink phase differs
  EXPECT_FALSE(SamePicture(*a, *b));
  b->frame_number = 0;
  b->cells[1] = 0x17;
  EXPECT_FALSE(SamePicture(*a, *b));
  // The earlier change is undone first, so that the next check depends on the pixel alone.
  b->cells[1] = a->cells[1];
  b->pixels[7] = 1;  // not scanned in text mode
  EXPECT_TRUE(SamePicture(*a, *b));
  b->mode = pc::VideoMode::kGraphics320x200;
  // Both modes have to change, or the difference in mode alone would make the check below pass.
  a->mode = pc::VideoMode::kGraphics320x200;
  EXPECT_FALSE(SamePicture(*a, *b));
  b->pixels[7] = 0;
  // This is the red value of DAC entry 1.
  b->dac[3] = 1;
  EXPECT_FALSE(SamePicture(*a, *b));
}

}  // namespace
}  // namespace vurmat::host::picture
