#include "host/headless/headless_front_end.h"

#include <filesystem>
#include <iostream>
#include <memory>

#include "host/headless/frame_snapshots.h"
#include "host/record/recorder.h"
#include "host/session.h"

namespace vurmat::host {

namespace {

// Types the script's untimed keys one per wait; lets time pass to a timed key; never hangs.
// Ends the run once a recording cannot be written.
class HeadlessLink final : public pc::HostLink {
 public:
  HeadlessLink(TypedKeys& typed, const record::Recorder* recorder, bool quiet = false)
      : typed_(typed), recorder_(recorder), quiet_(quiet) {}

  void AtSafePoint(pc::Machine& machine) override {
    (void)machine;
    if (recorder_ && recorder_->failed()) throw HostStop{1, ""};  // reported when finished
  }

  void WaitingForKey(pc::Machine& machine) override {
    if (typed_.PressNext(machine)) return;
    if (const auto next = machine.NextScheduledKeyNs()) {
      machine.AdvanceTo(*next);
      return;
    }
    throw HostStop{
        3, quiet_ ? "" : "vurmat: the program waits for a key and the --keys script has none left"};
  }

 private:
  TypedKeys& typed_;
  const record::Recorder* recorder_;
  bool quiet_;
};

}  // namespace

int64_t MeasureRunNs(const Options& options, const pc::CivilTime& power_on) {
  Options bare = options;
  bare.front_end = FrontEnd::kHeadless;
  bare.clock = FormatCivilTime(power_on);
  bare.trace_io_path.clear();
  bare.dac_dump_path.clear();
  bare.trace_events_path.clear();
  bare.key_log_path.clear();
  bare.frames_dir.clear();
  bare.snapshot_times_s.clear();
  bare.snapshot_at_end = false;
  bare.record = {};
  Session session(bare);
  HeadlessLink link(session.typed_keys(), nullptr, true);
  session.Run(link);
  return session.machine().now_ns();
}

int RunHeadless(const Options& options) {
  Session session(options);
  pc::Machine& machine = session.machine();
  std::unique_ptr<record::Recorder> recorder;
  if (!options.record.path.empty()) {
    std::string error;
    recorder =
        record::Recorder::Start(options.record, machine.audio_tap().frames_delivered(), &error);
    if (!recorder) {
      std::cerr << "vurmat: " << error << '\n';
      return 1;
    }
    machine.frame_tap().AddSink(
        [&recorder](const pc::FrameSnapshot& frame) { recorder->OnFrame(frame); });
    machine.audio_tap().AddSink([&recorder](int64_t first, std::span<const int16_t> stereo) {
      recorder->OnAudio(first, stereo);
    });
  }
  HeadlessLink link(session.typed_keys(), recorder.get());
  std::unique_ptr<FrameSnapshots> snapshots;
  if (!options.frames_dir.empty()) {
    std::error_code error;
    std::filesystem::create_directories(options.frames_dir, error);
    if (options.snapshot_times_s.empty() && !options.snapshot_at_end)
      std::cerr << "vurmat: --frames writes the frames of the --snapshot-at times; none given\n";
    snapshots = std::make_unique<FrameSnapshots>(options.frames_dir, options.snapshot_times_s,
                                                 options.snapshot_at_end);
    machine.frame_tap().AddSink(
        [&snapshots](const pc::FrameSnapshot& frame) { snapshots->OnFrame(frame); });
  }
  int code = session.Run(link);
  auto final_frame = std::make_unique<pc::FrameSnapshot>();
  TakeNextFrame(machine, *final_frame);
  if (snapshots) snapshots->Finish(machine.now_ns(), final_frame.get());
  if (recorder && !recorder->Finish(final_frame.get())) {
    std::cerr << "vurmat: " << recorder->error() << '\n';
    code = 1;
  }
  std::cout << FinalTextScreen(machine) << std::flush;
  return code;
}

}  // namespace vurmat::host
