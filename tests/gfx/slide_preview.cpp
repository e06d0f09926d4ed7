// Writes PNG previews of the show's slides and overlays as the screen shows them (palette 4
// through the DAC), for a person to look at: gfx_slide_preview <data folder> <output folder>.
//   slides_<background>.png  the nine colour steps of sample texts over picture 1 or 2
//   glyphs.png               every glyph of the font, twice the size, in colour 248
//   overlays.png             the three overlays at their script positions over picture 2
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/graphics.h"
#include "gfx/slides.h"
#include "host/picture/png_file.h"
#include "pc/machine.h"
#include "pc/vga/frame_snapshot.h"
#include "runtime/context.h"
#include "runtime/delay.h"
#include "runtime/exit.h"
#include "runtime/hardware.h"

namespace {

using namespace vurmat;

using Rgb = host::picture::RgbImage;

bool WritePng(const std::filesystem::path& path, const Rgb& image) {
  std::string error;
  if (host::picture::WritePng(path, image, &error)) return true;
  std::fprintf(stderr, "%s\n", error.c_str());
  return false;
}

// Pastes the screen (A000h through the DAC) into sheet at (left, top), scaled by scale.
void PasteScreen(pc::Machine& machine, Rgb& sheet, int left, int top, int scale = 1) {
  const auto memory = machine.vga().graphics_memory();
  const auto& dac = machine.vga().dac().palette();
  for (int y = 0; y < 200 * scale; ++y) {
    for (int x = 0; x < 320 * scale; ++x) {
      const uint8_t p = memory[static_cast<size_t>(y / scale) * 320 + x / scale];
      uint8_t* out = &sheet.rgb[(static_cast<size_t>(top + y) * sheet.width + left + x) * 3];
      for (int c = 0; c < 3; ++c) out[c] = pc::Dac6To8(dac[p * 3 + c]);
    }
  }
}

Rgb Sheet(int columns, int rows, int scale = 1) {
  return Rgb(columns * 320 * scale, rows * 200 * scale);
}

void SetMode13() {
  runtime::RegisterImage regs;
  regs.ax = 0x0013;
  runtime::CallInterrupt(0x10, regs);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <data folder> <output folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = argv[2];
  std::filesystem::create_directories(out);
  pc::MachineSettings settings;
  settings.dos_directory = argv[1];
  pc::Machine machine(settings);
  runtime::StartRuntime(machine);
  gfx::GraphicsGlobals& g = gfx::graphics_globals;
  try {
    gfx::LoadGraphics(&SetMode13);
  } catch (const runtime::ProgramExit& exit) {
    std::fprintf(stderr, "the pictures did not load: exit code %d\n", exit.code);
    return 1;
  }

  // Sample texts: the widest script text over the backdrop, a title over the plain one.
  const runtime::ShortString widest(
      std::string_view("\xFE   ja griitit viel\x84\xFE"
                       "teille, jotka luulette,\xFE"
                       "      ett\x84 olen\xFE"
                       "    wanna be elite."));
  const runtime::ShortString title(
      std::string_view("     vimpulaparvi\xFE     plorakossa!\xFE\xFE vimpula on the mic! "));
  const struct {
    const char* name;
    int background;
    int16_t x, y;
    const runtime::ShortString& text;
  } slides[] = {{"slides_1.png", 1, 5, 25, widest}, {"slides_2.png", 2, 8, 60, title}};
  for (const auto& slide : slides) {
    Rgb sheet = Sheet(3, 3);
    gfx::CopyToBackBuffer(g.Pictures[slide.background]);
    for (int step = 0; step < 9; ++step) {
      gfx::DrawSlideText(slide.x, slide.y, slide.text, static_cast<uint8_t>(244 + step));
      gfx::ShowFrame(g.BackBuffer);
      PasteScreen(machine, sheet, step % 3 * 320, step / 3 * 200);
    }
    if (!WritePng(out / slide.name, sheet)) return 1;
  }

  // Every glyph: the letters, then the marks and digits, over the backdrop, doubled.
  const runtime::ShortString glyphs(std::string_view(
      "abcdefghijklm\xFEnopqrstuvwxzy\xFE\x84\x94,.;:()!?\"'/\xFE*#+-0_1697  AaYZ2"));
  Rgb glyph_sheet = Sheet(1, 1, 2);
  gfx::CopyToBackBuffer(g.Pictures[1]);
  gfx::DrawSlideText(5, 30, glyphs, 248);
  gfx::ShowFrame(g.BackBuffer);
  PasteScreen(machine, glyph_sheet, 0, 0, 2);
  if (!WritePng(out / "glyphs.png", glyph_sheet)) return 1;

  const struct {
    int picture;
    int16_t x, y;
  } overlays[] = {{3, 66, 15}, {4, 40, 75}, {5, 76, 15}};
  Rgb overlay_sheet = Sheet(3, 1);
  for (int i = 0; i < 3; ++i) {
    gfx::CopyToBackBuffer(g.Pictures[2]);
    gfx::DrawSprite(g.BackBuffer, overlays[i].x, overlays[i].y, g.Pictures[overlays[i].picture]);
    gfx::ShowFrame(g.BackBuffer);
    PasteScreen(machine, overlay_sheet, i * 320, 0);
  }
  if (!WritePng(out / "overlays.png", overlay_sheet)) return 1;

  for (int c = 244; c <= 252; ++c) {
    const uint8_t* rgb = &g.Pictures[4].palette[static_cast<size_t>(c) * 3];
    std::printf("colour %d: %3d %3d %3d\n", c, rgb[0], rgb[1], rgb[2]);
  }
  return 0;
}
