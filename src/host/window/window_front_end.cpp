#include "host/window/window_front_end.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string_view>

#include "host/picture/console_font.h"
#include "host/session.h"
#include "host/stop_signals.h"
#include "host/window/audio_out.h"
#include "host/window/presenter.h"
#include "host/window/screenshot.h"
#include "host/window/window_link.h"

namespace vurmat::host {

namespace {

constexpr int kNoWindowExitCode = 2;
constexpr double kDrainTimeoutS = 0.25;

std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

// The libraries that SDL tries in turn (ALSA for sound, Wayland for video) print their own
// complaints when there is no device; the one line that matters is ours.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }

 private:
  int saved_ = -1;
};

// SDL's video drivers that show nothing: SDL falls back to them when no display answers.
constexpr std::array<std::string_view, 3> kUnseenDrivers = {"offscreen", "dummy", "evdev"};

// True when SDL_VIDEODRIVER (a comma-separated list) names driver.
bool DriverAskedFor(std::string_view driver) {
  const auto asked = Environment("SDL_VIDEODRIVER");
  if (!asked) return false;
  std::string_view list = *asked;
  while (!list.empty()) {
    const size_t comma = list.find(',');
    const std::string_view name = list.substr(0, comma);
    if (name.size() == driver.size() &&
        SDL_strncasecmp(name.data(), driver.data(), name.size()) == 0)
      return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

// Starts SDL's video and events on a driver that shows a picture, or on one that
// SDL_VIDEODRIVER asks for; false with the reason (SDL shut down again) otherwise.
bool StartVideo(std::string* error) {
  // Leave compositing on: the window presents without vsync and must not tear.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_APP_NAME, "vurmat");
  // SIGINT and SIGTERM are the host's (stop_signals.h), not a close of the window.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  bool started = false;
  {
    QuietStandardError quiet;
    started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  }
  if (!started) {
    *error = SDL_GetError();
    SDL_Quit();
    return false;
  }
  const char* current = SDL_GetCurrentVideoDriver();
  const std::string_view driver = current ? current : "";
  for (std::string_view unseen : kUnseenDrivers) {
    if (driver != unseen || DriverAskedFor(driver)) continue;
    const auto x11 = Environment("DISPLAY");
    const auto wayland = Environment("WAYLAND_DISPLAY");
    if ((!x11 || x11->empty()) && (!wayland || wayland->empty()))
      *error = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
    else
      *error = "the display (DISPLAY '" + x11.value_or("") + "', WAYLAND_DISPLAY '" +
               wayland.value_or("") + "') does not answer";
    SDL_Quit();
    return false;
  }
  return true;
}

// SDL for the lifetime of the run; devices are closed before it goes.
struct SdlVideo {
  bool ok = false;
  std::string error;
  SdlVideo() { ok = StartVideo(&error); }
  ~SdlVideo() {
    if (ok) SDL_Quit();
  }
};

void ReportSound(const window::SoundStats& s) {
  if (s.underruns > 0)
    std::fprintf(stderr, "vurmat: the sound device ran dry %lld times\n",
                 static_cast<long long>(s.underruns));
  if (Environment("VURMAT_AUDIO_STATS"))
    std::fprintf(stderr,
                 "vurmat: sound %d Hz (taken at %.1f Hz), period %d frames, latency mean %.1f ms "
                 "max %.1f ms, %lld underruns, %lld frames dropped, ratio trim %.4f..%.4f, "
                 "machine held %.1f ms\n",
                 s.rate_hz, s.device_rate_hz, s.buffer_frames, s.latency_mean_s * 1e3,
                 s.latency_max_s * 1e3, static_cast<long long>(s.underruns),
                 static_cast<long long>(s.frames_dropped), s.ratio_trim_min, s.ratio_trim_max,
                 s.held_s * 1e3);
}

// The sound device for a front-end without a window; reports how it went when closed.
class DeviceSound final : public SoundOut {
 public:
  explicit DeviceSound(std::unique_ptr<window::AudioOut> audio) : audio_(std::move(audio)) {}
  ~DeviceSound() override {
    const window::SoundStats stats = audio_->stats();
    audio_.reset();
    ReportSound(stats);
  }
  void Push(std::span<const int16_t> stereo) override { audio_->Push(stereo); }
  void SetPaused(bool paused) override { audio_->SetPaused(paused); }
  bool Drain(double timeout_s) override { return audio_->Drain(timeout_s); }

 private:
  std::unique_ptr<window::AudioOut> audio_;
};

}  // namespace

std::unique_ptr<SoundOut> OpenSoundDevice(std::string* error) {
  std::unique_ptr<window::AudioOut> audio;
  {
    QuietStandardError quiet;
    audio = window::AudioOut::Open(window::AudioOutSettings{}, error);
  }
  if (!audio) return nullptr;
  return std::make_unique<DeviceSound>(std::move(audio));
}

bool DisplayAvailable() {
  const auto x11 = Environment("DISPLAY");
  const auto wayland = Environment("WAYLAND_DISPLAY");
  if ((!x11 || x11->empty()) && (!wayland || wayland->empty())) return false;
  std::string error;
  if (!StartVideo(&error)) return false;
  const bool has_display = SDL_GetNumVideoDisplays() > 0;
  SDL_Quit();
  return has_display;
}

int RunWindow(const Options& options) {
  const picture::ConsoleFontResult font =
      picture::LoadConsoleFont(picture::DefaultConsoleFontPath());
  if (!font.font) {
    std::cerr << "vurmat: " << font.error << '\n';
    return kNoWindowExitCode;
  }
  SdlVideo sdl;
  if (!sdl.ok) {
    std::cerr << "vurmat: cannot open a window: " << sdl.error
              << "; --terminal or --headless run without one\n";
    return kNoWindowExitCode;
  }
  Session session(options);
  std::string error;
  window::PresenterSettings settings;
  settings.scale = options.scale;
  settings.fullscreen = options.fullscreen;
  std::unique_ptr<window::Presenter> presenter =
      window::Presenter::Create(settings, *font.font, &error);
  if (!presenter) {
    std::cerr << "vurmat: cannot open a window: " << error << '\n';
    return kNoWindowExitCode;
  }
  std::unique_ptr<window::AudioOut> audio;
  {
    QuietStandardError quiet;
    audio = window::AudioOut::Open(window::AudioOutSettings{}, &error);
  }
  if (!audio) std::cerr << "vurmat: no sound device (" << error << "); the show goes on silent\n";
  SDL_StartTextInput();

  window::WindowLink link(session.machine(), *presenter, audio.get(),
                          window::ScreenshotDirectory(Environment), session.typed_keys(),
                          session.play_mode() ? &session.play_status() : nullptr, options.record);
  int code = session.Run(link);
  if (!link.FinishRecording(session.machine())) code = 1;
  // A closed window or a stop signal ends the run where it stood: nothing is printed then.
  const bool cut_off = link.closed() || StopSignal() != 0;
  if (audio) {
    if (!cut_off) audio->Drain(kDrainTimeoutS);
    const window::SoundStats stats = audio->stats();
    audio.reset();
    if (!cut_off) ReportSound(stats);
  }
  presenter.reset();
  // Like DOS, leave on the terminal what the program left on its screen.
  if (!cut_off && !session.play_mode())
    std::cout << FinalTextScreen(session.machine()) << std::flush;
  return code;
}

}  // namespace vurmat::host
