// What the window front-end does at the machine's safe points: pace the virtual clock to the
// host's, take the window's events (keys into the BIOS buffer, host keys for itself), and
// present the latest frame at the display's rate.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

#include "host/key_script.h"
#include "host/module/module_program.h"
#include "host/pacer.h"
#include "host/record/recorder.h"
#include "host/window/audio_out.h"
#include "host/window/key_translator.h"
#include "host/window/presenter.h"
#include "pc/machine.h"

namespace vurmat::host::window {

class WindowLink final : public pc::HostLink {
 public:
  // How far the machine runs ahead of the host's clock before it rests: a wake-up every two
  // milliseconds instead of at every safe point; the sound's pieces stay small and the
  // latency within a millisecond or two of what a rest at every safe point gives.
  static constexpr int64_t kRestAheadNs = 2'000'000;
  // While the machine is behind (no rests), the window is served this often.
  static constexpr std::chrono::milliseconds kServiceInterval{2};
  // The window's events are taken at once when the server sends some, and at least this often.
  static constexpr std::chrono::milliseconds kPumpInterval{20};
  static constexpr int64_t kPausePollNs = 100'000'000;

  // Listens to the machine's frame tap and audio tap (audio may be null: silent). typed are
  // the --keys script's untimed keys, pressed one per wait for a key before the person types.
  // play, when not null, is a --play run's status: shown in the title, and Space pauses.
  // recording: the settings of Shift+F12's recordings (numbered in the screenshot folder);
  // with a path, that recording runs from power-on.
  WindowLink(pc::Machine& machine, Presenter& presenter, AudioOut* audio,
             std::filesystem::path screenshots, TypedKeys& typed, const PlayStatus* play = nullptr,
             record::RecordSettings recording = {});

  void AtSafePoint(pc::Machine& machine) override;
  void WaitingForKey(pc::Machine& machine) override;

  // True once the window was closed (the run then ends with HostStop).
  bool closed() const { return closed_; }
  // Ends a recording still running with the screen the run left; false if --record's
  // recording failed.
  bool FinishRecording(const pc::Machine& machine);

 private:
  // Takes the window's events, then presses their keys.
  void PumpEvents(pc::Machine& machine);
  // Sleeps while the machine is ahead of the host's clock; input wakes it.
  void Rest(pc::Machine& machine);
  void HandleEvent(const SDL_Event& event, pc::Machine& machine, std::vector<pc::Key>& keys);
  bool HostKey(const SDL_KeyboardEvent& key, pc::Machine& machine);
  void PresentIfDue(bool force);
  void Pause(pc::Machine& machine);
  void Screenshot();
  void StartRecording(pc::Machine& machine, const std::string& path);
  void StopRecording(pc::Machine& machine);
  void EndRecording(const pc::FrameSnapshot* final_frame);
  void ToggleRecording(pc::Machine& machine);
  void ShowPlayStatus(pc::Machine& machine);
  [[noreturn]] void Close();

  Presenter& presenter_;
  AudioOut* audio_;
  std::filesystem::path screenshots_;
  Pacer pacer_;
  KeyTranslator translator_;
  TypedKeys& typed_;
  const PlayStatus* play_;
  std::chrono::steady_clock::time_point next_title_{};
  std::unique_ptr<pc::FrameSnapshot> latest_;
  record::RecordSettings recording_;
  std::unique_ptr<record::Recorder> recorder_;
  bool record_failed_ = false;  // --record's own recording failed
  bool fresh_ = false;
  bool paused_ = false;
  bool pause_requested_ = false;
  bool closed_ = false;
  std::chrono::steady_clock::time_point next_present_{};
  std::chrono::steady_clock::time_point next_service_{};
  std::chrono::steady_clock::time_point next_pump_{};
  int64_t flushed_ns_ = 0;  // virtual time of the last hand-over of sound
};

}  // namespace vurmat::host::window
