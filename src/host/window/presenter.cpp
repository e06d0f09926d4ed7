#include "host/window/presenter.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "host/picture/frame_render.h"

namespace vurmat::host::window {

namespace {
constexpr picture::Size kBaseWindow{320, 240};
constexpr int kDefaultRefreshHz = 60;
constexpr Uint64 kFrameWaitMs = 100;      // for a window manager to say how large its frame is
constexpr unsigned kGlRenderer = 0x1F01;  // glGetString(GL_RENDERER)

// True when the renderer draws on the CPU: SDL's own, or OpenGL on a software rasterizer
// (as on a display without a GPU). Scaling is then cheaper done once by us.
bool DrawsOnCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE))
    return true;
  if (!SDL_GL_GetCurrentContext()) return false;
  using GetString = const unsigned char* (*)(unsigned);
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get_string ? get_string(kGlRenderer) : nullptr;
  if (!name) return false;
  const std::string renderer_name(reinterpret_cast<const char*>(name));
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (renderer_name.find(soft) != std::string::npos) return true;
  return false;
}
// True when the machine has a GPU that OpenGL or Vulkan could draw with.
bool HasRenderNode() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
}
}  // namespace

picture::Size WindowSize(int scale, picture::Size usable_display, picture::Size frame) {
  int n = scale;
  if (n <= 0) {
    n = std::min((usable_display.width - frame.width) / kBaseWindow.width,
                 (usable_display.height - frame.height) / kBaseWindow.height);
    n = std::max(n, 1);
  }
  return picture::Size{kBaseWindow.width * n, kBaseWindow.height * n};
}

std::unique_ptr<Presenter> Presenter::Create(const PresenterSettings& settings,
                                             picture::ConsoleFont font, std::string* error) {
  std::unique_ptr<Presenter> presenter(new Presenter(std::move(font)));
  if (!presenter->Open(settings, error)) return nullptr;
  return presenter;
}

bool Presenter::Open(const PresenterSettings& settings, std::string* error) {
  SDL_Rect usable{0, 0, 1280, 1024};
  SDL_GetDisplayUsableBounds(0, &usable);
  const picture::Size size = WindowSize(settings.scale, picture::Size{usable.w, usable.h});
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             size.width, size.height, flags);
  if (!window_) {
    if (error) *error = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kBaseWindow.width, kBaseWindow.height);
  x11_ = std::make_unique<X11Window>(window_);
  if (settings.scale <= 0) FitToDisplay(picture::Size{usable.w, usable.h});
  // No vsync: presenting never blocks the machine; presents are spaced by the refresh rate.
  // Without a GPU render node any OpenGL would be a software rasterizer: go to SDL's own
  // renderer straight away instead of loading one only to put it away again.
  if (HasRenderNode())
    renderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (renderer_ && DrawsOnCpu(renderer_)) {
    SDL_DestroyRenderer(renderer_);  // a software rasterizer gains nothing over SDL's own copies
    renderer_ = nullptr;
  }
  if (!renderer_) {
    // SDL's own renderer, its window surface going straight to the display where the video
    // driver has such a surface (X11), else through whatever SDL finds.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  }
  if (!renderer_) {
    if (error) *error = SDL_GetError();
    return false;
  }
  scale_on_cpu_ = DrawsOnCpu(renderer_);
  SDL_DisplayMode mode{};
  const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
  const int hz = SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0
                     ? mode.refresh_rate
                     : kDefaultRefreshHz;
  refresh_interval_s_ = 1.0 / hz;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
  if (!settings.present_log_path.empty())
    present_log_ = std::fopen(settings.present_log_path.c_str(), "w");
  if (settings.fullscreen) SetFullscreen(true);
  return true;
}

void Presenter::FitToDisplay(picture::Size usable) {
  // A window manager puts its frame around the window as it maps it, and says how large it is
  // in an event that may come a moment later; without one there is no frame.
  const bool managed = !x11_ || x11_->ManagerDoesFullscreen();
  int top = 0, left = 0, bottom = 0, right = 0;
  const auto until = SDL_GetTicks64() + kFrameWaitMs;
  while (managed) {
    SDL_PumpEvents();
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
        top + left + bottom + right > 0)
      break;
    if (SDL_GetTicks64() >= until) break;
    SDL_Delay(1);
  }
  const picture::Size size = WindowSize(0, usable, picture::Size{left + right, top + bottom});
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (size == picture::Size{w, h}) return;
  SDL_SetWindowSize(window_, size.width, size.height);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

Presenter::~Presenter() {
  if (scaled_) SDL_DestroyTexture(scaled_);
  if (prescaled_) SDL_DestroyTexture(prescaled_);
  if (source_) SDL_DestroyTexture(source_);
  if (present_log_) std::fclose(present_log_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_ && x11_)
    x11_->Destroy(window_);
  else if (window_)
    SDL_DestroyWindow(window_);
}

picture::Rect Presenter::picture_rect() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return picture::Fit43(picture::Size{std::max(w, 1), std::max(h, 1)});
}

bool Presenter::Show(const pc::FrameSnapshot& frame, bool force) {
  const bool fresh = !shown_ || !picture::SamePicture(*shown_, frame);
  if (!force && !fresh) return false;
  if (!shown_) shown_ = std::make_unique<pc::FrameSnapshot>();
  *shown_ = frame;
  picture::RenderFrameInto(frame, font_, image_);
  Upload();
  Draw();
  LogPresent(fresh);
  return true;
}

void Presenter::Redraw() {
  if (!shown_) return;
  Draw();
  LogPresent(false);
}

void Presenter::LogPresent(bool fresh) {
  if (!present_log_) return;
  const double host_s =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  const int64_t ns = shown_->at_ns;
  std::fprintf(present_log_, "%lld.%09lld %.6f %s\n", static_cast<long long>(ns / 1'000'000'000),
               static_cast<long long>(ns % 1'000'000'000), host_s, fresh ? "new" : "again");
}

void Presenter::Upload() {
  const picture::Size size{image_.width, image_.height};
  if (!source_ || !(size == source_size_)) {
    if (source_) SDL_DestroyTexture(source_);
    source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                size.width, size.height);
    source_size_ = size;
    if (source_) SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
  }
  if (source_) SDL_UpdateTexture(source_, nullptr, image_.rgb.data(), image_.width * 3);
  prescaled_stale_ = true;
}

void Presenter::Draw() {
  if (!source_) return;
  const picture::Rect r = picture_rect();
  const SDL_Rect dest{r.x, r.y, r.width, r.height};
  if (scale_on_cpu_) {
    DrawScaledOnCpu(dest);
    return;
  }
  const picture::Size factor = picture::PreScale(source_size_, picture::Size{r.width, r.height});
  const picture::Size wanted{source_size_.width * factor.width,
                             source_size_.height * factor.height};
  // Whole multiples need no smoothing: nearest pixels straight to the window.
  const bool smooth = !(wanted.width == r.width && wanted.height == r.height) &&
                      SDL_RenderTargetSupported(renderer_);
  if (smooth && (!prescaled_ || !(wanted == prescaled_size_))) {
    if (prescaled_) SDL_DestroyTexture(prescaled_);
    prescaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                   wanted.width, wanted.height);
    prescaled_size_ = wanted;
    prescaled_stale_ = true;
    if (prescaled_) SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
  }
  const bool use_prescaled = smooth && prescaled_;
  if (use_prescaled && prescaled_stale_ && SDL_SetRenderTarget(renderer_, prescaled_) == 0) {
    SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
    prescaled_stale_ = false;
  }
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, use_prescaled ? prescaled_ : source_, nullptr, &dest);
  SDL_RenderPresent(renderer_);
}

void Presenter::DrawScaledOnCpu(const SDL_Rect& dest) {
  const picture::Size size{dest.w, dest.h};
  if (!scaled_ || !(size == scaled_size_)) {
    if (scaled_) SDL_DestroyTexture(scaled_);
    // In the window surface's own 32-bit layout the copy to it is a plain copy; SDL's general
    // conversion from 24 bits costs more than the scaling.
    scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                size.width, size.height);
    scaled_size_ = size;
    prescaled_stale_ = true;
    upload_all_ = true;
  }
  if (!scaled_) return;
  if (prescaled_stale_) {
    // Only the rows that changed are scaled and copied again (a fade changes a few colours,
    // the text screen a few cells).
    auto [first, end] = scaler_.Update(image_, size.width, size.height, scaled_image_);
    if (upload_all_) first = 0, end = size.height;
    upload_all_ = false;
    void* pixels = nullptr;
    int pitch = 0;
    const SDL_Rect rows{0, first, size.width, end - first};
    if (end > first && SDL_LockTexture(scaled_, &rows, &pixels, &pitch) == 0) {
      for (int y = first; y < end; ++y) {
        const uint8_t* in = scaled_image_.rgb.data() + static_cast<size_t>(y) * size.width * 3;
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) +
                                                static_cast<ptrdiff_t>(y - first) * pitch);
        for (int x = 0; x < size.width; ++x, in += 3)
          out[x] = (uint32_t{in[0]} << 16) | (uint32_t{in[1]} << 8) | in[2];
      }
      SDL_UnlockTexture(scaled_);
    }
    prescaled_stale_ = false;
  }
  FillBars(dest);
  SDL_RenderCopy(renderer_, scaled_, nullptr, &dest);
  SDL_RenderPresent(renderer_);
}

void Presenter::FillBars(const SDL_Rect& picture) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  // Around the picture, which covers the rest: the bars left, right, above and below.
  const SDL_Rect bars[] = {
      {0, 0, picture.x, h},
      {picture.x + picture.w, 0, w - picture.x - picture.w, h},
      {picture.x, 0, picture.w, picture.y},
      {picture.x, picture.y + picture.h, picture.w, h - picture.y - picture.h}};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  for (const SDL_Rect& bar : bars)
    if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer_, &bar);
}

void Presenter::TargetsLost() {
  prescaled_stale_ = true;
  upload_all_ = true;
}

void Presenter::ToggleFullscreen() {
  SetFullscreen(!fullscreen());
}

bool Presenter::fullscreen() const {
  return covering_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Presenter::SetFullscreen(bool on) {
  if (on == fullscreen()) return;
  // Without a window manager SDL's fullscreen only tells SDL: the window would keep its size
  // while SDL draws for the display's.
  if (covering_ || (on && x11_ && !x11_->ManagerDoesFullscreen()))
    CoverDisplay(on);
  else
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  Redraw();
}

void Presenter::CoverDisplay(bool on) {
  if (on) {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &bounds) != 0) return;
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
    SDL_RaiseWindow(window_);
  } else {
    SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  }
  covering_ = on;
}

bool Presenter::WaitForEvents(int64_t timeout_ns) const {
  if (x11_) return x11_->WaitForEvents(timeout_ns);
  if (timeout_ns > 0) SDL_Delay(static_cast<Uint32>((timeout_ns + 999'999) / 1'000'000));
  return true;
}

void Presenter::Observe(const SDL_Event& event) {
  if (x11_) x11_->Observe(event);
}

void Presenter::SetTitle(const std::string& title) {
  SDL_SetWindowTitle(window_, title.c_str());
}

}  // namespace vurmat::host::window
