#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gfx/graphics.h"
#include "intro/script_table.h"
#include "intro/slide_texts.h"
#include "runtime/context.h"
#include "show/show_run.h"

namespace vurmat::testing {
namespace {

using Frame = std::vector<uint8_t>;

Frame PicturePixels(int index) {
  const auto& pixels = gfx::graphics_globals.Pictures[static_cast<size_t>(index)].pixels;
  return Frame(pixels.begin(), pixels.end());
}

const gfx::SlideText& TextOf(const ScriptStep& step) {
  if (step.slot >= 0) return intro::SlideTexts[static_cast<size_t>(step.slot)];
  if (step.length == 18) return intro::kAnIntroCalled;
  if (step.length == 34) return intro::kTitleText;
  return intro::kOnTheMic;
}

// How far the glyph cells of a text reach: a cell column right of 319 lands at the left edge
// of the next rows.
struct Reach {
  int bottom_row = 0;
  int right_column = 0;
};

// The slide's text drawn the way the font slides are specified: 14 x 31 cells of picture 0,
// 14 columns per character, 28 rows per line break, ink placed by its linear position.
Frame WithText(Frame frame, const gfx::SlideText& text, int x, int y, uint8_t colour,
               Reach& reach) {
  const auto& font = gfx::graphics_globals.Pictures[0].pixels;
  const auto& map = gfx::graphics_globals.GlyphMap;
  int pen_x = x, pen_y = y;
  for (size_t i = 0; i < text.length(); ++i) {
    const uint8_t c = text[i];
    if (c == 254) {
      pen_x = x;
      pen_y += 28;
      continue;
    }
    if (c != ' ') {
      for (int r = 0; r < 31; ++r)
        for (int k = 0; k < 14; ++k)
          if (font[static_cast<size_t>(r * 690 + 14 * map[c] + k)] != 0)
            frame.at(static_cast<size_t>((pen_y + r) * 320 + pen_x + k)) = colour;
      reach.bottom_row = std::max(reach.bottom_row, pen_y + 30);
      reach.right_column = std::max(reach.right_column, pen_x + 13);
    }
    pen_x += 14;
  }
  return frame;
}

// Runs the show and calls on_frame(step, n) for every frame shown, with the script step whose
// scene is playing and the frame's number within that scene.
template <typename OnFrame>
ShowRun ForEachScriptFrame(const std::vector<ScriptStep>& script, OnFrame on_frame) {
  int step = -1;
  int frame_in_step = 0;
  return RunShow({}, [&](const RecordedEvent& e) {
    if (e.kind == "scene-start") {
      ++step;
      frame_in_step = 0;
      return;
    }
    if (e.kind != "frame") return;
    ASSERT_GE(step, 0);
    on_frame(script.at(static_cast<size_t>(step)), frame_in_step++);
  });
}

// Every frame of every slide and overlay against its background, its text at its position
// or its picture at its position, as the script's table gives them.
TEST(ShowPictures, SlidesAndOverlaysShowTheirBackgroundsTextsAndPictures) {
  int checked = 0;
  const ShowRun run = ForEachScriptFrame(ExpectedScript(), [&](const ScriptStep& s, int n) {
    pc::Vga& vga = runtime::CurrentMachine().vga();
    ASSERT_EQ(vga.mode(), pc::VideoMode::kGraphics320x200) << s.detail;
    const Frame shown(vga.graphics_memory().begin(), vga.graphics_memory().begin() + 64000);
    if (s.scene == "overlay") {
      Frame expected = PicturePixels(2);
      gfx::DrawSprite(expected, static_cast<int16_t>(s.x), static_cast<int16_t>(s.y),
                      gfx::graphics_globals.Pictures[static_cast<size_t>(s.picture)]);
      EXPECT_TRUE(shown == expected) << s.detail;
      ++checked;
      return;
    }
    ASSERT_EQ(s.scene, "slide");
    const Frame background = PicturePixels(s.picture);
    if (n == 0 || n == 10) {
      EXPECT_TRUE(shown == background) << s.detail << " frame " << n;
    } else {
      Reach reach;
      const Frame expected =
          WithText(background, TextOf(s), s.x, s.y, static_cast<uint8_t>(243 + n), reach);
      EXPECT_TRUE(shown == expected) << s.detail << " frame " << n;
      EXPECT_LE(reach.bottom_row, 167) << s.detail;
      EXPECT_EQ(reach.right_column <= 319, s.slot != 57) << s.detail;
      if (s.slot == 57) {
        EXPECT_EQ(reach.right_column, 326);
      }
    }
    ++checked;
  });
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(checked, 64 * 11 + 3);
}

// Slot 14's lines around its two channel names, which are ours to choose: as the screen shows
// them at the hold colour, each line's ink stands within 3 pixels of the screen's middle.
TEST(ShowPictures, SlotFourteensChannelLinesStandCentred) {
  std::vector<int> left, right;
  const ShowRun run = ForEachScriptFrame(ExpectedScript(), [&](const ScriptStep& s, int n) {
    if (s.slot != 14 || n != 5) return;
    const auto memory = runtime::CurrentMachine().vga().graphics_memory();
    const Frame background = PicturePixels(s.picture);
    // Line i's ink lies in rows y + 28i + 4 to y + 28i + 28.
    for (int line = 0; line < 3; ++line) {
      int first = 320, last = -1;
      for (int r = s.y + 28 * line + 3; r < s.y + 28 * line + 31; ++r)
        for (int x = 0; x < 320; ++x)
          if (memory[static_cast<size_t>(r * 320 + x)] !=
              background[static_cast<size_t>(r * 320 + x)]) {
            first = std::min(first, x);
            last = std::max(last, x);
          }
      left.push_back(first);
      right.push_back(last);
    }
  });
  EXPECT_EQ(run.exit_code, 0);
  ASSERT_EQ(left.size(), 3u);
  for (int line = 1; line < 3; ++line) {
    ASSERT_GE(right[line], left[line]);
    EXPECT_NEAR((left[line] + right[line]) / 2.0, 159.5, 3.0) << "line " << line;
  }
}

}  // namespace
}  // namespace vurmat::testing
