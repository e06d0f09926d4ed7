// Ending the program: ExitProgram unwinds to the top of the machine thread.
#pragma once

#include <cstdint>

namespace vurmat::runtime {

// Thrown by ExitProgram; caught where the intro was started.
struct ProgramExit {
  int code = 0;
};

// Never returns: ends the program with code.
[[noreturn]] void ExitProgram(int code);

// Run-time error numbers of the I/O, heap and range checks.
inline constexpr int kErrorFileNotFound = 2;
inline constexpr int kErrorPathNotFound = 3;
inline constexpr int kErrorTooManyOpenFiles = 4;
inline constexpr int kErrorAccessDenied = 5;
inline constexpr int kErrorInvalidHandle = 6;
inline constexpr int kErrorDiskRead = 100;
inline constexpr int kErrorFileNotOpen = 103;
inline constexpr int kErrorRangeCheck = 201;
inline constexpr int kErrorHeapOverflow = 203;
inline constexpr int kErrorInvalidPointer = 204;

// Returns the short name of a run-time error number ("disk read error").
const char* RunTimeErrorName(int number);

// Never returns: writes one line naming the error and its number on the console, and ends
// the program with the number as exit code.
[[noreturn]] void RunTimeError(int number);

}  // namespace vurmat::runtime
