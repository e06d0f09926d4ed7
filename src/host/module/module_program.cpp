#include "host/module/module_program.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "intro/music_player.h"
#include "player/player_globals.h"
#include "runtime/console.h"
#include "runtime/exit.h"
#include "runtime/hardware.h"
#include "runtime/keyboard.h"

namespace vurmat::host {

namespace {

// Between key checks; short enough that q answers at once, long enough to cost nothing.
constexpr int64_t kKeyCheckNs = 10'000'000;
constexpr uint8_t kEsc = 0x1B;
// The count gives up on a song that has not repeated within four hours (its memory of the
// rows played stays within some tens of megabytes).
constexpr int64_t kMaxCountedSamples = 4 * 3'600 * kSongLengthRateHz;
// The port DAC's code touches no port: the length is counted without any card.
constexpr uint16_t kCountPort = 0;

std::string Hex(uint16_t port) {
  char text[8];
  std::snprintf(text, sizeof text, "%X", port);
  return text;
}

std::string DosText(const std::string& s) {
  return s.size() > runtime::ShortString::kMaxLength ? s.substr(0, runtime::ShortString::kMaxLength)
                                                     : s;
}

// What the machine's screen shows while the module plays.
void WriteBanner(const ModulePlay& play) {
  runtime::ClearScreen();
  runtime::WriteText(DosText("Playing " + play.shown_name));
  runtime::WriteLineEnd();
  runtime::WriteText(DosText(std::string("on the ") + DeviceName(play.device_code) + " at port " +
                             Hex(play.port) + "h, " + std::to_string(play.rate_hz) + " Hz"));
  runtime::WriteLineEnd();
  runtime::WriteText(runtime::ShortString::FromUtf8("Space pauses, q or Esc stops."));
  runtime::WriteLineEnd();
}

// Empties the key buffer instead of returning at the first match, so a q typed behind other keys
// is found and no key is left for the next check.
bool StopKeyWaiting() {
  bool stop = false;
  while (runtime::KeyWaiting()) {
    const uint8_t c = runtime::ReadKeyChar();
    if (c == 'q' || c == 'Q' || c == kEsc) stop = true;
  }
  return stop;
}

std::string MinutesSeconds(int64_t ns) {
  // Cuts to whole tenths without rounding and shows a negative time as zero. For 105 s there are
  // 1050 tenths: 1050 / 600 is 1 minute, 105 % 60 is 45 seconds and the last digit is 0, giving
  // 1:45.0.
  const int64_t tenths = std::max<int64_t>(ns, 0) / 100'000'000;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld.%lld", static_cast<long long>(tenths / 600),
                static_cast<long long>(tenths / 10 % 60), static_cast<long long>(tenths % 10));
  return text;
}

}  // namespace

std::string FormatPlayStatus(const PlayStatus& status, int64_t now_ns) {
  const auto& g = player::player_globals;
  const int64_t end_ns = status.playing ? now_ns : status.stop_ns;
  // Zero until the start; after a stop the time stands still at stop_ns. The cap keeps a last
  // delay that overruns from showing more than the full duration.
  const int64_t elapsed_ns =
      status.started ? std::min(end_ns - status.start_ns, status.duration_ns) : 0;
  // Before the first tick the order position is still the one before 0.
  const int order = g.orderPos == 0xFFFF ? 0 : g.orderPos;
  char text[128];
  // rowOffset counts bytes and a row takes 16 of them, so an offset of 512 is shown as row 32.
  std::snprintf(text, sizeof text, "order %d/%d  pattern %d  row %2d  %s / %s", order,
                g.song.songLength, g.curPattern, g.rowOffset / 16,
                MinutesSeconds(elapsed_ns).c_str(), MinutesSeconds(status.duration_ns).c_str());
  return text;
}

const char* DeviceName(uint16_t device_code) {
  switch (device_code) {
    case player::kDeviceGus:
      return "GUS";
    case player::kDeviceSoundBlaster:
      return "SB";
    default:
      return "DAC";
  }
}

int RunModulePlay(pc::Machine& machine, runtime::RuntimeSettings settings, const ModulePlay& play,
                  PlayObserver& observer, std::string* error) {
  runtime::StartRuntime(machine, settings);
  player::player_globals = player::PlayerGlobals{};
  // A ProgramExit thrown in this block ends the play at once: Stopping and PlayerStop are skipped
  // if they have not run yet, *error is left as it was, and the exit code becomes the result.
  try {
    if (intro::CurrentPlayer().PlayerInit(play.device_code, play.port) == 0) {
      *error =
          std::string("no ") + DeviceName(play.device_code) + " answers at port " + Hex(play.port);
      return 1;
    }
    if (intro::CurrentPlayer().LoadModule(play.dos_name) == 0) {
      *error = "the module " + play.shown_name + " does not load";
      return 1;
    }
    WriteBanner(play);
    observer.Starting(machine);
    // Read after Starting returns, so virtual time the observer may spend there is not taken from
    // the song.
    const int64_t start_ns = machine.now_ns();
    intro::CurrentPlayer().PlayerStart(play.rate_hz);
    // Time runs from PlayerStart's first instruction, so that its own port accesses count.
    for (int64_t left = play.duration_ns - (machine.now_ns() - start_ns); left > 0;
         left = play.duration_ns - (machine.now_ns() - start_ns)) {
      // The time left is worked out from the machine's clock on each round, so delays that run
      // long do not add up. With 25 ms left and exact delays the steps are 10, 10 and 5 ms.
      machine.Delay(std::min(left, kKeyCheckNs));
      if (StopKeyWaiting()) break;
    }
    observer.Stopping(machine);
    intro::CurrentPlayer().PlayerStop();
  } catch (const runtime::ProgramExit& exit) {
    return exit.code;
  }
  return 0;
}

std::optional<ModuleSummary> MeasureModule(const std::filesystem::path& folder,
                                           const std::string& dos_name, uint32_t heap_bytes,
                                           std::string* error, const std::string& shown_name) {
  const std::string& name = shown_name.empty() ? dos_name : shown_name;
  pc::MachineSettings settings;
  settings.dos_directory = folder;
  settings.cards = pc::SoundCards{std::nullopt, 1024, std::nullopt, std::nullopt, false};
  pc::Machine machine(settings);
  runtime::StartRuntime(machine, runtime::RuntimeSettings{heap_bytes});
  player::player_globals = player::PlayerGlobals{};
  std::optional<ModuleSummary> summary;
  try {
    intro::CurrentPlayer().PlayerInit(player::kDevicePortDac, kCountPort);
    if (intro::CurrentPlayer().LoadModule(dos_name) == 0) {
      *error = "the module " + name + " does not load";
      return std::nullopt;
    }
    // No interrupt may take a tick from the count: the player's handler stays unheard.
    const bool interrupts = runtime::DisableInterrupts();
    // The rate must be kSongLengthRateHz, because CountSongLength adds up tick countdowns and its
    // sum is read as samples at that rate; 22050 fits the 16-bit parameter.
    intro::CurrentPlayer().PlayerStart(static_cast<uint16_t>(kSongLengthRateHz));
    summary.emplace();
    summary->length = CountSongLength(kMaxCountedSamples);
    // Still under disabled interrupts, so no timer tick can come between the end of the count and
    // the stop.
    intro::CurrentPlayer().PlayerStop();
    runtime::RestoreInterrupts(interrupts);
  } catch (const runtime::ProgramExit& exit) {
    *error = "the module " + name + " does not load: run-time error " + std::to_string(exit.code) +
             " (" + runtime::RunTimeErrorName(exit.code) + ")";
    return std::nullopt;
  }
  // Must be read before the reset on the next line, which clears the loaded song; it tells
  // ParseModuleHeader which of the two layouts the loader settled on.
  const int instrument_count = player::player_globals.song.instrumentCount;
  player::player_globals = player::PlayerGlobals{};  // its blocks were this machine's
  // A file that cannot be opened gives an empty vector here, which ParseModuleHeader refuses as
  // too short, so that case needs no check of its own.
  std::ifstream in(folder / dos_name, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  const auto header = ParseModuleHeader(bytes, instrument_count);
  if (!header) {
    *error = "the module " + name + " is shorter than its header";
    return std::nullopt;
  }
  summary->header = *header;
  return summary;
}

}  // namespace vurmat::host
