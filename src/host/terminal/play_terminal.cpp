/*
 * Plays a module in real time from a terminal, pacing the machine against the host's clock.
 * Session::Run drives the link: at a safe point it waits, reads keys and refreshes the status
 * line, while audio goes from the machine's tap to the sound device. RunTerminalPlay scopes the
 * raw terminal and the link so that the terminal is restored before the remaining sound drains.
 */
#include "host/terminal/play_terminal.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "host/pacer.h"
#include "host/session.h"
#include "host/stop_signals.h"
#include "host/terminal/raw_terminal.h"
#include "host/terminal/terminal_keys.h"

namespace vurmat::host {

namespace {

constexpr auto kStatusEvery = std::chrono::milliseconds(100);
constexpr int kPausePollMs = 100;
constexpr double kDrainTimeoutS = 0.25;

// Space pauses here, in the host; every other key goes to the machine, whose player stops
// at q or Esc.
class PlayTerminalLink final : public pc::HostLink {
 public:
  PlayTerminalLink(Session& session, SoundOut* sound) : session_(session), sound_(sound) {
    if (sound_)
      session.machine().audio_tap().AddSink(
          [this](int64_t, std::span<const int16_t> stereo) { sound_->Push(stereo); });
  }

  void AtSafePoint(pc::Machine& machine) override {
    pacer_.Hold(machine.now_ns());
    for (const pc::Key& key : ReadKeys()) {
      if (key.ascii == ' ')
        Pause(machine);
      else
        machine.PressKey(key);
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - last_status_ >= kStatusEvery) {
      ShowStatus(machine, "");
      last_status_ = now;
    }
  }

  void WaitingForKey(pc::Machine& machine) override {
    // Passes machine time instead of blocking on input, so that safe points, where the keys are
    // read, keep coming.
    machine.Delay(pc::Machine::kPacingQuantumNs);
  }

  // Leaves the last status on its line (the terminal's restoring ends it).
  void Finish(pc::Machine& machine) { ShowStatus(machine, ""); }

 private:
  std::vector<pc::Key> ReadKeys(int timeout_ms = 0) {
    char buffer[64];
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    bool got = false;
    // Only the first poll waits; once bytes have come, the loop just empties what is there.
    while (poll(&fd, 1, got ? 0 : timeout_ms) > 0 && (fd.revents & POLLIN)) {
      const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
      if (n <= 0) break;
      pending_.append(buffer, static_cast<size_t>(n));
      got = true;
    }
    // pending_ keeps bytes between calls for a sequence split over two reads. !got says that
    // nothing new came, which helps to tell a lone Esc from the start of a sequence.
    return DecodeTerminalKeys(pending_, !got);
  }

  void ShowStatus(pc::Machine& machine, const char* note) {
    if (!session_.play_status().started) return;
    std::string line = "\r";
    line += FormatPlayStatus(session_.play_status(), machine.now_ns());
    line += note;
    // Clears what a longer earlier status left to the right.
    line += "\x1b[K";
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
  }

  // Holds the machine, its clock and the sound until Space again (or q or Esc, which stop).
  void Pause(pc::Machine& machine) {
    if (sound_) sound_->SetPaused(true);
    ShowStatus(machine, "  (paused)");
    // No safe point is reached while paused, so a stop signal has to be looked for here; the next
    // safe point then ends the run.
    for (bool paused = true; paused && !StopSignal();) {
      for (const pc::Key& key : ReadKeys(kPausePollMs)) {
        if (key.ascii == ' ') {
          paused = false;
        } else if (key.ascii == 'q' || key.ascii == 'Q' || key.ascii == 0x1B) {
          machine.PressKey(key);
          paused = false;
        }
      }
    }
    if (sound_) sound_->SetPaused(false);
    // Restarts the pacing from the present, so that the paused time does not count as lag to catch
    // up.
    pacer_.Resume(machine.now_ns());
  }

  Session& session_;
  SoundOut* sound_;
  Pacer pacer_;
  std::string pending_;
  std::chrono::steady_clock::time_point last_status_{};
};

}  // namespace

int RunTerminalPlay(const Options& options, const SoundOpener& open_sound) {
  Session session(options);
  std::string error;
  std::unique_ptr<SoundOut> sound = open_sound ? open_sound(&error) : nullptr;
  if (!sound) std::cerr << "vurmat: no sound device (" << error << "); playing silent\n";
  int code = 0;
  {
    RawTerminal raw(RawTerminal::Screen::kInPlace);
    PlayTerminalLink link(session, sound.get());
    code = session.Run(link);
    link.Finish(session.machine());
  }
  if (sound && !StopSignal()) sound->Drain(kDrainTimeoutS);
  return code;
}

}  // namespace vurmat::host
