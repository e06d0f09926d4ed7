/*
 * Writes PNG files for chosen virtual times while frames stream past. A frame counts as shown
 * until the next one arrives, so OnFrame holds one back and writes it for the times the new frame
 * has passed. Finish, called after the run, settles the times left over. One failure turns ok_
 * false for good, but the remaining pictures are still tried.
 */
#include "host/headless/frame_snapshots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "host/picture/frame_render.h"
#include "host/picture/png_file.h"

namespace vurmat::host {

FrameSnapshots::FrameSnapshots(std::filesystem::path dir, const std::vector<double>& times_s,
                               bool at_end)
    : dir_(std::move(dir)), at_end_(at_end) {
  // Negative times count as 0; 12.5 becomes 12500000000 ns.
  for (double t : times_s) pending_ns_.push_back(std::llround(std::max(t, 0.0) * 1e9));
  std::sort(pending_ns_.begin(), pending_ns_.end());
}

namespace {
std::string Seconds(int64_t at_ns) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%03lld s", static_cast<long long>(at_ns / 1'000'000'000),
                static_cast<long long>(at_ns % 1'000'000'000 / 1'000'000));
  return text;
}
}  // namespace

std::string FrameSnapshots::FileName(int64_t at_ns) {
  char name[64];
  // Cuts to the millisecond without rounding: 1234567890 ns gives frame-0001.234s.png, and times
  // within one millisecond share a name.
  std::snprintf(name, sizeof name, "frame-%04lld.%03llds.png",
                static_cast<long long>(at_ns / 1'000'000'000),
                static_cast<long long>(at_ns % 1'000'000'000 / 1'000'000));
  return name;
}

void FrameSnapshots::OnFrame(const pc::FrameSnapshot& frame) {
  if (next_ == pending_ns_.size()) return;
  // Strictly less: with frames at 10 and 24 ms, a time of 20 takes the first once the second
  // arrives, while a time of 24 waits, the new frame being its own picture.
  while (next_ < pending_ns_.size() && pending_ns_[next_] < frame.at_ns) {
    if (last_) {
      Write(FileName(pending_ns_[next_]), *last_);
    } else {
      std::cerr << "vurmat: no frame was shown yet at " << Seconds(pending_ns_[next_]) << '\n';
      ok_ = false;
    }
    ++next_;
  }
  if (!last_) last_ = std::make_unique<pc::FrameSnapshot>();
  *last_ = frame;
}

bool FrameSnapshots::Finish(int64_t end_ns, const pc::FrameSnapshot* final_frame) {
  for (; next_ < pending_ns_.size(); ++next_) {
    if (last_ && pending_ns_[next_] <= end_ns) {
      Write(FileName(pending_ns_[next_]), *last_);
    } else {
      std::cerr << "vurmat: the run ended before " << Seconds(pending_ns_[next_]) << '\n';
      ok_ = false;
    }
  }
  if (at_end_ && final_frame) Write(kEndFileName, *final_frame);
  return ok_;
}

void FrameSnapshots::Write(const std::string& name, const pc::FrameSnapshot& frame) {
  // Loaded at the first text frame, so graphics pictures need no font; after a failure the next
  // text frame tries again.
  if (frame.mode == pc::VideoMode::kText80x25 && !font_) {
    picture::ConsoleFontResult loaded = picture::LoadConsoleFont(picture::DefaultConsoleFontPath());
    if (!loaded.font) {
      std::cerr << "vurmat: " << loaded.error << '\n';
      ok_ = false;
      return;
    }
    font_ = *loaded.font;
  }
  const picture::RgbImage image = frame.mode == pc::VideoMode::kText80x25
                                      ? picture::RenderText(frame, *font_)
                                      : picture::RenderGraphics(frame);
  std::string error;
  if (!picture::WritePng(dir_ / name, image, &error)) {
    std::cerr << "vurmat: " << error << '\n';
    ok_ = false;
  }
}

}  // namespace vurmat::host
