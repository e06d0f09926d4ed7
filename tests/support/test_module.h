// Small four-channel modules built in the tests: a table of cells and a few synthesised
// samples, written out in the file layout that the player reads (31 instruments with a
// signature at byte 1080, or the older 15-instrument layout without one).
//
//   testing::TestModule mod;
//   mod.samples = {{.data = testing::SquareWave(64, 8, 100), .loop_length_word = 16}};
//   mod.orders = {0};
//   mod.Cell(0, 0, 0) = {1, testing::NotePeriod(13), 0xC, 0x40};  // pattern 0, row 0, ch 0
//   testing::ScratchFolder folder("my-test");
//   testing::WriteModule(folder.path(), "song.mod", mod);
//   testing::TestMachine m(testing::MachineWithFiles(folder.path()));
//
// The builder knows nothing of the player's code: it writes the layout from its own table.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.h"

namespace vurmat::testing {

// One cell as a tracker shows it. The file keeps the high nibble of instrument in byte 0
// bits 7..4 (as given: a player takes only bit 4) and its low nibble in byte 2.
struct ModuleCell {
  uint8_t instrument = 0;  // 0 none, 1..31
  uint16_t period = 0;     // 0 none; 12 bits in the file
  uint8_t effect = 0;      // 0..15
  uint8_t param = 0;
};

inline constexpr int kModuleRows = 64;
inline constexpr int kModuleChannels = 4;
using ModulePattern = std::array<ModuleCell, kModuleRows * kModuleChannels>;

struct ModuleSample {
  std::vector<int8_t> data{};             // an odd count is padded with one 0 byte
  uint8_t finetune = 0;                   // the stored byte
  uint8_t volume = 64;                    // the stored byte
  uint16_t loop_start_word = 0;           // in the file's units: words (31), as stored (15)
  uint16_t loop_length_word = 1;          // 1 (or 0): no loop
  std::optional<uint16_t> length_word{};  // overrides data.size() / 2 in the header only
  std::string name{};                     // up to 22 characters
};

struct TestModule {
  bool old_layout = false;         // 15 instruments and no signature
  std::string signature = "M.K.";  // 4 bytes at 1080 (31 instruments only)
  std::string title = "test module";
  std::vector<ModuleSample> samples;   // instrument n is samples[n - 1]; the rest empty
  std::vector<uint8_t> orders = {0};   // the order table's first entries; the rest 0
  std::optional<uint8_t> song_length;  // default: orders.size()
  uint8_t restart = 127;
  // Patterns 0..n-1; the file holds as many as the highest order entry needs, at least these.
  std::vector<ModulePattern> patterns;

  // Cell (row, channel) of pattern p, which is added (empty) when missing.
  ModuleCell& Cell(size_t p, int row, int channel);
};

// The period of note 1..36 at finetune 0 (3 octaves from 856 down to 113); 0 for others.
uint16_t NotePeriod(int note);

// Returns the module's file bytes.
std::vector<uint8_t> ModuleBytes(const TestModule& module);

// A fresh, empty folder for one test's DOS files under the system's temp folder, named after
// the test and the process; removed with everything in it when the object goes.
class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view name);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};
// Writes bytes as folder/name; returns folder.
std::filesystem::path WriteFile(const std::filesystem::path& folder, std::string_view name,
                                const std::vector<uint8_t>& bytes);
// Writes the module as folder/name; returns folder.
std::filesystem::path WriteModule(const std::filesystem::path& folder, std::string_view name,
                                  const TestModule& module);
// The test machine's settings with its DOS files in folder.
pc::MachineSettings MachineWithFiles(const std::filesystem::path& folder);

// Synthesised 8-bit signed samples.
std::vector<int8_t> SquareWave(size_t bytes, size_t period_bytes, int8_t amplitude);
std::vector<int8_t> SineWave(size_t bytes, double period_bytes, int8_t amplitude);
// Bytes that tell their own position: byte i is (i * 7 + seed) mod 256.
std::vector<int8_t> CountingBytes(size_t bytes, uint8_t seed = 1);

}  // namespace vurmat::testing
