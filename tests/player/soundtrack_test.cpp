// The intro's own module, data/off2.mod, as the loader reads it on both paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "module_loader_fixture.h"

namespace vurmat::player {
namespace {

// After the module, the heap must still hold the pictures and the back buffer (287738 bytes)
// and, while a picture loads, its run-length data (one block of at most 65528 bytes).
constexpr uint32_t kPicturesBytes = 287'738;
constexpr uint32_t kLargestPassingBlock = runtime::kMaxBlockBytes;

std::vector<uint8_t> Soundtrack() {
  std::ifstream in(std::filesystem::path(VURMAT_TEST_DATA_DIR) / "off2.mod", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(ModuleLoader, SoundtrackLeavesThePicturesRoomOnTheMixingPath) {
  const std::vector<uint8_t> bytes = Soundtrack();
  ASSERT_FALSE(bytes.empty());
  ASSERT_EQ(LoadBytes(bytes, kDeviceSoundBlaster), 1);
  EXPECT_EQ(song().instrumentCount, 31);
  EXPECT_GE(runtime::FreeHeapBytes(), kPicturesBytes + kLargestPassingBlock);
  // Every tone loops and every drum ends inside its own data.
  for (const SampleInfo& s : song().samples) {
    if (s.data.empty()) continue;
    EXPECT_LE(s.length, s.data.size());
    if (s.hasLoop == 1) {
      EXPECT_EQ(s.loopStart + s.loopLength, s.length);
    }
  }
}

TEST_F(ModuleLoader, SoundtrackFitsTheSmallestCard) {
  ASSERT_EQ(LoadBytes(Soundtrack(), kDeviceGus, {}, 256), 1);
  EXPECT_LE(song().gusNextFree, 256u * 1024);
}

}  // namespace
}  // namespace vurmat::player
