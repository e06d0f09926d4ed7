/*
 * Connects the machine to the window, keyboard, sound device and recorder. Sinks on the machine's
 * taps keep the newest frame and pass the sound on; AtSafePoint then takes events, pauses if
 * asked, presents, flushes the sound and finally lets the pacer hold the machine. Keys meant for
 * the host are taken out first, and the others go through the translator before they are pressed.
 * The recorder may come and go during a run, so each use tests for it. Closing the window leaves
 * by an exception, which skips the rest of the safe point.
 */
#include "host/window/window_link.h"

#include <cstdio>
#include <iostream>

#include "host/session.h"
#include "host/stop_signals.h"
#include "host/window/screenshot.h"

namespace vurmat::host::window {

// audio is null without a sound device and play is null outside play mode; both are tested before
// use.
WindowLink::WindowLink(pc::Machine& machine, Presenter& presenter, AudioOut* audio,
                       std::filesystem::path screenshots, TypedKeys& typed, const PlayStatus* play,
                       record::RecordSettings recording)
    : presenter_(presenter),
      audio_(audio),
      screenshots_(std::move(screenshots)),
      typed_(typed),
      play_(play),
      latest_(std::make_unique<pc::FrameSnapshot>()),
      recording_(std::move(recording)) {
  // The sinks hold this, so the link must not move, and must live as long as the taps can call
  // them.
  machine.frame_tap().AddSink([this](const pc::FrameSnapshot& frame) {
    *latest_ = frame;
    // Frames that arrive between two presents replace each other on screen, but the recorder gets
    // each one.
    fresh_ = true;
    if (recorder_) recorder_->OnFrame(frame);
  });
  machine.audio_tap().AddSink([this](int64_t first, std::span<const int16_t> stereo) {
    if (audio_) audio_->Push(stereo);
    if (recorder_) recorder_->OnAudio(first, stereo);
  });
  if (!recording_.path.empty()) StartRecording(machine, recording_.path);
}

void WindowLink::AtSafePoint(pc::Machine& machine) {
  PumpEvents(machine);
  // Pause runs an event loop of its own, so HostKey only sets the flag; the wait starts here,
  // after the queue is empty and its keys are pressed.
  if (pause_requested_) Pause(machine);
  PresentIfDue(false);
  if (play_) ShowPlayStatus(machine);
  if (recorder_ && recorder_->failed()) StopRecording(machine);
  // The sound device takes a period every few milliseconds: hand it the sound as it is made,
  // not in the tap's 10 ms pieces, so that the ring needs no room for a whole piece.
  if (audio_) machine.FlushAudio();
  pacer_.Hold(machine.now_ns());
}

void WindowLink::ShowPlayStatus(pc::Machine& machine) {
  const auto now = std::chrono::steady_clock::now();
  // Called only with play_ set. The title changes at most four times a second.
  if (!play_->playing || now < next_title_) return;
  next_title_ = now + std::chrono::milliseconds(250);
  presenter_.SetTitle("vurmat: " + FormatPlayStatus(*play_, machine.now_ns()));
}

void WindowLink::WaitingForKey(pc::Machine& machine) {
  if (typed_.PressNext(machine)) return;
  machine.Delay(pc::Machine::kPacingQuantumNs);
}

void WindowLink::PumpEvents(pc::Machine& machine) {
  std::vector<pc::Key> keys;
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event, machine, keys);
  // Key-downs and text arrive as separate events, so the translator is told that the queue is
  // empty before its keys are pressed, in the order it listed them.
  translator_.EndOfEvents(keys);
  for (const pc::Key& key : keys) machine.PressKey(key);
}

void WindowLink::HandleEvent(const SDL_Event& event, pc::Machine& machine,
                             std::vector<pc::Key>& keys) {
  switch (event.type) {
    case SDL_QUIT:
      // Close throws, so control does not run on into the next case.
      Close();
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) Close();
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        presenter_.Redraw();
      return;
    // What was drawn into textures is gone after a reset, so the presenter is told before it is
    // asked to redraw.
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      presenter_.TargetsLost();
      presenter_.Redraw();
      return;
    case SDL_KEYDOWN:
      if (HostKey(event.key, machine)) return;
      translator_.Feed(event, keys);
      return;
    case SDL_TEXTINPUT:
      translator_.Feed(event, keys);
      return;
    default:
      return;
  }
}

bool WindowLink::HostKey(const SDL_KeyboardEvent& key, pc::Machine& machine) {
  const SDL_Scancode s = key.keysym.scancode;
  const Uint16 mod = key.keysym.mod;
  const bool enter = s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER;
  const bool fullscreen = s == SDL_SCANCODE_F11 || (enter && (mod & KMOD_ALT));
  const bool record = s == SDL_SCANCODE_F12 && (mod & KMOD_SHIFT);
  const bool screenshot =
      (s == SDL_SCANCODE_F12 && !record) || (s == SDL_SCANCODE_F5 && (mod & KMOD_CTRL));
  // Space pauses only in play mode; otherwise it belongs to the machine.
  const bool pause = s == SDL_SCANCODE_PAUSE || (play_ && s == SDL_SCANCODE_SPACE);
  if (!fullscreen && !screenshot && !record && !pause) return false;
  // A held key acts once, but its repeats are still kept from the machine.
  if (key.repeat) return true;
  if (fullscreen) presenter_.ToggleFullscreen();
  if (screenshot) Screenshot();
  if (record) ToggleRecording(machine);
  if (pause) {
    // paused_ is true only inside the loop in Pause, which is how this event got here.
    if (paused_)
      paused_ = false;  // ends the wait in Pause
    else
      pause_requested_ = true;
  }
  return true;
}

void WindowLink::PresentIfDue(bool force) {
  const auto now = std::chrono::steady_clock::now();
  // A frame that is not yet due leaves fresh_ set, so a later safe point shows it or a newer one.
  if (!force && (!fresh_ || now < next_present_)) return;
  presenter_.Show(*latest_, force);
  fresh_ = false;
  // A little under the refresh interval, so that presents keep up with the display; but
  // where drawing is slow (no GPU, a large window) at least twice its time, so that the
  // machine and its sound keep their share of the thread.
  const auto drawn = std::chrono::steady_clock::now();
  const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(presenter_.refresh_interval_s() * 0.9));
  // At 60 Hz the interval is 15 ms. A 2 ms draw waits max(13, 4) = 13 ms more; a 10 ms draw waits
  // max(5, 20) = 20 ms, leaving two thirds of the time to the machine.
  next_present_ = drawn + std::max(interval - (drawn - now), 2 * (drawn - now));
}

void WindowLink::Pause(pc::Machine& machine) {
  pause_requested_ = false;
  paused_ = true;
  // Forced, so that the screen shows the newest frame while the machine stands still, even if it
  // was not due.
  PresentIfDue(true);
  if (audio_) audio_->SetPaused(true);
  presenter_.SetTitle("vurmat (paused)");
  // The time of the frame on screen, rounded up to the millisecond: a --snapshot-at of it
  // shows the same frame.
  const int64_t shown_ns = presenter_.shown() ? presenter_.shown()->at_ns : machine.now_ns();
  // 1,234,567,890 ns gives 1234 + 1 = 1235 ms, printed as 1.235 s.
  const int64_t ms = shown_ns / 1'000'000 + 1;
  std::fprintf(stderr, "vurmat: paused at %lld.%03lld s; Pause goes on\n",
               static_cast<long long>(ms / 1000), static_cast<long long>(ms % 1000));
  std::vector<pc::Key> dropped;  // keys typed while paused do not reach the machine
  while (paused_ && !StopSignal()) {
    SDL_Event event;
    // The timeout lets the loop notice a stop signal within about 100 ms when no event comes.
    if (SDL_WaitEventTimeout(&event, 100)) HandleEvent(event, machine, dropped);
    dropped.clear();
  }
  // Ends the translator's batch into the discarded list, so that a key it still gives out is not
  // pressed after the pause.
  translator_.EndOfEvents(dropped);
  presenter_.SetTitle("vurmat");
  if (audio_) audio_->SetPaused(false);
  // The host's clock ran on while the machine's time stood still, so pacing starts afresh from
  // here.
  pacer_.Resume(machine.now_ns());
}

void WindowLink::Screenshot() {
  // Takes the frame on screen, not latest_, which may be newer; before the first present there is
  // nothing to save.
  const pc::FrameSnapshot* shown = presenter_.shown();
  if (!shown) return;
  const picture::Rect r = presenter_.picture_rect();
  std::string error;
  const auto files = SaveScreenshot(screenshots_, *shown, presenter_.shown_image(),
                                    picture::Size{r.width, r.height}, &error);
  if (files)
    std::cerr << "vurmat: screenshot " << files->raw.string() << " and " << files->shown.string()
              << '\n';
  else
    std::cerr << "vurmat: no screenshot: " << error << '\n';
}

void WindowLink::ToggleRecording(pc::Machine& machine) {
  if (recorder_) {
    StopRecording(machine);
    return;
  }
  std::error_code made;
  std::filesystem::create_directories(screenshots_, made);
  for (int n = 1; n <= 9999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "vurmat-%04d.mkv", n);
    const std::filesystem::path path = screenshots_ / name;
    std::error_code e;
    if (std::filesystem::exists(path, e)) continue;
    StartRecording(machine, path.string());
    return;
  }
  std::cerr << "vurmat: no free recording number in " << screenshots_.string() << '\n';
}

void WindowLink::StartRecording(pc::Machine& machine, const std::string& path) {
  record::RecordSettings settings = recording_;
  settings.path = path;
  // Permission to overwrite holds only for the path given in the settings, not for numbered
  // recordings.
  settings.overwrite = path == recording_.path && recording_.overwrite;
  std::string error;
  // A recording can start in mid-run, so the recorder is given the count of sound frames delivered
  // before it.
  recorder_ = record::Recorder::Start(settings, machine.audio_tap().frames_delivered(), &error);
  if (!recorder_) {
    std::cerr << "vurmat: " << error << '\n';
    if (path == recording_.path) record_failed_ = true;
    return;
  }
  std::cerr << "vurmat: recording " << path << "; Shift+F12 stops\n";
}

void WindowLink::StopRecording(pc::Machine& machine) {
  // Flushed while recorder_ is still set, because the audio sink passes the sound on only then.
  machine.FlushAudio();  // the sound of the last frame
  EndRecording(nullptr);
}

bool WindowLink::FinishRecording(const pc::Machine& machine) {
  if (recorder_) {
    auto final_frame = std::make_unique<pc::FrameSnapshot>();
    TakeNextFrame(machine, *final_frame);
    EndRecording(final_frame.get());
  }
  // Only the recording asked for in the settings can make this false; RunWindow then returns exit
  // code 1. A failed Shift+F12 recording is just reported.
  return !record_failed_;
}

void WindowLink::EndRecording(const pc::FrameSnapshot* final_frame) {
  if (!recorder_) return;
  const bool ok = recorder_->Finish(final_frame);
  if (ok)
    std::cerr << "vurmat: recorded " << recorder_->path() << '\n';
  else
    std::cerr << "vurmat: " << recorder_->error() << '\n';
  if (!ok && recorder_->path() == recording_.path) record_failed_ = true;
  recorder_.reset();
}

void WindowLink::Close() {
  // Set before the throw, because RunWindow asks closed() once the run is over.
  closed_ = true;
  throw HostStop{0, ""};
}

}  // namespace vurmat::host::window
