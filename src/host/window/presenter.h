// The window that shows the latest frame snapshot: 4:3 with black bars, sharp (whole-number
// pre-scale with nearest pixels, then a smooth resample of only the remainder).
#pragma once

#include <SDL.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "host/picture/console_font.h"
#include "host/picture/rgb_image.h"
#include "host/picture/sharp_scale.h"
#include "host/window/x11_window.h"
#include "pc/vga/frame_snapshot.h"

namespace vurmat::host::window {

struct PresenterSettings {
  int scale = 0;  // window of scale x (320x240); 0 fits the display
  bool fullscreen = false;
  std::string title = "vurmat";
  // When not empty, a line for every present: the virtual time of the frame shown (seconds),
  // the host's time (seconds since the epoch), and "new" for a new picture or "again".
  std::string present_log_path;
};

// Returns the default window size: the largest whole multiple of 320x240 whose window, with
// the frame a window manager puts around it (its borders' total width and height), fits in the
// usable display area (at least 320x240); or scale times 320x240.
picture::Size WindowSize(int scale, picture::Size usable_display, picture::Size frame = {});

class Presenter {
 public:
  // Opens the window; nullptr with SDL's reason in *error.
  static std::unique_ptr<Presenter> Create(const PresenterSettings& settings,
                                           picture::ConsoleFont font, std::string* error);
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Draws frame if it shows something other than what is on screen (or force), and presents;
  // returns whether it did.
  bool Show(const pc::FrameSnapshot& frame, bool force = false);
  // Presents the last frame again (after an expose or a resize).
  void Redraw();
  // The renderer lost its target textures (SDL_RENDER_TARGETS_RESET): draw them again.
  void TargetsLost();
  void ToggleFullscreen();
  // True while the window is fullscreen (the window manager's, or covering the display).
  bool fullscreen() const;
  // Takes each of SDL's events (the window's destruction is seen among them).
  void Observe(const SDL_Event& event);
  // Sleeps for timeout_ns or until an event for SDL_PollEvent may have come; returns whether
  // one may have.
  bool WaitForEvents(int64_t timeout_ns) const;
  // True once the window was destroyed from outside (nothing can be shown any more).
  bool destroyed() const { return x11_ && x11_->destroyed(); }
  void SetTitle(const std::string& title);

  // What is on screen: the frame's raw picture and where the 4:3 picture lies in the window.
  const pc::FrameSnapshot* shown() const { return shown_.get(); }
  const picture::RgbImage& shown_image() const { return image_; }
  picture::Rect picture_rect() const;
  // The display's refresh interval (1/60 s when the display does not say).
  double refresh_interval_s() const { return refresh_interval_s_; }

 private:
  Presenter(picture::ConsoleFont font) : font_(std::move(font)) {}
  bool Open(const PresenterSettings& settings, std::string* error);
  void FitToDisplay(picture::Size usable);
  void SetFullscreen(bool on);
  void CoverDisplay(bool on);
  void Upload();
  void Draw();
  void LogPresent(bool fresh);
  void DrawScaledOnCpu(const SDL_Rect& dest);
  void FillBars(const SDL_Rect& picture);

  picture::ConsoleFont font_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* source_ = nullptr;     // the raw picture, nearest
  SDL_Texture* prescaled_ = nullptr;  // whole-number multiple, smoothed when drawn
  picture::Size source_size_{};
  picture::Size prescaled_size_{};
  SDL_Texture* scaled_ = nullptr;  // when the renderer draws on the CPU: scaled by us, copied 1:1
  picture::Size scaled_size_{};
  picture::SharpScaler scaler_;
  picture::RgbImage scaled_image_;
  bool scale_on_cpu_ = false;
  bool prescaled_stale_ = true;
  bool upload_all_ = true;  // the scaled texture holds nothing of the picture yet
  std::unique_ptr<pc::FrameSnapshot> shown_;
  picture::RgbImage image_;
  double refresh_interval_s_ = 1.0 / 60;
  std::unique_ptr<X11Window> x11_;
  std::FILE* present_log_ = nullptr;
  // Fullscreen without a window manager that keeps it: the window moved and sized over the
  // display, and where it was before.
  bool covering_ = false;
  picture::Rect windowed_{};
};

}  // namespace vurmat::host::window
