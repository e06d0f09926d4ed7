#include "preview.h"

#include <algorithm>
#include <string_view>

#include "backdrops.h"
#include "font_sheet.h"
#include "png_writer.h"
#include "show_palette.h"

namespace vurmat::pictures {
namespace {

constexpr int kPenAdvance = 14;
constexpr int kLineAdvance = 28;
constexpr char32_t kLineBreak = U'\n';
constexpr int kPaletteGrid = 24;  // pixels per palette swatch

// The colour the DAC shows for a stored 8-bit value: its top six bits, widened again.
uint8_t Shown(uint8_t stored) {
  const int six = stored >> 2;
  return static_cast<uint8_t>((six * 255 + 31) / 63);
}

// Writes the picture at `scale` times its width and (4:3 screen) 1.2 x scale times its height.
void WriteScaled(const std::string& path, const IndexedImage& image,
                 const std::array<uint8_t, 768>& palette, int scale, bool screen_aspect) {
  const int w = image.width * scale;
  const int h = screen_aspect ? image.height * scale * 6 / 5 : image.height * scale;
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    const int sy = y * image.height / h;
    for (int x = 0; x < w; ++x) {
      const uint8_t index = image.At(x / scale, sy);
      for (int c = 0; c < 3; ++c) {
        rgb[(static_cast<size_t>(y) * w + x) * 3 + c] = Shown(palette[3 * index + c]);
      }
    }
  }
  WritePng(path, w, h, rgb);
}

// The glyph of a character, as the intro's glyph map gives it (unknown characters: glyph 0).
int GlyphOf(char32_t c) {
  if (c >= U'A' && c <= U'Z') c = c - U'A' + U'a';
  if (c == U'Ä') c = U'ä';
  if (c == U'Ö') c = U'ö';
  if (c == U'y' || c == U'z') return c == U'z' ? 24 : 25;
  const auto found = std::find(kFontOrder.begin(), kFontOrder.end(), c);
  return found == kFontOrder.end() ? 0 : static_cast<int>(found - kFontOrder.begin());
}

// Draws text as a slide does: glyph pixels stored by linear position in the 320-wide frame.
void DrawText(IndexedImage& frame, const IndexedImage& font, int x, int y, std::u32string_view text,
              uint8_t colour) {
  int pen_x = x;
  int pen_y = y;
  for (char32_t c : text) {
    if (c == kLineBreak) {
      pen_y += kLineAdvance;
      pen_x = x;
      continue;
    }
    if (c != U' ') {
      const int g = GlyphOf(c);
      for (int r = 0; r < kGlyphHeight; ++r) {
        for (int k = 0; k < kGlyphWidth; ++k) {
          if (font.At(kGlyphWidth * g + k, r) == 0) continue;
          const long at = static_cast<long>(pen_y + r) * frame.width + pen_x + k;
          if (at >= 0 && at < static_cast<long>(frame.pixels.size())) frame.pixels[at] = colour;
        }
      }
    }
    pen_x += kPenAdvance;
  }
}

void DrawSprite(IndexedImage& frame, const ShowPicture& overlay) {
  for (int i = 0; i < overlay.image.height; ++i) {
    for (int j = 0; j < overlay.image.width; ++j) {
      const uint8_t p = overlay.image.At(j, i);
      if (p != kTransparent) frame.Set(overlay.x + j, overlay.y + i, p);
    }
  }
}

// Lines for the colour samples: every glyph, and slide-like lines in Finnish.
constexpr std::u32string_view kSampleLines[] = {
    U"  älkää kysykö miksi", U"abcdefghijklmnopqrstuv",  U"wxzyäö,.;:()!?\"'/*#+-",
    U" kaikki oli vihreää.", U"teille, jotka luulette,", U"  vurmille ilkille:",
    U"    myös www-sivut.",  U" 0_1697 paeaeaea!",       U"       (kiitos!)"};

// Writes the sample frames: for each background, the nine colours on two frames.
void WriteTextSamples(const std::string& folder, const IndexedImage& font,
                      const ShowPicture& background, const std::array<uint8_t, 768>& palette) {
  for (int frame_no = 0; frame_no < 2; ++frame_no) {
    IndexedImage frame = background.image;
    const int first = frame_no == 0 ? 0 : 5;
    const int last = frame_no == 0 ? 4 : 8;
    for (int step = first; step <= last; ++step) {
      // The second frame starts a line lower, so that its darkest colour lies over the hills.
      const int line = step - first + frame_no;
      DrawText(frame, font, 5, 25 + kLineAdvance * line, kSampleLines[step],
               static_cast<uint8_t>(kTextFirst + step));
    }
    const std::string stem = background.file_name.substr(0, background.file_name.find('.'));
    WriteScaled(folder + "/text_" + stem + "_" + std::to_string(frame_no + 1) + ".png", frame,
                palette, 2, true);
  }
}

}  // namespace

std::vector<uint8_t> PaletteRgb(const IndexedImage& image,
                                const std::array<uint8_t, 768>& palette) {
  std::vector<uint8_t> rgb(image.pixels.size() * 3);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = palette[3 * image.pixels[i] + c];
  }
  return rgb;
}

void WritePreviews(const std::string& folder, const std::vector<ShowPicture>& pictures,
                   const std::array<uint8_t, 768>& palette) {
  const ShowPicture& font = pictures[0];
  const ShowPicture& backdrop = pictures[1];
  const ShowPicture& plain = pictures[2];
  for (const ShowPicture& picture : pictures) {
    const std::string stem = picture.file_name.substr(0, picture.file_name.find('.'));
    WriteScaled(folder + "/" + stem + ".png", picture.image, palette,
                picture.image.width > 320 ? 2 : 3, false);
    if (picture.is_overlay) {
      IndexedImage frame = plain.image;
      DrawSprite(frame, picture);
      WriteScaled(folder + "/overlay_" + stem + ".png", frame, palette, 2, true);
    }
  }
  // The palette as a 16 x 16 grid, index 0 at the top left, rows of 16.
  IndexedImage swatches(kPaletteGrid * 16, kPaletteGrid * 16);
  for (int y = 0; y < swatches.height; ++y) {
    for (int x = 0; x < swatches.width; ++x) {
      swatches.Set(x, y, static_cast<uint8_t>((y / kPaletteGrid) * 16 + x / kPaletteGrid));
    }
  }
  WriteScaled(folder + "/palette.png", swatches, palette, 1, false);
  WriteTextSamples(folder, font.image, backdrop, palette);
  WriteTextSamples(folder, font.image, plain, palette);
}

}  // namespace vurmat::pictures
