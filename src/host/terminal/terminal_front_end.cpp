#include "host/terminal/terminal_front_end.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "host/pacer.h"
#include "host/picture/frame_render.h"
#include "host/session.h"
#include "host/stop_signals.h"
#include "host/terminal/raw_terminal.h"
#include "host/terminal/terminal_colours.h"
#include "host/terminal/terminal_keys.h"
#include "host/terminal/terminal_screen.h"

namespace vurmat::host {

namespace {

constexpr double kDrainTimeoutS = 0.25;
// An Esc with nothing after it for this long is the Esc key, not the start of a sequence.
constexpr auto kLoneEscWait = std::chrono::milliseconds(30);
// At the end, how long the terminal may take the last picture.
constexpr auto kFinalFlushWait = std::chrono::seconds(2);

ColourDepth ChosenDepth(const Options& options) {
  if (const auto depth = ParseColourDepth(options.colors)) return *depth;
  const char* colorterm = std::getenv("COLORTERM");
  const char* term = std::getenv("TERM");
  return DetectColourDepth(colorterm ? colorterm : "", term ? term : "");
}

struct DrawStats {
  int64_t frames = 0;     // snapshots the machine showed
  int64_t drawn = 0;      // pictures sent to the terminal
  int64_t unchanged = 0;  // snapshots that showed the picture already drawn: nothing written
  int64_t bytes = 0;
};

// At each safe point: pace, read keys, and draw the newest frame if the terminal has taken
// the last one (so there is never a backlog: a slow terminal gets fewer frames).
class TerminalLink final : public pc::HostLink {
 public:
  TerminalLink(pc::Machine& machine, TypedKeys& typed, RawTerminal& raw, ColourDepth depth,
               SoundOut* sound)
      : typed_(typed),
        raw_(raw),
        screen_(depth),
        size_(RawTerminal::Size()),
        latest_(std::make_unique<pc::FrameSnapshot>()),
        drawn_(std::make_unique<pc::FrameSnapshot>()) {
    machine.frame_tap().AddSink([this](const pc::FrameSnapshot& frame) {
      *latest_ = frame;
      have_frame_ = fresh_ = true;
      ++stats_.frames;
    });
    if (sound)
      machine.audio_tap().AddSink(
          [sound](int64_t, std::span<const int16_t> stereo) { sound->Push(stereo); });
  }

  void AtSafePoint(pc::Machine& machine) override {
    ReadKeys(machine);
    Draw();
    pacer_.Hold(machine.now_ns());
  }

  void WaitingForKey(pc::Machine& machine) override {
    if (typed_.PressNext(machine)) return;
    machine.Delay(pc::Machine::kPacingQuantumNs);
  }

  // Sends what is still queued, waiting for the terminal a little.
  void Finish() {
    Draw();
    const auto deadline = std::chrono::steady_clock::now() + kFinalFlushWait;
    while (!queue_.empty() && std::chrono::steady_clock::now() < deadline) {
      raw_.WaitWritable(50);
      Send();
    }
  }

  const DrawStats& stats() const { return stats_; }

 private:
  void ReadKeys(pc::Machine& machine) {
    char buffer[256];
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    const auto now = std::chrono::steady_clock::now();
    while (poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN)) {
      const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
      if (n <= 0) break;
      pending_.append(buffer, static_cast<size_t>(n));
      last_input_ = now;
    }
    if (pending_.empty()) return;
    for (const pc::Key& key : DecodeTerminalKeys(pending_, now - last_input_ >= kLoneEscWait))
      machine.PressKey(key);
  }

  void Send() {
    if (queue_.empty()) return;
    const size_t n = raw_.WriteSome(queue_);
    stats_.bytes += static_cast<int64_t>(n);
    queue_.erase(0, n);
  }

  void Draw() {
    if (raw_.TakeRedraw()) {
      size_ = RawTerminal::Size();
      reset_ = true;
    }
    Send();
    // While the terminal has not taken the last picture, newer frames only replace latest_.
    if (!queue_.empty() || !have_frame_ || (!fresh_ && !reset_)) return;
    fresh_ = false;
    if (!reset_ && picture::SamePicture(*latest_, *drawn_)) {
      ++stats_.unchanged;
      return;
    }
    if (reset_) queue_ = screen_.Reset(size_);
    reset_ = false;
    queue_ += screen_.Update(LayOutFrame(*latest_, size_));
    *drawn_ = *latest_;
    ++stats_.drawn;
    Send();
  }

  TypedKeys& typed_;
  RawTerminal& raw_;
  TerminalScreen screen_;
  TerminalSize size_;
  Pacer pacer_;
  std::unique_ptr<pc::FrameSnapshot> latest_;
  std::unique_ptr<pc::FrameSnapshot> drawn_;
  bool have_frame_ = false;
  bool fresh_ = false;  // a snapshot came since the last look
  bool reset_ = true;   // the terminal must be cleared and drawn in full
  std::string queue_;   // bytes the terminal has not taken yet
  std::string pending_;
  std::chrono::steady_clock::time_point last_input_{};
  DrawStats stats_;
};

void ReportDrawing(const DrawStats& s, int64_t show_ns) {
  if (!std::getenv("VURMAT_TERMINAL_STATS")) return;
  const double seconds = static_cast<double>(show_ns) / 1e9;
  std::fprintf(
      stderr,
      "vurmat: terminal: %lld frames, %lld drawn, %lld unchanged (nothing written), %lld left "
      "out while the terminal was busy; "
      "%lld bytes in %.1f s of show, %.0f bytes/s\n",
      static_cast<long long>(s.frames), static_cast<long long>(s.drawn),
      static_cast<long long>(s.unchanged), static_cast<long long>(s.frames - s.drawn - s.unchanged),
      static_cast<long long>(s.bytes), seconds,
      seconds > 0 ? static_cast<double>(s.bytes) / seconds : 0.0);
}

}  // namespace

int RunTerminal(const Options& options, const SoundOpener& open_sound) {
  Session session(options);
  const ColourDepth depth = ChosenDepth(options);
  std::string error = "none opened";
  std::unique_ptr<SoundOut> sound = open_sound ? open_sound(&error) : nullptr;
  // Said before the show takes the screen, so that it stays in sight.
  if (!sound) std::cerr << "vurmat: no sound device (" << error << "); the show goes on silent\n";
  int code = 0;
  DrawStats stats;
  {
    RawTerminal raw(RawTerminal::Screen::kAlternate);
    TerminalLink link(session.machine(), session.typed_keys(), raw, depth, sound.get());
    code = session.Run(link);
    // A signal ends the run where it stood (after SIGHUP the terminal may be gone).
    if (!StopSignal()) {
      link.Finish();
      if (sound) sound->Drain(kDrainTimeoutS);
    }
    stats = link.stats();
  }
  sound.reset();  // says after the show whether the device ran dry
  ReportDrawing(stats, session.machine().now_ns());
  if (!StopSignal()) std::cout << FinalTextScreen(session.machine()) << std::flush;
  return code;
}

}  // namespace vurmat::host
