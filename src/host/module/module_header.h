// The header of a module file as it stands in the file, names included (the player keeps no
// names), and its text for --info.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vurmat::host {

struct InstrumentHeader {
  std::string name;           // up to 22 bytes, cut at the first NUL
  uint32_t length_bytes = 0;  // the length word doubled
  uint32_t loop_start = 0;    // in bytes for 31 instruments, the stored word for 15
  uint32_t loop_length = 0;
  uint8_t finetune = 0;  // the stored byte; 0..7 up, 8..15 down (-8..-1)
  uint8_t volume = 0;    // the stored byte
};

struct ModuleHeader {
  std::string title;  // up to 20 bytes, cut at the first NUL
  std::vector<InstrumentHeader> instruments;
  uint8_t song_length = 0;
  std::vector<uint8_t> orders;  // all 128 entries
  int patterns = 0;             // the highest order entry + 1: the patterns stored
  std::string signature;        // the 4 bytes at 1080 of a 31-instrument file, else empty
};

// Reads the header of bytes, laid out for instrument_count (15 or 31) instruments as the
// player's loader chose; nullopt when the file is too short for that header.
std::optional<ModuleHeader> ParseModuleHeader(const std::vector<uint8_t>& bytes,
                                              int instrument_count);

// The --info text of header, one field a line, in UTF-8 (names read as code page 437);
// instruments without name and data are left out of the list, not the count.
std::string FormatModuleHeader(const ModuleHeader& header);

}  // namespace vurmat::host
