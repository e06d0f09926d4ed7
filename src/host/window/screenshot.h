// Screenshots of what the window shows: the raw frame (320x200 indexed with its palette, or
// the 720x400 text screen) and the 4:3 picture at the size shown, numbered, never overwriting.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "host/picture/rgb_image.h"
#include "host/picture/sharp_scale.h"
#include "pc/vga/frame_snapshot.h"

namespace vurmat::host::window {

using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// Returns the folder for screenshots: $XDG_PICTURES_DIR/vurmat, the pictures folder taken
// from the environment or from the user's user-dirs.dirs; ./capture when there is none.
std::filesystem::path ScreenshotDirectory(const EnvLookup& env);

struct ScreenshotFiles {
  std::filesystem::path raw;
  std::filesystem::path shown;
};

// Writes vurmat-NNNN.png (raw) and vurmat-NNNN-4x3.png (as shown) into dir with the first
// number that neither file has; creates dir. Fails with a line in *error.
std::optional<ScreenshotFiles> SaveScreenshot(const std::filesystem::path& dir,
                                              const pc::FrameSnapshot& frame,
                                              const picture::RgbImage& raw, picture::Size shown,
                                              std::string* error);

}  // namespace vurmat::host::window
