#include "host/headless/headless_front_end.h"

#include <filesystem>
#include <iostream>
#include <memory>

#include "host/headless/frame_snapshots.h"
#include "host/progress.h"
#include "host/record/recorder.h"
#include "host/session.h"
#include "host/stop_signals.h"

namespace vurmat::host {

namespace {

// Types the script's untimed keys one per wait; lets time pass to a timed key; never hangs.
// Shows the render's progress (a module's against its length, the show's against the total
// it is given, or by itself). Ends the run once a recording cannot be written. A quiet link
// shows and says nothing.
class HeadlessLink final : public pc::HostLink {
 public:
  HeadlessLink(Session& session, const record::Recorder* recorder, bool quiet = false)
      : typed_(session.typed_keys()),
        session_(session),
        recorder_(recorder),
        quiet_(quiet),
        progress_(0, !quiet && StandardErrorIsTerminal()) {}

  void set_total_ns(int64_t total_ns) { progress_.set_total_ns(total_ns); }

  void AtSafePoint(pc::Machine& machine) override {
    if (recorder_ && recorder_->failed()) throw HostStop{1, ""};  // reported when finished
    if (!session_.play_mode()) {
      progress_.Update(machine.now_ns());
      return;
    }
    const PlayStatus& play = session_.play_status();
    if (!play.playing) return;
    progress_.set_total_ns(play.duration_ns);
    progress_.Update(machine.now_ns() - play.start_ns);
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
  Session& session_;
  const record::Recorder* recorder_;
  bool quiet_;
  Progress progress_;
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
  bare.wav_path.clear();
  bare.record = {};
  Session session(bare);
  HeadlessLink link(session, nullptr, true);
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
  auto link = std::make_unique<HeadlessLink>(session, recorder.get());
  // A recording of the show takes a while: its time left needs the show's length, which the
  // machine alone measures in a fraction of a second.
  if (recorder && !session.play_mode() && StandardErrorIsTerminal())
    link->set_total_ns(MeasureRunNs(options, session.power_on()));
  std::unique_ptr<FrameSnapshots> snapshots;
  if (!options.frames_dir.empty()) {
    std::error_code error;
    std::filesystem::create_directories(options.frames_dir, error);
    snapshots = std::make_unique<FrameSnapshots>(options.frames_dir, options.snapshot_times_s,
                                                 options.snapshot_at_end);
    machine.frame_tap().AddSink(
        [&snapshots](const pc::FrameSnapshot& frame) { snapshots->OnFrame(frame); });
  }
  int code = session.Run(*link);
  link.reset();  // clears the progress line
  auto final_frame = std::make_unique<pc::FrameSnapshot>();
  TakeNextFrame(machine, *final_frame);
  if (snapshots) snapshots->Finish(machine.now_ns(), final_frame.get());
  if (recorder && !recorder->Finish(final_frame.get())) {
    std::cerr << "vurmat: " << recorder->error() << '\n';
    code = 1;
  }
  // A module player leaves its lines on standard error; the show leaves its screen, unless a
  // signal cut it off.
  if (!session.play_mode() && !StopSignal()) std::cout << FinalTextScreen(machine) << std::flush;
  return code;
}

}  // namespace vurmat::host
