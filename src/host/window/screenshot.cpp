/*
 * Chooses the folder for screenshots and writes each one as two PNG files that share a number. The
 * pictures folder comes from the environment or else from user-dirs.dirs, and one that is not an
 * existing directory is passed over for ./capture. Saving scales the picture once, then looks for
 * a number with both names free. Neither write overwrites, so a file that appears between the
 * check and the write survives.
 */
#include "host/window/screenshot.h"

#include <cstdio>
#include <fstream>

#include "host/picture/frame_render.h"
#include "host/picture/png_file.h"

namespace vurmat::host::window {

namespace {

constexpr int kMaxNumber = 9999;

// The pictures folder named in user-dirs.dirs: XDG_PICTURES_DIR="$HOME/Pictures" (an
// absolute path or one under $HOME; "$HOME/" alone means the folder is switched off).
std::optional<std::filesystem::path> FromUserDirs(const std::filesystem::path& file,
                                                  const std::string& home) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_PICTURES_DIR=";
    // The first line that starts with the key decides, even when its value is unusable; comments
    // and indented lines do not match.
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    // A lone quote is both front and back, so the length is tested first; that also keeps size() -
    // 2 from wrapping round.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
    value = value.substr(1, value.size() - 2);
    // With HOME=/home/me, "$HOME/Pictures" leaves "/Pictures" and gives /home/me/Pictures.
    if (value.rfind("$HOME", 0) == 0) {
      const std::string rest = value.substr(5);
      if (rest.empty() || rest == "/" || home.empty()) return std::nullopt;
      return std::filesystem::path(home + rest);
    }
    if (!value.empty() && value.front() == '/') return std::filesystem::path(value);
    return std::nullopt;
  }
  return std::nullopt;
}

std::string Numbered(int n, const char* suffix) {
  char name[32];
  std::snprintf(name, sizeof name, "vurmat-%04d%s.png", n, suffix);
  return name;
}

}  // namespace

std::filesystem::path ScreenshotDirectory(const EnvLookup& env) {
  std::optional<std::filesystem::path> pictures;
  if (const auto value = env("XDG_PICTURES_DIR"); value && !value->empty()) pictures = *value;
  if (!pictures) {
    const std::string home = env("HOME").value_or("");
    std::filesystem::path config;
    if (const auto xdg = env("XDG_CONFIG_HOME"); xdg && !xdg->empty())
      config = *xdg;
    else if (!home.empty())
      config = std::filesystem::path(home) / ".config";
    if (!config.empty()) pictures = FromUserDirs(config / "user-dirs.dirs", home);
  }
  std::error_code error;
  // The error_code overload returns false instead of throwing, so a missing folder leads to
  // ./capture. The vurmat folder itself is not made until SaveScreenshot runs.
  if (pictures && std::filesystem::is_directory(*pictures, error)) return *pictures / "vurmat";
  return "capture";
}

std::optional<ScreenshotFiles> SaveScreenshot(const std::filesystem::path& dir,
                                              const pc::FrameSnapshot& frame,
                                              const picture::RgbImage& raw, picture::Size shown,
                                              std::string* error) {
  std::error_code made;
  std::filesystem::create_directories(dir, made);
  if (made) {
    if (error) *error = "cannot make " + dir.string() + ": " + made.message();
    return std::nullopt;
  }
  // Scaled before the loop because the picture is the same whichever number is found; a side of 0
  // is raised to 1.
  const picture::RgbImage scaled =
      picture::ScaleSharp(raw, std::max(shown.width, 1), std::max(shown.height, 1));
  for (int n = 1; n <= kMaxNumber; ++n) {
    ScreenshotFiles files{dir / Numbered(n, ""), dir / Numbered(n, "-4x3")};
    std::error_code e;
    if (std::filesystem::exists(files.raw, e) || std::filesystem::exists(files.shown, e)) continue;
    std::string why;
    // Graphics frames are taken from the snapshot to keep their palette indexes; other modes store
    // the drawn RGB picture.
    const bool raw_ok = frame.mode == pc::VideoMode::kGraphics320x200
                            ? picture::WriteIndexedPng(files.raw, picture::GraphicsIndexed(frame),
                                                       &why, picture::Overwrite::kNever)
                            : picture::WritePng(files.raw, raw, &why, picture::Overwrite::kNever);
    if (!raw_ok) {
      if (std::filesystem::exists(files.raw, e)) continue;  // taken meanwhile by another program
      if (error) *error = why;
      return std::nullopt;
    }
    if (!picture::WritePng(files.shown, scaled, &why, picture::Overwrite::kNever)) {
      if (error) *error = why;
      return std::nullopt;
    }
    return files;
  }
  if (error) *error = "no free screenshot number in " + dir.string();
  return std::nullopt;
}

}  // namespace vurmat::host::window
