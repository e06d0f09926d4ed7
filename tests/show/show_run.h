// A whole-show run on a fresh machine with the answer "0", its events recorded with the
// port-access count at each, and the scenes read back from them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pc/bios_keyboard.h"
#include "pc/machine.h"

namespace vurmat::testing {

struct RecordedEvent {
  int64_t at_ns = 0;
  std::string kind;
  std::string detail;
  uint64_t port_accesses = 0;  // the machine's count when the event happened
};

struct ShowRun {
  int exit_code = -1;
  std::vector<RecordedEvent> events;
  std::string first_row;  // row 1 of the final text screen, trailing blanks trimmed
  int64_t end_ns = 0;
};

// Runs the intro with the answer "0" and keys pressed at the given virtual times. on_event
// sees each event while the show runs (the pictures and the screen are then still there).
ShowRun RunShow(const std::vector<int64_t>& key_at_ns = {},
                const std::function<void(const RecordedEvent&)>& on_event = {});

// What a run is given besides its timed keys.
struct ShowSetup {
  std::vector<pc::Key> answers;               // typed one per wait for a key
  std::filesystem::path data_dir;             // empty: the show's data folder
  std::function<void(pc::Machine&)> prepare;  // runs on the fresh machine before the intro
};

// Runs the intro as set up; otherwise as RunShow.
ShowRun RunShow(const ShowSetup& setup, const std::vector<int64_t>& key_at_ns = {},
                const std::function<void(const RecordedEvent&)>& on_event = {});

struct SceneRecord {
  std::string name;
  std::string detail;  // the slide, overlay or wait event that follows scene-start
  int64_t start_ns = 0;
  int64_t end_ns = 0;  // of scene-end, or of Shutdown's mode switch when it never ended
  bool ended = false;
  uint64_t ports_at_start = 0;
  uint64_t ports_at_end = 0;
  std::vector<int64_t> frame_ns;  // the frames shown during the scene
  uint64_t ports() const { return ports_at_end - ports_at_start; }
};

// The scenes in order; the last one is cut off by Shutdown when the show ended inside it.
std::vector<SceneRecord> Scenes(const ShowRun& run);

// Times of the events of one kind (and detail, when given).
std::vector<int64_t> EventTimes(const ShowRun& run, const std::string& kind,
                                const std::string& detail = "");

// The number of vertical retraces that begin in (from_ns, to_ns].
int64_t RetracesBetween(int64_t from_ns, int64_t to_ns);

}  // namespace vurmat::testing
