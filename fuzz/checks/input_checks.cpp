/*
 * Gives the checks one scratch folder per process, made on first use, and turns a non-empty fault
 * into a message on stderr and an abort.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "input_checks.h"

namespace vurmat::checks {

namespace {

struct Folder {
  Folder()
      : path(std::filesystem::temp_directory_path() /
             ("vurmat-checks-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path);
  }
  ~Folder() {
    // With an error_code, a failed removal is not thrown out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

}  // namespace

void AbortOnFault(const CheckResult& result) {
  if (result.fault.empty()) return;
  std::fprintf(stderr, "%s (%s)\n", result.fault.c_str(), result.outcome.c_str());
  std::abort();
}

const std::filesystem::path& ScratchFolder() {
  static const Folder folder;
  return folder.path;
}

}  // namespace vurmat::checks
