/*
 * Ends the show: frees the pictures, stops the player if a card was chosen, and leaves a cleared
 * text screen with one closing line. Control does not come back to the caller, as ExitProgram(0)
 * makes RunIntro return 0.
 */
#include "gfx/graphics.h"
#include "intro/intro_globals.h"
#include "intro/music_player.h"
#include "intro/sound_setup.h"
#include "intro/video_modes.h"
#include "runtime/console.h"
#include "runtime/exit.h"

namespace vurmat::intro {

namespace {
constexpr runtime::ShortString kClosingLine =
    runtime::ShortString::FromUtf8("Tässä lopussakin piti olla liikennevalot.");
}

void Shutdown() {
  gfx::FreeGraphics();
  if (intro_globals.MusicChoice == 1 || intro_globals.MusicChoice == 2) CurrentPlayer().PlayerStop();
  SetTextMode();
  runtime::SetTextBackground(0);
  runtime::ClearScreen();
  runtime::SetTextColor(7);
  runtime::MoveCursor(1, 1);
  runtime::WriteText(kClosingLine);
  runtime::WriteLineEnd();
  runtime::WriteLineEnd();
  runtime::ExitProgram(0);
}

}  // namespace vurmat::intro
