/*
 * Loads a module without playing it aloud and prints its header and length; either step that fails
 * ends with its message and code 1.
 */
#include "host/module/info_command.h"

#include <iostream>

#include "host/module/module_file.h"
#include "host/module/module_program.h"

namespace vurmat::host {

int RunInfo(const Options& options) {
  const ModuleFile module(options.info_path);
  if (!module.ok()) {
    std::cerr << "vurmat: " << module.error() << '\n';
    return 1;
  }
  std::string error;
  // The file's own name is passed as well, since dos_name may be the link's. The ModuleFile must
  // outlive this call: its destructor removes the link.
  const auto summary = MeasureModule(module.folder(), module.dos_name(), options.heap_bytes, &error,
                                     std::filesystem::path(options.info_path).filename().string());
  if (!summary) {
    std::cerr << "vurmat: " << error << '\n';
    return 1;
  }
  std::cout << FormatModuleHeader(summary->header) << FormatSongLength(summary->length) << '\n';
  return 0;
}

}  // namespace vurmat::host
