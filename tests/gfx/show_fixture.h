// A fresh machine whose current directory holds the synthetic show, with the graphics
// globals reset, DelayUnit 100, and recorders for the ShowFrame events and frame snapshots.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gfx/graphics.h"
#include "pc/machine.h"
#include "pcx_files.h"
#include "support/test_machine.h"

namespace vurmat::gfx::testing {

class ShowFixture : public ::testing::Test {
 public:
  static inline int64_t end_ns_ = -1;  // when show_end was called; -1 never

 protected:
  void SetUp() override {
    WriteShow(scratch_, images_);
    Start(scratch_.path());
  }
  void TearDown() override;

  // A fresh machine whose current directory is dir (the scratch folder holds the synthetic show).
  void Start(const std::filesystem::path& dir);
  // Loads the graphics with the intro's mode switch; show_end is the intro's Shutdown, which
  // first notes the time in end_ns_.
  void Load();
  pc::Machine& machine() { return machine_->machine(); }
  int64_t now_ns() { return machine().now_ns(); }
  // The times of the ShowFrame events since the last Load or Start.
  const std::vector<int64_t>& frame_ns() const { return frame_ns_; }
  // The mode-13h snapshots seen since the last Load or Start.
  const std::vector<pc::FrameSnapshot>& snapshots() const { return *snapshots_; }

  ScratchDir scratch_;
  std::array<Image, 6> images_ = SyntheticShow();
  std::unique_ptr<vurmat::testing::TestMachine> machine_;

 private:
  std::vector<int64_t> frame_ns_;
  std::shared_ptr<std::vector<pc::FrameSnapshot>> snapshots_;
};

// The heap's size in a fresh runtime.
inline constexpr uint32_t kHeapBytes = 600'000;

}  // namespace vurmat::gfx::testing
