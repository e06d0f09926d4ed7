/*
 * Records short sounds with WavWriter and checks what reaches the disk: header fields, samples,
 * file size and allocated blocks, and the errors when the target cannot be opened or is full. The
 * calls go Open, then Write as often as needed, then Finish, and the files are read back only
 * after the writer is done with them.
 */
#include "host/wav_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/endian.h"

namespace vurmat::host {
namespace {

// The process id keeps simultaneous runs apart; within one run the name has to differ from test to
// test.
std::filesystem::path TempPath(const char* name) {
  return std::filesystem::temp_directory_path() /
         ("vurmat-wav-" + std::to_string(getpid()) + "-" + name);
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WavWriter, HeaderSizesAndFramesReadBack) {
  const auto path = TempPath("a.wav");
  WavWriter wav;
  ASSERT_TRUE(wav.Open(path.string(), 44100, 2));
  const std::vector<int16_t> first = {0, -1, 32767, -32768};
  const std::vector<int16_t> second = {1234, -1234};
  EXPECT_TRUE(wav.Write(first));
  EXPECT_TRUE(wav.Write(second));
  // Frames are counted, not samples: six values on two channels make 3.
  EXPECT_EQ(wav.frames_written(), 3);
  ASSERT_TRUE(wav.Finish());
  const std::vector<uint8_t> b = ReadAll(path);
  ASSERT_EQ(b.size(), 44u + 12u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  // The RIFF size leaves out its own tag and size field, 8 bytes, so a 56-byte file stores 48.
  EXPECT_EQ(base::ReadLe32(b, 4), 36u + 12u);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(base::ReadLe32(b, 16), 16u);
  EXPECT_EQ(base::ReadLe16(b, 20), 1u);  // PCM
  EXPECT_EQ(base::ReadLe16(b, 22), 2u);
  EXPECT_EQ(base::ReadLe32(b, 24), 44100u);
  // Two channels of 2 bytes make 4 bytes per frame.
  EXPECT_EQ(base::ReadLe32(b, 28), 44100u * 4);
  EXPECT_EQ(base::ReadLe16(b, 32), 4u);
  EXPECT_EQ(base::ReadLe16(b, 34), 16u);
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  EXPECT_EQ(base::ReadLe32(b, 40), 12u);
  const std::vector<int16_t> expected = {0, -1, 32767, -32768, 1234, -1234};
  // The cast restores the sign: -1 is stored as 0xFFFF.
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(static_cast<int16_t>(base::ReadLe16(b, 44 + 2 * i)), expected[i]) << i;
  std::filesystem::remove(path);
}

TEST(WavWriter, AnEmptyRecordingIsAValidFile) {
  const auto path = TempPath("empty.wav");
  WavWriter wav;
  ASSERT_TRUE(wav.Open(path.string(), 44100, 2));
  // Without any Write, Finish still has to put out a complete 44-byte header with a data size of
  // 0.
  ASSERT_TRUE(wav.Finish());
  const std::vector<uint8_t> b = ReadAll(path);
  ASSERT_EQ(b.size(), 44u);
  EXPECT_EQ(base::ReadLe32(b, 4), 36u);
  EXPECT_EQ(base::ReadLe32(b, 40), 0u);
  std::filesystem::remove(path);
}

TEST(WavWriter, FailuresAreReportedOnce) {
  WavWriter missing_folder;
  EXPECT_FALSE(missing_folder.Open("/nonexistent-folder/x.wav", 44100, 2));
  EXPECT_NE(missing_folder.error().find("cannot write /nonexistent-folder/x.wav"),
            std::string::npos);
  EXPECT_FALSE(missing_folder.Finish());
  // /dev/full can be opened, but writes to it fail for lack of space.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  WavWriter full;
  ASSERT_TRUE(full.Open("/dev/full", 44100, 2));  // the header goes out with the samples
  const std::vector<int16_t> block(1 << 16, 7);
  bool failed = false;
  // A block is 128 KiB, so sixteen make 2 MiB. The writer may gather data before it writes, so
  // early blocks can succeed; only a failure somewhere within the loop is required.
  for (int i = 0; i < 16 && !failed; ++i) failed = !full.Write(block);
  EXPECT_TRUE(failed);
  EXPECT_FALSE(full.Finish());
  EXPECT_NE(full.error().find("cannot write /dev/full"), std::string::npos);
}

// The writer reserves the file's blocks ahead of the data; a finished file, and one that was
// never finished, keeps only what its data needs (a 16 MB reserve would show in st_blocks).
TEST(WavWriter, NoBlocksStayReservedPastTheData) {
  const std::vector<int16_t> second(44100 * 2, 1000);  // a second of stereo frames
  for (const bool finish : {true, false}) {
    const auto path = TempPath(finish ? "finished.wav" : "unfinished.wav");
    {
      // The inner scope ends the writer's life before stat, so the unfinished file is measured
      // after the destructor has run.
      WavWriter wav;
      ASSERT_TRUE(wav.Open(path.string(), 44100, 2));
      for (int i = 0; i < 20; ++i) ASSERT_TRUE(wav.Write(second));  // 3.5 MB
      if (finish) {
        ASSERT_TRUE(wav.Finish());
      }
    }
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    if (finish)
      EXPECT_EQ(st.st_size, 44 + 20 * 44100 * 4);
    else
      EXPECT_GT(st.st_size, 3 << 20);  // the gathered megabytes went out, the rest is lost
    // st_blocks counts units of 512 bytes. The 1 MiB margin allows for the file system's rounding
    // but would not hide a 16 MB reserve.
    EXPECT_LT(static_cast<int64_t>(st.st_blocks) * 512, st.st_size + (1 << 20)) << finish;
    std::filesystem::remove(path);
  }
}

}  // namespace
}  // namespace vurmat::host
