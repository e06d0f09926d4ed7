// Files cut short: each picture of the show at every byte, the module at every boundary of its
// layout. A cut file loads or ends with the runtime's read error, and never breaks a promise
// of its parser (the fuzz targets' checks).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "base/endian.h"
#include "checks/input_checks.h"
#include "intro/main_line.h"
#include "runtime/exit.h"
#include "support/test_machine.h"
#include "support/test_module.h"

namespace vurmat::checks {
namespace {

const std::filesystem::path kData = VURMAT_TEST_DATA_DIR;

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> Cut(const std::vector<uint8_t>& bytes, size_t size) {
  return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)};
}

// A picture needs its header, a marker byte and its palette; any more is run-length data.
constexpr size_t kPictureFrameBytes = 128 + 1 + 768;

class PictureCuts : public ::testing::TestWithParam<std::string> {};

TEST_P(PictureCuts, EveryCutEndsWithTheReadErrorOrLoadsAtItsSize) {
  const std::vector<uint8_t> whole = ReadBytes(kData / GetParam());
  ASSERT_GT(whole.size(), kPictureFrameBytes);
  const std::string size_in_header =
      "loads " + std::to_string(base::ReadLe16(whole, 8) - base::ReadLe16(whole, 4) + 1) + "x" +
      std::to_string(base::ReadLe16(whole, 10) - base::ReadLe16(whole, 6) + 1);
  // Written once and cut shorter and shorter in place: a file write per cut would take longer
  // than the loads.
  testing::ScratchFolder folder("picture-cuts");
  testing::WriteFile(folder.path(), GetParam(), whole);
  for (size_t size = whole.size() + 1; size-- > 0;) {
    std::filesystem::resize_file(folder.path() / GetParam(), size);
    const CheckResult r = CheckPictureFile(folder.path(), GetParam(), std::span(whole).first(size));
    ASSERT_EQ(r.fault, "") << "cut at " << size;
    ASSERT_EQ(r.outcome, size < kPictureFrameBytes ? "error 100" : size_in_header)
        << "cut at " << size;
  }
}

INSTANTIATE_TEST_SUITE_P(ShowPictures, PictureCuts,
                         ::testing::Values("1brxlogo.pcx", "1vurma.pcx", "fontsih2.pcx",
                                           "tausta.pcx", "tyhja.pcx", "uusiakka.pcx"),
                         [](const auto& param_info) {
                           return param_info.param.substr(0, param_info.param.find('.'));
                         });

// The sizes to cut a 31-instrument module at: the start, the second byte and the last byte of
// every field of the header, of every pattern and of every sample's data. Read from the file's
// own header, so that it serves any module of this layout.
std::set<size_t> ModuleBoundaries(const std::vector<uint8_t>& bytes) {
  constexpr size_t kTitle = 20, kHeader = 30, kInstruments = 31;
  constexpr size_t kSongLength = kTitle + kHeader * kInstruments;  // 950
  constexpr size_t kOrders = kSongLength + 2, kSignature = kOrders + 128, kPatterns = 1084;
  std::set<size_t> cuts;
  const auto field = [&](size_t at, size_t size) { cuts.insert({at, at + 1, at + size - 1}); };
  field(0, kTitle);
  for (size_t k = 0; k < kInstruments; ++k) {
    const size_t at = kTitle + k * kHeader;
    field(at, 22);      // name
    field(at + 22, 2);  // length in words
    field(at + 24, 1);  // finetune
    field(at + 25, 1);  // volume
    field(at + 26, 2);  // loop start
    field(at + 28, 2);  // loop length
  }
  field(kSongLength, 1);
  field(kSongLength + 1, 1);  // restart
  field(kOrders, 128);
  field(kSignature, 4);
  const size_t patterns =
      size_t{*std::max_element(bytes.begin() + kOrders, bytes.begin() + kSignature)} + 1;
  for (size_t p = 0; p < patterns; ++p) field(kPatterns + p * 1024, 1024);
  size_t at = kPatterns + patterns * 1024;
  for (size_t k = 0; k < kInstruments; ++k) {
    const size_t length = size_t{base::ReadBe16(bytes, kTitle + k * kHeader + 22)} * 2;
    if (length == 0) continue;
    field(at, length);
    cuts.insert(at + length / 2);
    at += length;
  }
  EXPECT_EQ(at, bytes.size()) << "the module's layout does not end where the file does";
  std::erase_if(cuts, [&](size_t cut) { return cut >= bytes.size(); });
  return cuts;
}

// A module of the shared builder: three patterns, an empty sample between two looped ones.
std::vector<uint8_t> BuilderModule() {
  testing::TestModule module;
  module.samples = {
      {.data = testing::SquareWave(600, 20, 90), .loop_start_word = 100, .loop_length_word = 200},
      {},
      {.data = testing::SineWave(333, 33, 100), .finetune = 3, .volume = 50}};
  module.orders = {0, 2, 1, 2};
  module.Cell(0, 0, 0) = {1, testing::NotePeriod(13), 0xC, 0x40};
  module.Cell(1, 5, 2) = {3, testing::NotePeriod(25), 0x0, 0x37};
  module.Cell(2, 63, 3) = {1, testing::NotePeriod(1), 0xB, 0x00};
  return testing::ModuleBytes(module);
}

struct ModuleCase {
  std::string name;
  std::vector<uint8_t> (*bytes)();
};

class ModuleCuts : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(ModuleCuts, EveryCutEndsWithTheReadErrorAndTheWholePlays) {
  const std::vector<uint8_t> whole = GetParam().bytes();
  ASSERT_EQ(std::string(whole.begin() + 1080, whole.begin() + 1084), "M.K.");
  const std::set<size_t> cuts = ModuleBoundaries(whole);
  EXPECT_GT(cuts.size(), 31u * 9);
  for (const size_t size : cuts) {
    const CheckResult r = CheckModule(Cut(whole, size), {.ticks = 0});
    ASSERT_EQ(r.fault, "") << "cut at " << size;
    ASSERT_EQ(r.outcome, "sb error 100, gus error 100") << "cut at " << size;
  }
  const CheckResult r = CheckModule(whole, {.ticks = 3'000});
  EXPECT_EQ(r.fault, "");
  EXPECT_EQ(r.outcome, "sb loads, gus loads");
}

std::vector<uint8_t> ShowModule() {
  return ReadBytes(kData / "off2.mod");
}

std::vector<ModuleCase> ModuleCases() {
  return {{"builder", BuilderModule}, {"off2", ShowModule}};
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleCuts, ::testing::ValuesIn(ModuleCases()),
                         [](const auto& param_info) { return param_info.param.name; });

// Through the whole intro, on each device: the dialog's load of a cut soundtrack stops the
// program with the read error's line and its number as the exit code.
TEST(ModuleCutInTheIntro, StopsWithTheReadErrorLineAndNumber) {
  const std::vector<uint8_t> whole = ShowModule();
  testing::ScratchFolder folder("module-cut-intro");
  // In the sample headers, in the third pattern, in the last sample's last byte.
  for (const size_t size : {size_t{600}, size_t{1084 + 2 * 1024 + 100}, whole.size() - 1}) {
    testing::WriteFile(folder.path(), "off2.mod", Cut(whole, size));
    for (const std::string answers : {"s2", "g4"}) {
      SCOPED_TRACE(answers + ", cut at " + std::to_string(size));
      testing::TestMachine machine(testing::MachineWithFiles(folder.path()));
      machine.keys().Type(testing::KeysFor(answers));
      machine.keys().Type({testing::EnterKey()});
      EXPECT_EQ(intro::RunIntro(*machine), runtime::kErrorDiskRead);
      EXPECT_NE(testing::ScreenText(*machine).find("Run-time error 100: disk read error."),
                std::string::npos)
          << testing::ScreenText(*machine);
    }
  }
}

}  // namespace
}  // namespace vurmat::checks
