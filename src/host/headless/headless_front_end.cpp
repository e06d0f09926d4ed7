#include "host/headless/headless_front_end.h"

#include <filesystem>
#include <iostream>
#include <memory>

#include "host/headless/frame_snapshots.h"
#include "host/progress.h"
#include "host/session.h"

namespace vurmat::host {

namespace {

// Types the script's untimed keys one per wait; lets time pass to a timed key; never hangs.
// Shows the render's progress (a module's against its length, the show's by itself).
class HeadlessLink final : public pc::HostLink {
 public:
  explicit HeadlessLink(Session& session)
      : typed_(session.typed_keys()), session_(session), progress_(0, StandardErrorIsTerminal()) {}

  void AtSafePoint(pc::Machine& machine) override {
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
    throw HostStop{3, "vurmat: the program waits for a key and the --keys script has none left"};
  }

 private:
  TypedKeys& typed_;
  Session& session_;
  Progress progress_;
};

}  // namespace

int RunHeadless(const Options& options) {
  Session session(options);
  auto link = std::make_unique<HeadlessLink>(session);
  std::unique_ptr<FrameSnapshots> snapshots;
  if (!options.frames_dir.empty()) {
    std::error_code error;
    std::filesystem::create_directories(options.frames_dir, error);
    if (options.snapshot_times_s.empty())
      std::cerr << "vurmat: --frames writes the frames of the --snapshot-at times; none given\n";
    snapshots = std::make_unique<FrameSnapshots>(options.frames_dir, options.snapshot_times_s);
    session.machine().frame_tap().AddSink(
        [&snapshots](const pc::FrameSnapshot& frame) { snapshots->OnFrame(frame); });
  }
  const int code = session.Run(*link);
  link.reset();  // clears the progress line
  if (snapshots) snapshots->Finish(session.machine().now_ns());
  // A module player leaves its lines on standard error; the show leaves its screen.
  if (!session.play_mode()) std::cout << FinalTextScreen(session.machine()) << std::flush;
  return code;
}

}  // namespace vurmat::host
