/*
 * Turns a module described as plain structs into file bytes, and supplies the folders, settings
 * and synthetic waveforms that go with it. ModuleBytes does the central work: header, order table,
 * signature, patterns and sample data are appended in that order to one buffer. WriteModule passes
 * the result to WriteFile, and MachineWithFiles points a machine at the same folder. Optional
 * fields let a test write a header that disagrees with the data behind it.
 */
#include "support/test_module.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <stdexcept>

#include "support/test_machine.h"

namespace vurmat::testing {

namespace {

// Three octaves of semitones at finetune 0, lowest note first.
constexpr std::array<uint16_t, 36> kNotePeriods = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
    302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

constexpr size_t kTitleBytes = 20;
constexpr size_t kNameBytes = 22;
constexpr size_t kOrderEntries = 128;

void AppendBe16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v & 0xFF));
}

// Longer text is cut and shorter text is filled with zeros, so the field has exactly the given
// width; text that fills it gets no terminator.
void AppendText(std::vector<uint8_t>& out, std::string_view text, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i)
    out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

}  // namespace

// Adding a pattern can move the others, so a reference from an earlier call must not be kept
// across one that grows the list. Row 2, channel 1 is index 2 * 4 + 1 = 9; at() throws once the
// index passes 255.
ModuleCell& TestModule::Cell(size_t p, int row, int channel) {
  if (patterns.size() <= p) patterns.resize(p + 1);
  return patterns[p].at(static_cast<size_t>(row * kModuleChannels + channel));
}

// Notes count from 1, so note 13 reads entry 12, which is 428, one octave below 214 and one above
// 856.
uint16_t NotePeriod(int note) {
  return note >= 1 && note <= 36 ? kNotePeriods[static_cast<size_t>(note - 1)] : 0;
}

std::vector<uint8_t> ModuleBytes(const TestModule& module) {
  const size_t instruments = module.old_layout ? 15 : 31;
  if (module.samples.size() > instruments) throw std::invalid_argument("too many samples");
  // This bound also keeps the copy into the fixed 128-byte order table from overrunning it.
  if (module.orders.size() > kOrderEntries) throw std::invalid_argument("too many orders");

  std::vector<uint8_t> out;
  AppendText(out, module.title, kTitleBytes);
  for (size_t i = 0; i < instruments; ++i) {
    // Headers past the given samples are still written, from a default sample with no data,
    // because the fields after them sit at fixed offsets.
    const ModuleSample sample = i < module.samples.size() ? module.samples[i] : ModuleSample{};
    AppendText(out, sample.name, kNameBytes);
    // Lengths are stored in words and rounded up: 5 data bytes give 3 words, which agrees with the
    // padding byte added after odd data below.
    AppendBe16(out,
               sample.length_word.value_or(static_cast<uint16_t>((sample.data.size() + 1) / 2)));
    out.push_back(sample.finetune);
    out.push_back(sample.volume);
    AppendBe16(out, sample.loop_start_word);
    AppendBe16(out, sample.loop_length_word);
  }
  out.push_back(module.song_length.value_or(static_cast<uint8_t>(module.orders.size())));
  out.push_back(module.restart);
  std::array<uint8_t, kOrderEntries> orders{};
  std::copy(module.orders.begin(), module.orders.end(), orders.begin());
  out.insert(out.end(), orders.begin(), orders.end());
  if (!module.old_layout) AppendText(out, module.signature, 4);

  // The maximum runs over all 128 entries, including those beyond song_length. Orders {1, 0, 2}
  // need patterns 0 to 2, so three are written even if fewer were filled in; unused entries are 0,
  // so there is at least one.
  const size_t patterns = std::max<size_t>(
      module.patterns.size(), size_t{*std::max_element(orders.begin(), orders.end())} + 1);
  for (size_t p = 0; p < patterns; ++p) {
    const ModulePattern pattern = p < module.patterns.size() ? module.patterns[p] : ModulePattern{};
    for (const ModuleCell& cell : pattern) {
      // Instrument 0x12, period 900 (0x384), effect 0xE and parameter 0x92 become the bytes 13 84
      // 2E 92.
      out.push_back(static_cast<uint8_t>((cell.instrument & 0xF0) | ((cell.period >> 8) & 0x0F)));
      out.push_back(static_cast<uint8_t>(cell.period & 0xFF));
      out.push_back(static_cast<uint8_t>(((cell.instrument & 0x0F) << 4) | (cell.effect & 0x0F)));
      out.push_back(cell.param);
    }
  }
  // Sample data follows the real data size; a length_word override changes the header alone.
  for (const ModuleSample& sample : module.samples) {
    for (const int8_t b : sample.data) out.push_back(static_cast<uint8_t>(b));
    if (sample.data.size() % 2 != 0) out.push_back(0);
  }
  return out;
}

// The process id keeps test processes running side by side apart. Two live objects with the same
// name in one process share a path, and the second would empty the first one's folder.
ScratchFolder::ScratchFolder(std::string_view name)
    : path_(std::filesystem::temp_directory_path() /
            ("vurmat-" + std::string(name) + "-" + std::to_string(::getpid()))) {
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  // With an error code the removal reports failure instead of throwing, which a destructor must
  // not do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path WriteFile(const std::filesystem::path& folder, std::string_view name,
                                const std::vector<uint8_t>& bytes) {
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state too, so this check covers both the open and
  // the write.
  if (!out) throw std::runtime_error("cannot write " + (folder / name).string());
  return folder;
}

std::filesystem::path WriteModule(const std::filesystem::path& folder, std::string_view name,
                                  const TestModule& module) {
  return WriteFile(folder, name, ModuleBytes(module));
}

pc::MachineSettings MachineWithFiles(const std::filesystem::path& folder) {
  pc::MachineSettings settings = TestMachine::DefaultSettings();
  settings.dos_directory = folder;
  return settings;
}

// The first half of each period is high: a period of 8 gives 4 bytes of amplitude and 4 of its
// negative. The period must not be 0, since it is a divisor.
std::vector<int8_t> SquareWave(size_t bytes, size_t period_bytes, int8_t amplitude) {
  std::vector<int8_t> out(bytes);
  for (size_t i = 0; i < bytes; ++i)
    out[i] = (i % period_bytes) < period_bytes / 2 ? amplitude : static_cast<int8_t>(-amplitude);
  return out;
}

std::vector<int8_t> SineWave(size_t bytes, double period_bytes, int8_t amplitude) {
  std::vector<int8_t> out(bytes);
  for (size_t i = 0; i < bytes; ++i)
    out[i] = static_cast<int8_t>(std::lround(
        amplitude * std::sin(2 * std::numbers::pi * static_cast<double>(i) / period_bytes)));
  return out;
}

// As 7 and 256 share no factor, any 256 bytes in a row are all different, so a shifted or skipped
// stretch shows up in a comparison.
std::vector<int8_t> CountingBytes(size_t bytes, uint8_t seed) {
  std::vector<int8_t> out(bytes);
  for (size_t i = 0; i < bytes; ++i)
    out[i] = static_cast<int8_t>(static_cast<uint8_t>(i * 7 + seed));
  return out;
}

}  // namespace vurmat::testing
