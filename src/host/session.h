// One run of the intro on a fresh machine, whatever the front-end: builds the machine from
// the options, runs the intro on it, and writes what the options ask for at the end.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/key_script.h"
#include "host/module/module_file.h"
#include "host/module/module_program.h"
#include "host/options.h"
#include "host/wav_writer.h"
#include "pc/bios_keyboard.h"
#include "pc/calendar.h"
#include "pc/machine.h"
#include "runtime/event_log.h"

namespace vurmat::host {

// Thrown by a front-end's host link to end the run (window closed, script out of keys).
struct HostStop {
  int exit_code = 0;
  std::string message;  // one line for standard error, or empty
};

class Session {
 public:
  explicit Session(const Options& options);
  ~Session();

  pc::Machine& machine() { return *machine_; }
  // Keys of the script before any <at ...>, typed one per wait for a key.
  TypedKeys& typed_keys() { return typed_keys_; }
  const Options& options() const { return options_; }
  // The battery clock's time at power-on (from the key script, --clock or the host).
  const pc::CivilTime& power_on() const { return power_on_; }

  // Runs the intro (or, with --play, the module player) from power-on to its end through
  // link; returns the exit code (128 + the signal when a stop signal ended it). Writes the
  // WAV, the I/O trace, the key log and the event trace if the options ask for them.
  int Run(pc::HostLink& link);

  bool play_mode() const { return !options_.play_path.empty(); }
  const PlayStatus& play_status() const { return play_status_; }

 private:
  class PlayHooks;
  bool WriteTrace() const;
  int RunProgram();
  int RunPlay();
  void StartWav();
  void FinishWav();

  Options options_;
  pc::CivilTime power_on_;
  TypedKeys typed_keys_;
  std::unique_ptr<pc::IoTrace> trace_;
  std::unique_ptr<ModuleFile> module_;
  std::unique_ptr<pc::Machine> machine_;
  WavWriter wav_;
  bool recording_ = false;  // the WAV takes the tap's frames
  PlayStatus play_status_;
};

// The player's device code and port for --device and the card options.
std::pair<uint16_t, uint16_t> PlayDeviceAndPort(const Options& options);

// One line of the event trace: "<seconds since power-on, 9 decimals> <kind> <detail>".
std::string FormatShowEvent(const runtime::ShowEvent& event);

// Fills frame with what the VGA's next retrace after now shows: once the run is over, the
// screen it leaves.
void TakeNextFrame(const pc::Machine& machine, pc::FrameSnapshot& frame);

// The 80x25 text screen as UTF-8: rows with trailing blanks trimmed, blank rows at the end
// left out, each row ending in a newline.
std::string FinalTextScreen(const pc::Machine& machine);

}  // namespace vurmat::host
