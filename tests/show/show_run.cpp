/*
 * Plays the intro once on a fresh test machine and turns what happened into data that tests can
 * compare. RunShow collects events through the runtime's show event sink while the intro runs,
 * then reads the final screen and clock before the machine is destroyed. Scenes and EventTimes
 * work afterwards on that recording alone, so they can be called repeatedly on one run.
 */
#include "show/show_run.h"

#include "intro/main_line.h"
#include "pc/vga/vga.h"
#include "runtime/context.h"
#include "runtime/event_log.h"
#include "support/test_machine.h"

#ifndef VURMAT_SHOW_DATA_DIR
#define VURMAT_SHOW_DATA_DIR VURMAT_TEST_DATA_DIR
#endif

namespace vurmat::testing {

ShowRun RunShow(const std::vector<int64_t>& key_at_ns,
                const std::function<void(const RecordedEvent&)>& on_event) {
  return RunShow(ShowSetup{KeysFor("0"), {}, {}}, key_at_ns, on_event);
}

ShowRun RunShow(const ShowSetup& setup, const std::vector<int64_t>& key_at_ns,
                const std::function<void(const RecordedEvent&)>& on_event) {
  pc::MachineSettings settings = TestMachine::DefaultSettings();
  settings.dos_directory = setup.data_dir.empty() ? VURMAT_SHOW_DATA_DIR : setup.data_dir;
  TestMachine machine(settings);
  if (setup.prepare) setup.prepare(*machine);
  machine.keys().Type(setup.answers);
  for (int64_t at : key_at_ns) machine->ScheduleKey(at, KeysFor("x").front());
  ShowRun run;
  // The lambda holds references to locals of this function, so the sink must be cleared on both
  // ways out, normal return and exception.
  runtime::SetShowEventSink([&](const runtime::ShowEvent& e) {
    run.events.push_back({e.at_ns, e.kind, e.detail, machine->port_accesses()});
    // The callback gets the stored element; the next event may reallocate the vector, so it must
    // copy what it wants to keep.
    if (on_event) on_event(run.events.back());
  });
  try {
    run.exit_code = intro::RunIntro(*machine);
  } catch (...) {
    runtime::SetShowEventSink(nullptr);
    throw;
  }
  runtime::SetShowEventSink(nullptr);
  machine->FlushAudio();
  run.first_row = ScreenRow(*machine, 1);
  // On a blank row the search returns npos, and npos + 1 wraps to 0, so the whole row is erased.
  run.first_row.erase(run.first_row.find_last_not_of(' ') + 1);
  run.end_ns = machine->now_ns();
  return run;
}

std::vector<SceneRecord> Scenes(const ShowRun& run) {
  std::vector<SceneRecord> scenes;
  // True while the last scene is still running; it also keeps back() from being called on an empty
  // vector.
  bool open = false;
  for (size_t i = 0; i < run.events.size(); ++i) {
    const RecordedEvent& e = run.events[i];
    if (e.kind == "scene-start") {
      SceneRecord scene;
      scene.name = e.detail;
      scene.start_ns = e.at_ns;
      scene.ports_at_start = e.port_accesses;
      // Detail is taken only from the very next event, and only if its kind equals the scene's
      // name; otherwise it stays empty.
      if (i + 1 < run.events.size() && run.events[i + 1].kind == e.detail)
        scene.detail = run.events[i + 1].detail;
      scenes.push_back(scene);
      open = true;
    } else if (e.kind == "scene-end" && open) {
      scenes.back().end_ns = e.at_ns;
      scenes.back().ports_at_end = e.port_accesses;
      scenes.back().ended = true;
      open = false;
    } else if (e.kind == "frame" && open) {
      scenes.back().frame_ns.push_back(e.at_ns);
    } else if (e.kind == "mode" && e.detail == "03h" && open && scenes.back().name != "tunnel") {
      // Shutdown's switch to text mode, in the middle of a scene (the tunnel's is its own).
      scenes.back().end_ns = e.at_ns;
      scenes.back().ports_at_end = e.port_accesses;
      open = false;
    }
  }
  return scenes;
}

std::vector<int64_t> EventTimes(const ShowRun& run, const std::string& kind,
                                const std::string& detail) {
  std::vector<int64_t> times;
  for (const RecordedEvent& e : run.events)
    if (e.kind == kind && (detail.empty() || e.detail == detail)) times.push_back(e.at_ns);
  return times;
}

int64_t RetracesBetween(int64_t from_ns, int64_t to_ns) {
  int64_t count = 0;
  // With retraces at 10, 20 and 30, the range from 10 to 30 counts 2: the start is excluded, the
  // end included.
  for (int64_t frame = 0; pc::RetraceStartNs(frame) <= to_ns; ++frame)
    if (pc::RetraceStartNs(frame) > from_ns) ++count;
  return count;
}

}  // namespace vurmat::testing
