// What the parsers promise for any input, checked on one input: the fuzz targets run these on
// what they generate, and the regression test replays the kept findings through them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace vurmat::checks {

struct CheckResult {
  std::string outcome;  // what the parser did: "loads 320x200", "error 100", "refused", "keys 3"
  std::string fault;    // empty, or the promise the input broke
};

// LoadPicture on the bytes as a file: loads (pixels sized by the header, the palette the last
// 768 bytes), or the run-time error 100 (a short file) or 203 (more than one heap block).
CheckResult CheckPicture(std::span<const uint8_t> file);
// The same for folder/name, which holds file.
CheckResult CheckPictureFile(const std::filesystem::path& folder, std::string_view name,
                             std::span<const uint8_t> file);

struct ModulePlay {
  int ticks = 0;  // engine ticks played on each device after a load
};

// LoadModule on the bytes as a file, for the Sound Blaster and for a 256 KB card: loads, is
// refused (0) or ends with error 100, and a loaded song holds what the engine relies on. Then
// each loaded song plays for play.ticks: on the card tick by tick, on the mixing path through
// PlayerStart and the timer interrupt, half of them on the SB and half on a port DAC (four
// output samples a tick); and the bytes taken as a raw song (what no file gives: pattern
// numbers of 100 and above, finetunes above 15...) play as long on the engine's mixing path.
// outcome: "sb <result>, gus <result>" with "loads", "refused" or "error N".
CheckResult CheckModule(std::span<const uint8_t> file, ModulePlay play);

// ParseKeyScript on the text: parses (and a key log of its timed keys parses back to as many
// keys) or is refused with a message. outcome: "parses" or "refused".
CheckResult CheckKeyScript(std::string_view text);

// DecodeTerminalKeys on bytes[1..] read in pieces of bytes[0] % 8 + 1 bytes, then flushed: the
// same keys as all at once, nothing left pending. outcome: "keys N".
CheckResult CheckTerminalInput(std::span<const uint8_t> bytes);

// For the fuzz targets: writes the fault and aborts when there is one.
void AbortOnFault(const CheckResult& result);

// A folder of this process under the system's temp folder for the files the checks write;
// removed when the process ends.
const std::filesystem::path& ScratchFolder();

}  // namespace vurmat::checks
