/*
 * Plays the show as one straight list of calls, alternating slides and overlays in mode 13h with
 * text-mode interludes. Small helpers wrap each step in scene-start and scene-end log events, so
 * the log follows the order of the script. Each interlude sits between SetTextMode and
 * BackToMode13, which gives the slides after it their mode and palette again.
 */
#include "intro/scene_script.h"

#include <string>

#include "base/cp437.h"
#include "gfx/graphics.h"
#include "gfx/slides.h"
#include "intro/intro_globals.h"
#include "intro/slide_texts.h"
#include "intro/sound_setup.h"
#include "intro/video_modes.h"
#include "runtime/delay.h"
#include "runtime/event_log.h"
#include "textscenes/apple_scene.h"
#include "textscenes/fish_scenes.h"
#include "textscenes/tunnel.h"

namespace vurmat::intro {

namespace {

// Pictures by their index: 1 the backdrop, 2 the plain background, 3..5 the overlays.
constexpr int kBackdrop = 1;
constexpr int kPlain = 2;
constexpr int16_t kTunnelFrames = 400;

// The index is used as it stands, without a range check: picture 1 is element 1, and the script
// never asks for element 0.
const gfx::Picture& Picture(int index) {
  return gfx::graphics_globals.Pictures[static_cast<size_t>(index)];
}

std::string Placement(int16_t x, int16_t y) {
  return "at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

void Slide(int16_t x, int16_t y, const gfx::SlideText& text, const std::string& what,
           int background) {
  runtime::LogShowEvent("scene-start", "slide");
  runtime::LogShowEvent(
      "slide", what + " " + Placement(x, y) + " over picture " + std::to_string(background));
  gfx::ShowSlide(x, y, text, Picture(background));
  runtime::LogShowEvent("scene-end", "slide");
}

void SlotSlide(int16_t x, int16_t y, uint16_t slot, int background) {
  Slide(x, y, SlideTexts[slot], "slot " + std::to_string(slot), background);
}

void TextSlide(int16_t x, int16_t y, const gfx::SlideText& text, int background) {
  Slide(x, y, text, "text \"" + base::Cp437ToUtf8(text.bytes()) + "\"", background);
}

// Slots first..last in ascending order, each at (x, y) over background.
void SlotRange(uint16_t first, uint16_t last, int16_t x, int16_t y, int background) {
  // The counter is the program's global, not a local, so it keeps its value after the loop: slots
  // 0..3 leave it at 4.
  uint16_t& index = intro_globals.SlideIndex;
  for (index = first; index <= last; ++index) SlotSlide(x, y, index, background);
}

void Overlay(int picture, int16_t x, int16_t y) {
  runtime::LogShowEvent("scene-start", "overlay");
  runtime::LogShowEvent("overlay", "picture " + std::to_string(picture) + " " + Placement(x, y));
  gfx::ShowOverlay(Picture(picture), x, y);
  runtime::LogShowEvent("scene-end", "overlay");
}

void WaitUnits(uint16_t units) {
  runtime::LogShowEvent("scene-start", "wait");
  runtime::LogShowEvent("wait", std::to_string(units) + " units");
  // The product is cut to 16 bits, so the script's longest wait, 25 units, keeps its length only
  // while DelayUnit is at most 2621 (25 * 2621 = 65525).
  runtime::DelayMs(static_cast<uint16_t>(units * runtime::timing_globals.DelayUnit));
  runtime::LogShowEvent("scene-end", "wait");
}

template <typename Scene>
void TextScene(const char* name, Scene scene) {
  runtime::LogShowEvent("scene-start", name);
  scene();
  runtime::LogShowEvent("scene-end", name);
}

// Back from a text-mode interlude: the mode switch reloads the BIOS palette.
void BackToMode13() {
  SetMode13();
  gfx::ApplyPalette();
}

}  // namespace

void RunSceneScript() {
  // Over the whole script each of the slots 0..60 is shown exactly once, though not in numeric
  // order: 9 is followed by 21..33 and only then by 10. A changed range must not leave a gap or an
  // overlap.
  SlotRange(0, 3, 10, 75, kPlain);
  Overlay(3, 66, 15);
  WaitUnits(2);
  TextSlide(13, 75, kAnIntroCalled, kPlain);
  Overlay(4, 40, 75);
  SlotRange(4, 8, 8, 65, kBackdrop);
  TextSlide(8, 60, kTitleText, kPlain);

  SetTextMode();
  TextScene("fish", textscenes::FishScene);
  BackToMode13();

  SlotSlide(8, 25, 9, kBackdrop);
  SlotRange(21, 33, 5, 75, kBackdrop);
  SlotSlide(13, 75, 10, kBackdrop);

  SetTextMode();
  TextScene("apple", textscenes::AppleScene);
  TextScene("tunnel", [] { textscenes::RunTunnel(kTunnelFrames); });
  BackToMode13();

  SlotSlide(13, 65, 11, kBackdrop);
  SlotRange(34, 55, 5, 25, kBackdrop);
  SlotSlide(13, 65, 12, kBackdrop);
  SlotRange(56, 60, 5, 25, kBackdrop);
  Overlay(5, 76, 15);
  WaitUnits(4);
  TextSlide(15, 75, kOnTheMic, kPlain);

  SetTextMode();
  TextScene("fish-on-stick", textscenes::FishOnStickScene);
  // Waits while still in text mode, since the switch back to mode 13h replaces the screen.
  WaitUnits(10);
  BackToMode13();

  SlotRange(13, 20, 5, 45, kBackdrop);
  WaitUnits(25);  // the screen keeps the backdrop that the last slide left
  Shutdown();
}

}  // namespace vurmat::intro
