/*
 * Ends the program by throwing ProgramExit, so that the stack unwinds to the code that started the
 * intro. RunTimeError prints its message first, then leaves with the error number as exit code.
 */
#include "runtime/exit.h"

#include <string>

#include "runtime/console.h"

namespace vurmat::runtime {

void ExitProgram(int code) { throw ProgramExit{code}; }

const char* RunTimeErrorName(int number) {
  switch (number) {
    case kErrorFileNotFound: return "file not found";
    case kErrorPathNotFound: return "path not found";
    case kErrorTooManyOpenFiles: return "too many open files";
    case kErrorAccessDenied: return "file access denied";
    case kErrorInvalidHandle: return "invalid file handle";
    case kErrorDiskRead: return "disk read error";
    case kErrorFileNotOpen: return "file not open";
    case kErrorRangeCheck: return "range check error";
    case kErrorHeapOverflow: return "heap overflow";
    case kErrorInvalidPointer: return "invalid pointer operation";
    default: return "run-time error";
  }
}

// Needs StartRuntime to have run: the console output reaches for the bound machine, and without
// one std::logic_error is thrown instead.
void RunTimeError(int number) {
  const std::string line =
      "Run-time error " + std::to_string(number) + ": " + RunTimeErrorName(number) + ".";
  WriteText(std::string_view(line));
  WriteLineEnd();
  ExitProgram(number);
}

}  // namespace vurmat::runtime
