/*
 * Reads files through the bound machine, with two ways of failing. Opening stores a code and
 * returns a File that is not open, while reading, seeking, sizing and closing end the program
 * through RunTimeError.
 */
#include "runtime/files.h"

#include <string>

#include "runtime/context.h"
#include "runtime/exit.h"

namespace vurmat::runtime {

FileGlobals file_globals;

File OpenFileForRead(std::string_view name) {
  const auto result = CurrentMachine().files().Open(std::string(name));
  if (result.handle < 0) {
    file_globals.last_io_error = result.error;
    return File{};
  }
  return File{result.handle};
}

// A successful open leaves the code untouched, so a failure stays on record until it is fetched
// here.
uint16_t LastIoError() {
  const uint16_t code = file_globals.last_io_error;
  file_globals.last_io_error = 0;
  return code;
}

void ReadBlock(File f, std::span<uint8_t> buffer, uint32_t n) {
  if (!f.is_open()) RunTimeError(kErrorFileNotOpen);
  // Must precede first(n), which is undefined for n beyond the span.
  if (n > buffer.size()) RunTimeError(kErrorRangeCheck);
  const int64_t got = CurrentMachine().files().Read(f.handle, buffer.first(n));
  if (got < 0) RunTimeError(kErrorFileNotOpen);
  if (got < static_cast<int64_t>(n)) RunTimeError(kErrorDiskRead);
}

void SeekFile(File f, uint32_t position) {
  if (!f.is_open()) RunTimeError(kErrorFileNotOpen);
  if (!CurrentMachine().files().Seek(f.handle, position)) RunTimeError(kErrorDiskRead);
}

uint32_t FileSizeOf(File f) {
  if (!f.is_open()) RunTimeError(kErrorFileNotOpen);
  const int64_t size = CurrentMachine().files().Size(f.handle);
  if (size < 0) RunTimeError(kErrorDiskRead);
  return static_cast<uint32_t>(size);
}

void CloseFile(File& f) {
  if (!f.is_open() || !CurrentMachine().files().Close(f.handle)) RunTimeError(kErrorFileNotOpen);
  // Resets only the caller's variable: closing it again is error 103, while copies of the File
  // keep the old handle.
  f = File{};
}

}  // namespace vurmat::runtime
