/*
 * Animates a tunnel in text mode by table lookup. BuildTunnelMap and BuildTunnelTexture do the
 * costly work once; after that DrawFrame adds an offset to each map entry and looks the sum up in
 * the texture. The texture comes from RandomBelow, so the generator's state on entry decides the
 * pattern. RunTunnel builds the tables, sets the mode, blanks the screen and then paces the frames
 * by the vertical retrace.
 */
#include "textscenes/tunnel.h"

#include <cmath>

#include "runtime/event_log.h"
#include "runtime/hardware.h"
#include "runtime/keyboard.h"
#include "runtime/random.h"

namespace vurmat::textscenes {

namespace {

constexpr int kRings = 51;  // radii 50 down to 0
constexpr int kCenterX = 40;
constexpr int kCenterY = 12;
constexpr int kTextureMask = kTunnelTextureCells - 1;
constexpr int kSmoothingPasses = 3;

constexpr std::array<uint8_t, 9> kShades = {32, 176, 177, 178, 219, 178, 177, 176, 32};

// VGA input status register; bit 3 is set during vertical retrace.
constexpr uint16_t kInputStatusPort = 0x3DA;
constexpr uint8_t kVerticalRetrace = 0x08;

// Green on black, character 0: what the screen holds before the first frame.
constexpr uint16_t kBlankGreenCell = 0x0200;

// The mask works as a modulo because 1024 is a power of two, and it also brings negative indices
// into range: -63 becomes 961.
int Wrap(int j) {
  return j & kTextureMask;
}

void SetTextMode3() {
  runtime::RegisterImage regs;
  regs.set_ah(0x00);
  regs.set_al(0x03);
  runtime::CallInterrupt(0x10, regs);
  runtime::LogShowEvent("mode", "03h");
}

// The first loop lets a retrace already in progress pass, so a frame drawn quickly cannot count
// the same retrace twice.
void WaitForRetraceStart() {
  while (runtime::PortIn8(kInputStatusPort) & kVerticalRetrace) {
  }
  while (!(runtime::PortIn8(kInputStatusPort) & kVerticalRetrace)) {
  }
}

// Stores character bytes at even addresses only; the attribute bytes keep the green that RunTunnel
// wrote.
void DrawFrame(const TunnelMap& map, const TunnelTexture& texture, uint16_t offset) {
  runtime::MemoryWindow screen = runtime::TextWindow();
  for (int y = 0; y < kTunnelRows; ++y)
    for (int x = 0; x < kTunnelColumns; ++x)
      screen.Write8(static_cast<uint32_t>((y * kTunnelColumns + x) * 2),
                    texture[Wrap(map[x][y] + offset)]);
}

}  // namespace

TunnelSine TunnelSineTable() {
  TunnelSine s{};
  for (int i = 0; i < 256; ++i) {
    const double angle = static_cast<double>(2 * i) * 3.1415926 / 256.0;
    s[i] = static_cast<int8_t>(std::trunc(std::sin(angle) * 127.0));
  }
  return s;
}

void BuildTunnelMap(TunnelMap& map) {
  const TunnelSine s = TunnelSineTable();
  for (auto& column : map) column.fill(kTunnelUnwritten);

  int total = 0;
  int k = 0;
  for (int r = kRings - 1; r >= 0; --r) {
    // Adds 0, 1, 2 and so on, so depth rises faster toward the centre. The last ring has total
    // 1275, which gives depth 7 + 85 = 92 and at most 32 * 92 + 31 = 2975.
    total += k;
    ++k;
    for (int a = 0; a < 256; ++a) {
      // Signed divisions truncate toward zero: -50 / 128 is 0.
      const int x = s[a] * r / 128 + kCenterX;
      // An index 64 further on is a quarter turn, which makes this the cosine. Dividing by 256
      // instead of 128 halves the height, since text cells are taller than wide.
      const int y = s[(a + 64) % 256] * r / 256 + kCenterY;
      if (x < 0 || x >= kTunnelColumns || y < 0 || y >= kTunnelRows) continue;
      const int depth = a / 32 + total / 15;
      const int angle = (a / 2) % 32;
      map[x][y] = static_cast<int16_t>(32 * depth + angle);
    }
  }

  // Any cell no ring reached takes the last written value before it in reading order.
  int16_t last = 0;
  for (int y = 0; y < kTunnelRows; ++y)
    for (int x = 0; x < kTunnelColumns; ++x) {
      if (map[x][y] == kTunnelUnwritten)
        map[x][y] = last;
      else
        last = map[x][y];
    }
}

void SmoothTunnelTexture(TunnelTexture& t) {
  for (int pass = 0; pass < kSmoothingPasses; ++pass)
    for (int j = 0; j < kTunnelTextureCells; ++j) {
      // Works in place, so t[j - 63] already holds this pass's value once j reaches 63. Smoothing
      // into a second array would give another texture.
      const int sum = t[Wrap(j + 1)] + t[Wrap(j + 2)] + t[Wrap(j - 63)] + t[Wrap(j + 65)];
      t[j] = static_cast<uint8_t>(sum / 4);
    }
}

void DoubleTunnelBorder(TunnelTexture& t) {
  for (int j = 0; j < kTunnelTextureCells; ++j)
    if (j % 64 < 10 || j < 128) t[j] = static_cast<uint8_t>(2 * t[j]);
}

uint8_t TunnelShade(int q) {
  return kShades[static_cast<size_t>(q)];
}

void ShadeTunnelTexture(TunnelTexture& t) {
  // The largest index is (15 + 255) / 32 = 8, the last entry of kShades.
  for (int j = 0; j < kTunnelTextureCells; ++j) t[j] = TunnelShade((j % 16 + t[j]) / 32);
}

void BuildTunnelTexture(TunnelTexture& texture) {
  for (uint8_t& cell : texture) cell = static_cast<uint8_t>(runtime::RandomBelow(255));
  SmoothTunnelTexture(texture);
  DoubleTunnelBorder(texture);
  ShadeTunnelTexture(texture);
}

void RunTunnel(int16_t frames) {
  TunnelMap map{};
  TunnelTexture texture{};
  BuildTunnelMap(map);
  BuildTunnelTexture(texture);

  SetTextMode3();
  runtime::MemoryWindow screen = runtime::TextWindow();
  for (uint32_t cell = 0; cell < kTunnelColumns * kTunnelRows; ++cell)
    screen.Write16(cell * 2, kBlankGreenCell);

  // Counted in 32 bits, so that a count of -32768 still stops after one frame.
  int32_t remaining = frames;
  uint16_t offset = 0;
  bool phase = false;
  for (;;) {
    DrawFrame(map, texture, offset);
    // The offsets run 0, 64, 63, 127, 126: two depth steps forward, then one angle step back.
    // Wrapping at 65536 causes no jump, because that is a multiple of 1024.
    offset = static_cast<uint16_t>(phase ? offset - 1 : offset + 64);
    phase = !phase;
    WaitForRetraceStart();
    --remaining;
    if (remaining <= 0 || runtime::KeyWaiting()) return;
  }
}

}  // namespace vurmat::textscenes
