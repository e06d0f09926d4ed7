/*
 * Finds a shared object next to the executable and resolves one entry point in it.
 */
#include "host/dynamic_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace vurmat::host {

std::string DynamicModuleBesideProgram(const char* file_name) {
  std::error_code error;
  // This link names the running executable, so the result doesn't depend on the working directory.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return file_name;
  return (program.parent_path() / file_name).string();
}

void* OpenDynamicModule(const std::string& path, const char* symbol, std::string& error) {
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    // Read at once, because a later dl call can replace the message.
    error = dlerror();
    return nullptr;
  }
  void* entry = dlsym(module, symbol);
  if (!entry) error = path + " has no " + symbol;
  return entry;
}

}  // namespace vurmat::host
