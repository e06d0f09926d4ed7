// The host's command line: how to show the machine, never what the intro does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/record/record_settings.h"

namespace vurmat::host {

enum class FrontEnd { kAuto, kWindow, kTerminal, kHeadless };

// The card --play plays a module on.
enum class PlayDevice { kGus, kSoundBlaster, kPortDac };

// A file an option writes must also be cleared in MeasureRunNs (headless), which runs the
// machine a second time.
struct Options {
  FrontEnd front_end = FrontEnd::kAuto;
  bool fullscreen = false;
  int scale = 0;                         // window size as a multiple of 320x240; 0 fits the display
  std::optional<std::string> keys;       // --keys script
  std::string trace_io_path;             // --trace-io FILE
  std::string trace_events_path;         // --trace-events FILE
  std::string key_log_path;              // --key-log FILE
  std::string dac_dump_path;             // --dac-dump FILE: every byte a DAC receives
  std::string frames_dir;                // --frames DIR: PNG of each shown frame at chosen times
  std::vector<double> snapshot_times_s;  // --snapshot-at T[,T...]
  bool snapshot_at_end = false;          // --snapshot-at end (or shutdown): the final screen
  bool snapshot_given = false;           // --snapshot-at was given
  record::RecordSettings record;         // --record FILE and --record-*, --force
  std::string data_dir;                  // --data-dir DIR, the intro's current directory
  uint32_t heap_bytes = 600'000;         // --heap BYTES
  std::optional<std::string> clock;      // --clock "YYYY-MM-DD HH:MM:SS" for the battery clock
  std::optional<uint16_t> gus_port = 0x240;  // --gus-port HEX, --no-gus
  uint32_t gus_memory_kb = 1024;             // --gus-memory KB
  std::optional<uint16_t> sb_port = 0x220;   // --sb-port HEX, --no-sb
  std::optional<uint16_t> dac_port;          // --dac-port HEX
  bool sb_filter = false;                    // --sb-filter
  std::string wav_path;                      // --wav FILE: every audio-tap frame
  std::string play_path;                     // --play FILE: a module instead of the intro
  std::string info_path;                     // --info FILE: a module's header and length
  PlayDevice device = PlayDevice::kGus;      // --device gus|sb|dac
  std::optional<double> play_seconds;        // --seconds N; default: until the song repeats
  std::string colors;                        // --colors 16|256|24bit; empty: as the terminal says
  bool help = false;
  bool version = false;
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the command line was understood
};

// Returns the options of argv, or an error line naming what was not understood or what
// contradicts itself (two front-ends, or an option that the chosen front-end does not use).
ParseResult ParseOptions(const std::vector<std::string>& args);

// An option that a front-end does not use, and who uses it ("the window").
struct FrontEndMismatch {
  std::string option;  // empty when the options fit the front-end
  std::string used_by;
};

// Returns the first option given that front_end does not use (none for kAuto: nothing chosen).
FrontEndMismatch MismatchedOption(const Options& options, FrontEnd front_end);

// The --help text.
std::string HelpText();

}  // namespace vurmat::host
