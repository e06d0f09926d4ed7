// The module player as a program on the stand-in PC, on the intro's own player (the one its
// main line uses) and cards: PlayerInit, LoadModule, PlayerStart, a stretch of virtual time,
// PlayerStop.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "host/module/module_header.h"
#include "host/module/song_length.h"
#include "pc/machine.h"
#include "runtime/context.h"

namespace vurmat::host {

struct ModulePlay {
  std::string dos_name;      // the module's name in the machine's current directory
  std::string shown_name;    // the name for messages (the file's own)
  uint16_t device_code = 2;  // the player's code: 0 port DAC, 1 SB, 2 GUS
  uint16_t port = 0x240;
  uint16_t rate_hz = 44'100;
  int64_t duration_ns = 0;  // virtual time from PlayerStart to PlayerStop
};

// Where a --play run stands, for the front-ends' status displays.
struct PlayStatus {
  bool started = false;  // PlayerStart has run
  bool playing = false;  // between PlayerStart and PlayerStop
  int64_t start_ns = 0;  // virtual time of PlayerStart
  int64_t stop_ns = 0;   // virtual time of PlayerStop, once stopped
  int64_t duration_ns = 0;
};

// "order 3/12  pattern 5  row 32  0:12.3 / 1:45.0" at virtual time now_ns, from the
// player's own position.
std::string FormatPlayStatus(const PlayStatus& status, int64_t now_ns);

// What the front-end learns of the play while it runs.
class PlayObserver {
 public:
  virtual ~PlayObserver() = default;
  // Right before PlayerStart and right before PlayerStop, at the machine's time.
  virtual void Starting(pc::Machine& machine) { (void)machine; }
  virtual void Stopping(pc::Machine& machine) { (void)machine; }
};

// The device's name for messages: "GUS", "SB" or "DAC".
const char* DeviceName(uint16_t device_code);

// Plays play on machine, from power-on: returns 0 after PlayerStop (also when q or Esc in
// the BIOS key buffer stopped it early), 1 with a line in *error when the card does not
// answer or the module does not load, or a run-time error's number.
int RunModulePlay(pc::Machine& machine, runtime::RuntimeSettings settings, const ModulePlay& play,
                  PlayObserver& observer, std::string* error);

struct ModuleSummary {
  ModuleHeader header;
  SongLength length;
};

// Loads the module dos_name of folder on a machine of its own, on the mixing path, and
// counts its length; nullopt with a line in *error (naming shown_name, or dos_name when
// empty) when it does not load.
std::optional<ModuleSummary> MeasureModule(const std::filesystem::path& folder,
                                           const std::string& dos_name, uint32_t heap_bytes,
                                           std::string* error, const std::string& shown_name = "");

}  // namespace vurmat::host
