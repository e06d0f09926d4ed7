/*
 * Exercises the runtime's heap and file calls on a test machine, both when they succeed and when
 * they end the program. Such an end arrives as a thrown ProgramExit, which ExitCodeOf turns into a
 * number to compare, so one test can go through several failures in a row. The error line is then
 * read back from the machine's screen. The file tests work in a scratch folder that serves as the
 * DOS directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "runtime/console.h"
#include "runtime/context.h"
#include "runtime/exit.h"
#include "runtime/files.h"
#include "runtime/heap.h"
#include "support/test_machine.h"

namespace vurmat::runtime {
namespace {

// Runs body and returns the exit code it ends the program with (-1 if it returns).
template <typename Body>
int ExitCodeOf(Body body) {
  try {
    body();
  } catch (const ProgramExit& exit) {
    return exit.code;
  }
  return -1;
}

TEST(Heap, BudgetBlocksAndLargestFreeBlock) {
  testing::TestMachine pc;
  // Starts the runtime again with a small heap, so that the sums below are exact and exhaustion
  // comes quickly.
  StartRuntime(*pc, RuntimeSettings{150'000});
  EXPECT_EQ(LargestFreeBlock(), 150'000u);
  Block a = AllocBlock(64000);
  Block b = AllocBlock(65528);
  Block c = AllocBlock(3);
  EXPECT_EQ(a.size(), 64000u);
  // The 3-byte block takes 8 bytes of the heap, which leaves a tail of 20464.
  EXPECT_EQ(LargestFreeBlock(), 150'000u - 64000 - 65528 - 8);
  FreeBlock(a, 64000);
  EXPECT_EQ(LargestFreeBlock(), 64000u);  // the hole at the front; the tail is smaller
  FreeBlock(b, 65528);
  EXPECT_EQ(LargestFreeBlock(), 64000u + 65528u);  // neighbours merge
  FreeBlock(c, 3);
  EXPECT_EQ(LargestFreeBlock(), 150'000u);
  // The whole heap is free here, so it is the limit of 65528 bytes for one block that fails, not a
  // lack of room.
  EXPECT_EQ(ExitCodeOf([] { AllocBlock(65529); }), kErrorHeapOverflow);
  // Two blocks fit and leave 18944 bytes; the third request ends the loop.
  EXPECT_EQ(ExitCodeOf([] {
              for (;;) AllocBlock(65528);
            }),
            kErrorHeapOverflow);
  EXPECT_EQ(testing::ScreenRow(*pc, 1).substr(0, 34), "Run-time error 203: heap overflow.");
}

TEST(Heap, FreeingWhatWasNotAllocatedIsAnError) {
  testing::TestMachine pc;
  uint8_t outside[16];
  EXPECT_EQ(ExitCodeOf([&] { FreeBlock(Block(outside, 16), 16); }), kErrorInvalidPointer);
  Block a = AllocBlock(100);
  // The size must match the allocation. The refused call leaves the block allocated, so the right
  // size still frees it next, and a second free fails.
  EXPECT_EQ(ExitCodeOf([&] { FreeBlock(a, 200); }), kErrorInvalidPointer);
  FreeBlock(a, 100);
  EXPECT_EQ(ExitCodeOf([&] { FreeBlock(a, 100); }), kErrorInvalidPointer);
}

// Gives each test a folder with a ten-byte DATA.BIN and an empty SUBDIR. The process number in its
// name keeps parallel runs apart.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("vurmat_files_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "SUBDIR");
    std::ofstream(dir_ / "DATA.BIN", std::ios::binary) << "0123456789";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  pc::MachineSettings Settings() const {
    auto s = testing::TestMachine::DefaultSettings();
    s.dos_directory = dir_;
    return s;
  }
  std::filesystem::path dir_;
};

TEST_F(Files, ReadsSeeksAndSizesWithCaseInsensitiveNames) {
  testing::TestMachine pc(Settings());
  File f = OpenFileForRead("data.bin");
  EXPECT_EQ(LastIoError(), 0);
  EXPECT_EQ(FileSizeOf(f), 10u);
  uint8_t buffer[4];
  // Offset 6 plus 4 bytes ends exactly at the end of the file, which is not yet a short read.
  SeekFile(f, 6);
  ReadBlock(f, buffer, 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "6789");
  CloseFile(f);
  EXPECT_FALSE(f.is_open());
}

TEST_F(Files, EachFailureHasItsCode) {
  testing::TestMachine pc(Settings());
  struct OpenCase {
    const char* name;
    uint16_t error;
  };
  // The DOS codes: 2 for a missing file, 3 for a missing folder on the way, 5 for a name that is a
  // directory. A failed open does not end the program; it returns a closed file and leaves the
  // code for LastIoError.
  for (const OpenCase c : {OpenCase{"missing.bin", 2}, {"sub/data.bin", 3}, {"subdir", 5}}) {
    const File f = OpenFileForRead(c.name);
    EXPECT_FALSE(f.is_open());
    EXPECT_EQ(LastIoError(), c.error) << c.name;
    EXPECT_EQ(LastIoError(), 0) << "reading the code clears it";
  }
  uint8_t buffer[16];
  File f = OpenFileForRead("DATA.BIN");
  EXPECT_EQ(ExitCodeOf([&] { ReadBlock(f, buffer, 11); }), kErrorDiskRead);  // short read
  // The count is larger than the four-byte span, which is reported as a range error rather than a
  // read error.
  EXPECT_EQ(ExitCodeOf([&] { ReadBlock(f, std::span<uint8_t>(buffer, 4), 5); }), kErrorRangeCheck);
  EXPECT_EQ(ExitCodeOf([&] { ReadBlock(File{}, buffer, 1); }), kErrorFileNotOpen);
  EXPECT_EQ(ExitCodeOf([&] { FileSizeOf(File{}); }), kErrorFileNotOpen);
  EXPECT_EQ(ExitCodeOf([&] { SeekFile(File{}, 0); }), kErrorFileNotOpen);
  // Row 1 still shows the first of the failures above, the short read.
  EXPECT_EQ(testing::ScreenRow(*pc, 1).substr(0, 36), "Run-time error 100: disk read error.");
}

}  // namespace
}  // namespace vurmat::runtime
