#include "host/window/window_loader.h"

#include <cstdlib>

#include "host/dynamic_module.h"

namespace vurmat::host::window {

namespace {

struct ModuleState {
  bool tried = false;
  const WindowModule* module = nullptr;
  std::string error;  // why the module could not be loaded
};

void Load(ModuleState& state) {
  state.tried = true;
  void* entry = OpenDynamicModule(DynamicModuleBesideProgram(kWindowModuleFile),
                                  kWindowModuleSymbol, state.error);
  if (entry) state.module = reinterpret_cast<WindowModuleFunction>(entry)();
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
