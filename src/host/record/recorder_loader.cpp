// Recorder::Start on the host's side: loads the recorder module once, then asks it.
#include <mutex>
#include <string>

#include "host/dynamic_module.h"
#include "host/record/recorder.h"
#include "host/record/recorder_module.h"

namespace vurmat::host::record {

namespace {

struct ModuleState {
  std::mutex mutex;
  std::string path;  // empty: beside the running program
  bool tried = false;
  StartRecorderFunction start = nullptr;
  std::string error;  // why the module could not be loaded
};

ModuleState& State() {
  static ModuleState state;
  return state;
}

// Loads the module on the first call; the module stays loaded, as its recordings may live
// until the process ends.
void Load(ModuleState& state) {
  state.tried = true;
  const std::string path =
      state.path.empty() ? DynamicModuleBesideProgram(kRecorderModuleFile) : state.path;
  std::string error;
  void* entry = OpenDynamicModule(path, kStartRecorderSymbol, error);
  if (!entry) {
    state.error = "cannot record: " + error;
    return;
  }
  state.start = reinterpret_cast<StartRecorderFunction>(entry);
}

}  // namespace

std::unique_ptr<Recorder> Recorder::Start(const RecordSettings& settings,
                                          int64_t audio_frames_delivered, std::string* error) {
  ModuleState& state = State();
  StartRecorderFunction start = nullptr;
  {
    std::lock_guard lock(state.mutex);
    if (!state.tried) Load(state);
    if (!state.start) {
      if (error) *error = state.error;
      return nullptr;
    }
    start = state.start;
  }
  return std::unique_ptr<Recorder>(start(settings, audio_frames_delivered, error));
}

void SetRecorderModulePath(std::string path) {
  ModuleState& state = State();
  std::lock_guard lock(state.mutex);
  state.path = std::move(path);
}

}  // namespace vurmat::host::record
