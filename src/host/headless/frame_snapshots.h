// PNG pictures of the frames shown at chosen virtual times (--frames DIR --snapshot-at T,...).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/picture/console_font.h"
#include "pc/vga/frame_snapshot.h"

namespace vurmat::host {

class FrameSnapshots {
 public:
  // Times in seconds of virtual time since power-on, in any order; at_end adds the screen
  // the run ends with.
  FrameSnapshots(std::filesystem::path dir, const std::vector<double>& times_s,
                 bool at_end = false);

  // Takes the snapshots in their order of time; writes the one shown at each chosen time
  // (the latest whose retrace began at or before it) once a later one shows it is over.
  void OnFrame(const pc::FrameSnapshot& frame);
  // Writes the chosen times up to end_ns with the last snapshot; a time after end_ns is
  // reported as never reached. final_frame is the screen the run ended with (written as
  // DIR/frame-end.png when asked for). Returns false if any time had no picture or a file
  // failed.
  bool Finish(int64_t end_ns, const pc::FrameSnapshot* final_frame = nullptr);

  // The file a time is written to: DIR/frame-0012.500s.png.
  static std::string FileName(int64_t at_ns);
  static constexpr const char* kEndFileName = "frame-end.png";

 private:
  void Write(const std::string& name, const pc::FrameSnapshot& frame);

  std::filesystem::path dir_;
  std::vector<int64_t> pending_ns_;  // ascending
  size_t next_ = 0;
  bool at_end_ = false;
  std::unique_ptr<pc::FrameSnapshot> last_;
  std::optional<picture::ConsoleFont> font_;
  bool ok_ = true;
};

}  // namespace vurmat::host
