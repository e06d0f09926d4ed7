/*
 * Asks the sound questions on the text screen and turns the answers into the music choice, port
 * and mixing rate in intro_globals. Single-key answers come through ReadAcceptedKey, so the code
 * after it handles valid keys only. With a device chosen, the current player is initialised first
 * and then given the module; a result of 0 from either step ends the program.
 */
#include "intro/sound_setup.h"

#include <string_view>

#include "intro/intro_globals.h"
#include "intro/music_player.h"
#include "runtime/console.h"
#include "runtime/delay.h"
#include "runtime/exit.h"
#include "runtime/keyboard.h"

namespace vurmat::intro {

using runtime::ShortString;

namespace {

constexpr ShortString kBanner = ShortString::FromUtf8("Kolvarin/Brx. presents: \"vurmat ilkat\"");
constexpr ShortString kDeviceQuestion = ShortString::FromUtf8("g=GUS, s=SB, 0=no_music: ");
constexpr ShortString kPortQuestion = ShortString::FromUtf8("2x0 HEX [0-9]: ");
constexpr ShortString kIrqQuestion = ShortString::FromUtf8("IRQ [1-x]: ");
constexpr ShortString kGusError = ShortString::FromUtf8("Error with GUS!");
constexpr ShortString kSbError = ShortString::FromUtf8("Error with SB!");
constexpr ShortString kModuleError = ShortString::FromUtf8("Error with music module OFF2.MOD!");
constexpr std::string_view kModuleFile = "off2.mod";

// Reads keys until one is in accepted; rejected keys are neither echoed nor answered.
uint8_t ReadAcceptedKey(std::string_view accepted) {
  for (;;) {
    const uint8_t c = runtime::ReadKeyChar();
    // The view leaves out the literal's terminating zero, so a key code of 0 is not accepted by
    // accident.
    if (accepted.find(static_cast<char>(c)) != std::string_view::npos) return c;
  }
}

// Does not return, so a player whose initialisation gave 0 never reaches LoadModule.
[[noreturn]] void CardFailure(const ShortString& message) {
  runtime::WriteText(message);
  runtime::WriteLineEnd();
  runtime::WriteLineEnd();
  runtime::ExitProgram(1);
}

}  // namespace

void SoundSetup() {
  runtime::SetTextBackground(0);
  runtime::SetTextColor(7);
  runtime::WriteLineEnd();
  runtime::WriteText(kBanner);
  runtime::WriteLineEnd();
  runtime::timing_globals.DelayUnit = 100;

  runtime::WriteText(kDeviceQuestion);
  const uint8_t device_key = ReadAcceptedKey("gGsS0");
  runtime::WriteChar(device_key);
  runtime::WriteLineEnd();
  while (runtime::KeyWaiting()) runtime::ReadKeyChar();  // typed ahead or auto-repeated

  // Both letter cases give the same choice; after the filter above, the default case means the key
  // '0'.
  switch (device_key) {
    case 'G':
    case 'g':
      intro_globals.MusicChoice = 1;
      break;
    case 'S':
    case 's':
      intro_globals.MusicChoice = 2;
      break;
    default:
      intro_globals.MusicChoice = 0;
  }
  // Without music the dialog ends here: SoundPort and SoundRate keep their values and no player is
  // touched.
  if (intro_globals.MusicChoice != 1 && intro_globals.MusicChoice != 2) return;

  runtime::WriteText(kPortQuestion);
  const uint8_t digit = ReadAcceptedKey("0123456789");
  runtime::WriteChar(digit);
  runtime::WriteLineEnd();
  // ReadAcceptedKey let only digits through, which keeps the index in 0..9: the key '4' picks
  // entry 4.
  intro_globals.SoundPort = PortTable[digit - '0'];

  runtime::WriteText(kIrqQuestion);
  (void)runtime::ReadLine();  // no part of the system uses an IRQ line

  MusicPlayer& player = CurrentPlayer();
  // The rate is stored only after a successful initialisation, and it differs by device: 44100 for
  // GUS, 22050 for SB.
  if (intro_globals.MusicChoice == 1) {
    if (player.PlayerInit(kDeviceGus, intro_globals.SoundPort) == 0) CardFailure(kGusError);
    intro_globals.SoundRate = 44100;
  }
  if (intro_globals.MusicChoice == 2) {
    if (player.PlayerInit(kDeviceSb, intro_globals.SoundPort) == 0) CardFailure(kSbError);
    intro_globals.SoundRate = 22050;
  }
  // Reached only with an initialised player. The message is followed by one line end, where
  // CardFailure writes two.
  if (player.LoadModule(kModuleFile) == 0) {
    runtime::WriteText(kModuleError);
    runtime::WriteLineEnd();
    runtime::ExitProgram(1);
  }
}

}  // namespace vurmat::intro
