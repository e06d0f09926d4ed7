/*
 * Tests the slide text code against frames computed separately from the synthetic font and
 * backgrounds. The first part checks the table from character codes to glyphs, the second compares
 * DrawSlideText pixel by pixel for given pen positions. The rest runs ShowSlide on the machine's
 * clock, with and without a key press, and matches the recorded frame times and snapshots.
 * CheckSnapshots serves both timed tests: it ties a snapshot to the frame on screen at that
 * moment, and the frame to its expected colour.
 */
#include <gtest/gtest.h>

#include <set>

#include "gfx/graphics.h"
#include "gfx/slides.h"
#include "runtime/exit.h"
#include "runtime/runtime_globals.h"
#include "show_fixture.h"

namespace vurmat::gfx::testing {
namespace {

using runtime::ShortString;

TEST(GlyphMap, HoldsExactlyTheFontTable) {
  std::array<int, 256> expected{};  // every other code: glyph 0
  for (int i = 0; i < 24; ++i) {
    expected[65 + i] = i;  // A..X
    expected[97 + i] = i;  // a..x
  }
  // Lower-case z and y come in swapped order (24, 25), while capital Y and Z stay at glyph 0. Code
  // 254, the line break, maps to itself.
  const std::pair<int, int> others[] = {
      {122, 24}, {121, 25}, {132, 26}, {148, 27}, {44, 28}, {46, 29}, {59, 30}, {58, 31},  {40, 32},
      {41, 33},  {33, 34},  {63, 35},  {34, 36},  {39, 37}, {47, 38}, {42, 39}, {35, 40},  {43, 41},
      {45, 42},  {48, 43},  {95, 44},  {49, 45},  {54, 46}, {57, 47}, {55, 48}, {254, 254}};
  for (const auto& [code, glyph] : others) expected[code] = glyph;
  graphics_globals = GraphicsGlobals{};
  // A filler that no entry expects, so a code that FillGlyphMap leaves unwritten shows up instead
  // of passing as 0.
  graphics_globals.GlyphMap.fill(99);
  FillGlyphMap();
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(graphics_globals.GlyphMap[code], expected[code]) << "code " << code;
}

struct Placement {
  int glyph, pen_x, pen_y;
};

struct RenderCase {
  const char* name;
  const char* text;  // code page 437
  int16_t x, y;
  std::vector<Placement> glyphs;
};

class SlideRenderTest : public ShowFixture, public ::testing::WithParamInterface<RenderCase> {
 protected:
  // Background 1 with each listed glyph's ink in colour; a column past 319 continues at the
  // left of the next row, and whatever then lies outside rows 0..199 is not in the frame.
  Bytes Expected(const std::vector<Placement>& glyphs, uint8_t colour) const {
    Bytes frame = images_[1].pixels;
    const Bytes& font = images_[0].pixels;
    for (const Placement& p : glyphs) {
      for (int r = 0; r < 31; ++r) {
        for (int k = 0; k < 14; ++k) {
          // Index 0 is empty; any other font value counts as ink, whatever its number, and is
          // replaced by colour.
          if (font[static_cast<size_t>(r) * 690 + p.glyph * 14 + k] == 0) continue;
          int column = p.pen_x + k, row = p.pen_y + r;
          // The wrap comes before the row test because it changes the row. With the pen at 310, k
          // = 9 lands in column 319 and k = 10 in column 0 one row down; wrapped from row 199 it
          // falls to row 200 and is dropped.
          if (column >= 320) {
            column -= 320;
            row += 1;
          }
          if (row >= 0 && row < 200) frame[static_cast<size_t>(row) * 320 + column] = colour;
        }
      }
    }
    return frame;
  }
};

TEST_P(SlideRenderTest, DrawsEveryInkPixelInTheStepColourAndNothingOutsideTheFrame) {
  Load();
  const RenderCase& c = GetParam();
  const ShortString text{std::string_view(c.text)};
  const runtime::Block frame = graphics_globals.BackBuffer;
  const std::vector<uint8_t>& arena = runtime::runtime_globals.heap.arena;
  // The back buffer is a block inside the heap arena; its offset lets the loop below skip it and
  // compare the rest of the heap.
  const size_t frame_at = static_cast<size_t>(frame.data() - arena.data());
  for (int colour = 244; colour <= 252; ++colour) {
    SCOPED_TRACE(colour);
    CopyToBackBuffer(graphics_globals.Pictures[1]);
    // Taken after the background copy, so a difference outside the frame can come only from
    // DrawSlideText.
    const std::vector<uint8_t> before = arena;
    DrawSlideText(c.x, c.y, text, static_cast<uint8_t>(colour));
    EXPECT_EQ(Bytes(frame.begin(), frame.end()), Expected(c.glyphs, static_cast<uint8_t>(colour)));
    for (size_t i = 0; i < arena.size(); ++i) {
      if (i >= frame_at && i < frame_at + 64000) continue;
      ASSERT_EQ(arena[i], before[i]) << "heap byte " << i;
    }
  }
}

// A character moves the pen 14 columns and a break 28 rows: two breaks take row 20 to 76. Literals
// are split after \xFE because the hex escape would otherwise swallow a following a, b or d as a
// further digit. In the last case the second a starts at row -12, so only its rows 12 to 30 reach
// the frame.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlideRenderTest,
    ::testing::Values(
        RenderCase{"leading_break",
                   "\xFE"
                   "a",
                   10,
                   20,
                   {{0, 10, 48}}},
        RenderCase{"two_breaks_leave_an_empty_line",
                   "a\xFE\xFE"
                   "b",
                   10,
                   20,
                   {{0, 10, 20}, {1, 10, 76}}},
        RenderCase{"space_advances_and_draws_nothing", "a b", 10, 20, {{0, 10, 20}, {1, 38, 20}}},
        RenderCase{"break_returns_to_x",
                   "abc\xFE"
                   "d",
                   10,
                   20,
                   {{0, 10, 20}, {1, 24, 20}, {2, 38, 20}, {3, 10, 48}}},
        RenderCase{"no_glyph_of_their_own", "YZ2", 10, 20, {{0, 10, 20}, {0, 24, 20}, {0, 38, 20}}},
        RenderCase{
            "zy_umlauts_and_marks",
            "zy\x84\x94!7",
            10,
            20,
            {{24, 10, 20}, {25, 24, 20}, {26, 38, 20}, {27, 52, 20}, {34, 66, 20}, {48, 80, 20}}},
        RenderCase{"wrap_past_column_319", "ab", 310, 20, {{0, 310, 20}, {1, 324, 20}}},
        RenderCase{"below_row_199", "a", 10, 185, {{0, 10, 185}}},
        RenderCase{"wrap_below_row_199", "ab", 310, 180, {{0, 310, 180}, {1, 324, 180}}},
        RenderCase{"above_row_0",
                   "a\xFE"
                   "a",
                   10,
                   -40,
                   {{0, 10, -40}, {0, 10, -12}}}),
    [](const auto& p) { return std::string(p.param.name); });

class SlideTimelineTest : public ShowFixture {
 protected:
  // Checks each mode-13h snapshot since start against the frame that was last shown: the
  // background alone for the first and last frame, else the background with one set of ink
  // pixels, all in the colour of that step. Returns the colours seen, in order.
  std::vector<int> CheckSnapshots(int64_t start, const Bytes& plain) {
    std::set<size_t> ink;
    std::vector<int> seen;
    for (const pc::FrameSnapshot& s : snapshots()) {
      if (s.at_ns < start) continue;
      // The frame times are in ascending order, so upper_bound finds the first frame after the
      // snapshot and one less is the frame on screen; a snapshot at the same instant as a frame
      // belongs to that frame. With frames at 0, 300 and 350 ms, a snapshot at 320 gives 2 - 1 =
      // 1.
      const auto shown =
          std::upper_bound(frame_ns().begin(), frame_ns().end(), s.at_ns) - frame_ns().begin() - 1;
      if (shown < 0) continue;
      std::set<size_t> differing;
      for (size_t i = 0; i < 64000; ++i)
        if (s.pixels[i] != plain[i]) differing.insert(i);
      if (shown == 0 || shown == 10) {
        EXPECT_TRUE(differing.empty()) << "frame " << shown;
        continue;
      }
      const int colour = 243 + static_cast<int>(shown);
      // A text without ink leaves nothing to compare; a missing colour still shows in the returned
      // list, which the callers check.
      if (differing.empty()) continue;
      if (seen.empty() || seen.back() != colour) seen.push_back(colour);
      // The first inked snapshot sets the reference: later steps may change the colour but not the
      // set of pixels.
      if (ink.empty()) ink = differing;
      EXPECT_EQ(differing, ink) << "frame " << shown;
      const auto stray = std::find_if(differing.begin(), differing.end(),
                                      [&](size_t i) { return s.pixels[i] != colour; });
      EXPECT_EQ(stray, differing.end()) << "frame " << shown << " has another colour at " << *stray;
    }
    return seen;
  }
};

struct TimelineCase {
  const char* name;
  const char* text;  // code page 437
  std::vector<int64_t> frames_ms;
  int64_t end_ms;
};

class SlideDurationTest : public SlideTimelineTest,
                          public ::testing::WithParamInterface<TimelineCase> {};

TEST_P(SlideDurationTest, FramesAndWaitsFollowTheSteps) {
  Load();
  const TimelineCase& c = GetParam();
  const ShortString text{std::string_view(c.text)};
  const int64_t start = now_ns();
  ShowSlide(10, 75, text, graphics_globals.Pictures[2]);
  EXPECT_EQ(now_ns() - start, c.end_ms * 1'000'000);
  std::vector<int64_t> frames_ms;
  for (int64_t at : frame_ns()) frames_ms.push_back((at - start) / 1'000'000);
  EXPECT_EQ(frames_ms, c.frames_ms);
  // The division above drops fractions, so whole milliseconds are checked separately.
  for (int64_t at : frame_ns()) EXPECT_EQ((at - start) % 1'000'000, 0);
  EXPECT_EQ(end_ns_, -1);
  const std::vector<int> seen = CheckSnapshots(start, images_[2].pixels);
  if (text.bytes().find_first_not_of(" \xFE") != std::string_view::npos) {
    EXPECT_EQ(seen, (std::vector<int>{244, 245, 246, 247, 248, 249, 250, 251, 252}));
  } else {
    EXPECT_TRUE(seen.empty());  // nothing to draw: the background throughout
  }
  // The slide leaves its plain background in the frame and on the screen.
  EXPECT_TRUE(std::equal(graphics_globals.BackBuffer.begin(), graphics_globals.BackBuffer.end(),
                         graphics_globals.Pictures[2].pixels.begin()));
}

// From 300 ms on, frames are 50 ms apart except after colour 248 at 500 ms, where the text holds.
// The numbers fit an extra 100 ms for each full three characters: 17 add 500 (500 to 1050), 3
// breaks add 100 (500 to 650), 2 add none. The last frame stays for 100 ms.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlideDurationTest,
    ::testing::Values(TimelineCase{"seventeen_characters",
                                   "    kolvarin/brx.",
                                   {0, 300, 350, 400, 450, 500, 1050, 1100, 1150, 1200, 1250},
                                   1350},
                      TimelineCase{
                          "empty", "", {0, 300, 350, 400, 450, 500, 550, 600, 650, 700, 750}, 850},
                      TimelineCase{"two_characters_no_hold",
                                   "ab",
                                   {0, 300, 350, 400, 450, 500, 550, 600, 650, 700, 750},
                                   850},
                      TimelineCase{"breaks_count_towards_the_hold",
                                   "\xFE\xFE\xFE",
                                   {0, 300, 350, 400, 450, 500, 650, 700, 750, 800, 850},
                                   950}),
    [](const auto& p) { return std::string(p.param.name); });

struct KeyCase {
  const char* name;
  int64_t press_ms;  // after the slide starts; negative: already waiting
  int64_t end_ms;    // when the show ends
  size_t frames;     // ShowFrame calls made
};

class SlideKeyTest : public SlideTimelineTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SlideKeyTest, AKeyEndsTheShowAtTheNextCheck) {
  Load();
  const KeyCase& c = GetParam();
  const int64_t start = now_ns();
  if (c.press_ms < 0)
    machine().PressKey(pc::Key{' ', 0x39});
  else
    machine().ScheduleKey(start + c.press_ms * 1'000'000, pc::Key{' ', 0x39});
  int code = -1;
  try {
    ShowSlide(10, 75, ShortString::FromUtf8("    kolvarin/brx."), graphics_globals.Pictures[2]);
  } catch (const runtime::ProgramExit& exit) {
    code = exit.code;
  }
  EXPECT_EQ(code, 0);
  EXPECT_EQ(end_ns_ - start, c.end_ms * 1'000'000);
  EXPECT_EQ(frame_ns().size(), c.frames);
  // Up to the end every snapshot showed a whole step, the last one included; then Shutdown
  // switched to text mode.
  std::vector<int> expected_colours;
  // The first frame is plain background, so n frames show n - 1 colours, at most nine: 6 frames
  // give 244 to 248, while 11 give 244 to 252 because the last is plain again.
  for (int colour = 244; colour <= 252 && expected_colours.size() + 1 < c.frames; ++colour)
    expected_colours.push_back(colour);
  // Text-mode snapshots after Shutdown do not disturb this, since the fixture records mode 13h
  // only.
  EXPECT_EQ(CheckSnapshots(start, images_[2].pixels), expected_colours);
  EXPECT_EQ(machine().vga().mode(), pc::VideoMode::kText80x25);
  EXPECT_NE(vurmat::testing::ScreenText(machine()).find("piti olla liikennevalot."),
            std::string::npos);
}

// A key takes effect only when a step's wait is over. Pressed at 520, during colour 248, it waits
// out the hold until 1050, after 6 frames; a key waiting from the start still lets the background
// and colour 244 appear and ends the show at 350.
INSTANTIATE_TEST_SUITE_P(Cases, SlideKeyTest,
                         ::testing::Values(KeyCase{"already_waiting", -1, 350, 2},
                                           KeyCase{"during_the_background", 120, 350, 2},
                                           KeyCase{"during_the_first_step", 320, 350, 2},
                                           KeyCase{"during_colour_248", 520, 1050, 6},
                                           KeyCase{"during_the_hold", 700, 1050, 6},
                                           KeyCase{"during_the_last_colour", 1210, 1250, 10},
                                           KeyCase{"during_the_final_background", 1260, 1350, 11}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vurmat::gfx::testing
