#include "host/window/window_loader.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vurmat::host::window {

namespace {

struct ModuleState {
  bool tried = false;
  const WindowModule* module = nullptr;
  std::string error;  // why the module could not be loaded
};

std::string BesideProgram() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return kWindowModuleFile;  // the loader's own search
  return (program.parent_path() / kWindowModuleFile).string();
}

// Loads the module, with every symbol bound at once (a symbol it needs that the program lacks
// fails here, not in the middle of a run); it stays loaded until the process ends.
void Load(ModuleState& state) {
  state.tried = true;
  const std::string path = BesideProgram();
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    state.error = dlerror();
    return;
  }
  void* entry = dlsym(module, kWindowModuleSymbol);
  if (!entry) {
    state.error = path + " has no " + kWindowModuleSymbol;
    return;
  }
  state.module = reinterpret_cast<WindowModuleFunction>(entry)();
}

}  // namespace

// Called on the main thread only, before a run starts.
const WindowModule* LoadWindowModule(std::string* error) {
  static ModuleState state;
  if (!state.tried) Load(state);
  if (!state.module && error) *error = state.error;
  return state.module;
}

bool DisplayNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace vurmat::host::window
