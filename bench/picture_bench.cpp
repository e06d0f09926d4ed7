// What presenting one frame costs on the CPU: drawing the text screen with the console font,
// the mode-13h frame through the DAC, and the sharp 4:3 scaling to common window sizes.
#include <benchmark/benchmark.h>

#include <memory>

#include "host/picture/console_font.h"
#include "host/picture/frame_render.h"
#include "host/picture/sharp_scale.h"
#include "pc/vga/bios_palettes.h"

namespace {

using namespace vurmat;

// Fills both the text cells and the pixels whatever the mode; the mode decides only the palette.
std::unique_ptr<pc::FrameSnapshot> Frame(pc::VideoMode mode) {
  auto f = std::make_unique<pc::FrameSnapshot>();
  f->mode = mode;
  f->dac = mode == pc::VideoMode::kText80x25 ? pc::BiosTextPalette() : pc::BiosGraphicsPalette();
  for (size_t i = 0; i < f->cells.size(); i += 2) {
    // Characters stay within 0x20 to 0x7E: i = 94 gives 0x7E, and i = 96 wraps to 0x21.
    f->cells[i] = static_cast<uint8_t>(0x20 + i % 95);
    f->cells[i + 1] = static_cast<uint8_t>(i % 256);
  }
  // 7 and 256 share no factor, so 256 pixels in a row use every palette index once.
  for (size_t i = 0; i < f->pixels.size(); ++i) f->pixels[i] = static_cast<uint8_t>(i * 7);
  return f;
}

void BM_RenderText(benchmark::State& state) {
  const auto font = host::picture::LoadConsoleFont(host::picture::DefaultConsoleFontPath());
  // Without a font the function must return here, because the loop dereferences it.
  if (!font.font) {
    state.SkipWithError(font.error.c_str());
    return;
  }
  const auto frame = Frame(pc::VideoMode::kText80x25);
  host::picture::RgbImage image;
  for (auto _ : state) {
    host::picture::RenderFrameInto(*frame, *font.font, image);
    benchmark::DoNotOptimize(image.rgb.data());
  }
}
BENCHMARK(BM_RenderText);

void BM_RenderGraphics(benchmark::State& state) {
  const auto frame = Frame(pc::VideoMode::kGraphics320x200);
  // A default-constructed font is passed, so this benchmark does not depend on the console font
  // file.
  host::picture::ConsoleFont font;
  host::picture::RgbImage image;
  for (auto _ : state) {
    host::picture::RenderFrameInto(*frame, font, image);
    benchmark::DoNotOptimize(image.rgb.data());
  }
}
BENCHMARK(BM_RenderGraphics);

// Arguments: source width (320 or 720), target height (width = height * 4 / 3).
void BM_ScaleSharp(benchmark::State& state) {
  const int source_width = static_cast<int>(state.range(0));
  // The source height follows from the width: 320x200 like mode 13h, 720x400 like the text screen.
  const host::picture::RgbImage source(source_width, source_width == 320 ? 200 : 400);
  const int height = static_cast<int>(state.range(1));
  // The scaler and the output image are built before the timed loop and reused by each iteration.
  host::picture::SharpScaler scaler;
  host::picture::RgbImage out;
  for (auto _ : state) {
    // Multiplying first keeps the width exact for heights divisible by 3: 1080 * 4 / 3 = 1440.
    scaler.Scale(source, height * 4 / 3, height, out);
    benchmark::DoNotOptimize(out.rgb.data());
  }
}
BENCHMARK(BM_ScaleSharp)
    ->Args({320, 720})
    ->Args({720, 720})
    ->Args({320, 960})
    ->Args({720, 960})
    ->Args({720, 1080});

}  // namespace
