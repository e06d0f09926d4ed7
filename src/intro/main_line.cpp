/*
 * Carries a run from cleared state to an exit code. RunIntro resets the shared globals and calls
 * MainLine, which goes through the sound setup, the opening lines and the picture loading, starts
 * the music and hands over to the scene script. Nothing returns along that path; the end comes
 * back as a ProgramExit exception, whose code RunIntro returns.
 */
#include "intro/main_line.h"

#include "gfx/graphics.h"
#include "intro/intro_globals.h"
#include "intro/music_player.h"
#include "intro/scene_script.h"
#include "intro/sound_setup.h"
#include "intro/video_modes.h"
#include "player/player_globals.h"
#include "runtime/console.h"
#include "runtime/delay.h"
#include "runtime/exit.h"

namespace vurmat::intro {

IntroGlobals intro_globals;

namespace {
using runtime::ShortString;
constexpr ShortString kOpeningLines[4] = {
    ShortString::FromUtf8("Tässä alussa piti olla hienot liikennevalot..."),
    ShortString::FromUtf8("... mutta enhän minä niitä saanutkaan valmiiksi."),
    ShortString::FromUtf8("... sitäpaitsi, joku on jo joskus keksinyt sellaiset."),
    ShortString::FromUtf8("Okei, hie vi gou."),
};
}  // namespace

void MainLine() {
  SoundSetup();
  runtime::ClearScreen();
  runtime::MoveCursor(1, 1);
  for (const ShortString& line : kOpeningLines) {
    runtime::WriteText(line);
    runtime::WriteLineEnd();
    runtime::DelayMs(static_cast<uint16_t>(15 * runtime::timing_globals.DelayUnit));
  }
  // Has to come after RunIntro's reset of graphics_globals, which would clear the pointer again.
  gfx::graphics_globals.show_end = &Shutdown;
  gfx::LoadGraphics(&SetMode13);
  if (intro_globals.MusicChoice == 1 || intro_globals.MusicChoice == 2)
    CurrentPlayer().PlayerStart(intro_globals.SoundRate);
  RunSceneScript();
}

int RunIntro(pc::Machine& machine, runtime::RuntimeSettings settings) {
  runtime::StartRuntime(machine, settings);
  // These objects outlive a run, so a second run in the same process would otherwise start with
  // the first one's music choice and pictures.
  intro_globals = IntroGlobals{};
  gfx::graphics_globals = gfx::GraphicsGlobals{};
  player::player_globals = player::PlayerGlobals{};
  try {
    MainLine();
  } catch (const runtime::ProgramExit& exit) {
    return exit.code;
  }
}

}  // namespace vurmat::intro
