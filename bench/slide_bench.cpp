// The drawing cost of one font slide: nine colour steps of the script's widest text (80
// characters over five lines), each followed by a whole-frame copy to the screen.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "gfx/graphics.h"
#include "gfx/slides.h"
#include "pc/machine.h"
#include "runtime/context.h"
#include "runtime/heap.h"

namespace {

using namespace vurmat;

const runtime::ShortString kWidestText(
    std::string_view("\xFE   ja griitit viel\x84\xFE"
                     "teille, jotka luulette,\xFE"
                     "      ett\x84 olen\xFE"
                     "    wanna be elite."));

// A machine with the back buffer, the glyph map, a background and the font: the show's own
// font when data/ has it, else a cell pattern with about half of each glyph inked.
struct SlideBench {
  SlideBench() {
    pc::MachineSettings settings;
    settings.dos_directory = VURMAT_BENCH_DATA_DIR;
    machine = std::make_unique<pc::Machine>(settings);
    runtime::StartRuntime(*machine);
    gfx::graphics_globals = gfx::GraphicsGlobals{};
    gfx::FillGlyphMap();
    gfx::graphics_globals.BackBuffer = runtime::AllocBlock(gfx::kFrameBytes);
    gfx::Picture& font = gfx::graphics_globals.Pictures[0];
    if (std::filesystem::exists(std::filesystem::path(VURMAT_BENCH_DATA_DIR) / "fontsih2.pcx")) {
      gfx::LoadPicture("fontsih2.pcx", font);
      real_font = true;
    } else {
      font.width = 690;
      font.height = 31;
      font.pixels = runtime::AllocBlock(690 * 31);
      for (size_t i = 0; i < font.pixels.size(); ++i) font.pixels[i] = (i * 7 / 3) % 2 ? 15 : 0;
    }
    background.width = 320;
    background.height = 200;
    background.pixels = runtime::AllocBlock(gfx::kFrameBytes);
  }
  std::unique_ptr<pc::Machine> machine;
  gfx::Picture background;
  bool real_font = false;
};

SlideBench& Bench() {
  static SlideBench bench;
  return bench;
}

void BM_SlideDrawing(benchmark::State& state) {
  SlideBench& bench = Bench();
  for (auto _ : state) {
    gfx::CopyToBackBuffer(bench.background);
    gfx::ShowFrame(gfx::graphics_globals.BackBuffer);
    for (int colour = 244; colour <= 252; ++colour) {
      gfx::DrawSlideText(5, 25, kWidestText, static_cast<uint8_t>(colour));
      gfx::ShowFrame(gfx::graphics_globals.BackBuffer);
    }
    gfx::CopyToBackBuffer(bench.background);
    gfx::ShowFrame(gfx::graphics_globals.BackBuffer);
    benchmark::DoNotOptimize(gfx::graphics_globals.BackBuffer.data());
  }
  state.SetLabel(bench.real_font ? "show font" : "stand-in font");
}
BENCHMARK(BM_SlideDrawing)->Unit(benchmark::kMicrosecond);

void BM_OneColourStep(benchmark::State& state) {
  SlideBench& bench = Bench();
  for (auto _ : state) {
    gfx::DrawSlideText(5, 25, kWidestText, 248);
    benchmark::DoNotOptimize(gfx::graphics_globals.BackBuffer.data());
  }
  state.SetLabel(bench.real_font ? "show font" : "stand-in font");
}
BENCHMARK(BM_OneColourStep)->Unit(benchmark::kMicrosecond);

}  // namespace
