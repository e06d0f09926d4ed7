// Read-only files in the current directory, read as raw bytes.
//
// OpenFileForRead only records a failure, which LastIoError reports. A failed or short
// ReadBlock, SeekFile or FileSizeOf is a run-time error that ends the program.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vurmat::runtime {

struct File {
  int handle = -1;
  bool is_open() const { return handle >= 0; }
};

struct FileGlobals {
  uint16_t last_io_error = 0;
};
extern FileGlobals file_globals;

File OpenFileForRead(std::string_view name);
// Returns the code of the last failure and clears it (0 = success; 2, 3, 5 as DOS's).
uint16_t LastIoError();
// Reads exactly n bytes into buffer; n larger than the buffer is error 201, fewer bytes
// than n error 100, a file not open error 103.
void ReadBlock(File f, std::span<uint8_t> buffer, uint32_t n);
void SeekFile(File f, uint32_t position);
uint32_t FileSizeOf(File f);
void CloseFile(File& f);

}  // namespace vurmat::runtime
