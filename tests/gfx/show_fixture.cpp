/*
 * Starts each test from a known state and records what the show does, with its times. Start builds
 * the machine, resets the globals and attaches both recorders; Load then brings in the pictures
 * and empties the recordings.
 */
#include "show_fixture.h"

#include "intro/intro_globals.h"
#include "intro/sound_setup.h"
#include "intro/video_modes.h"
#include "runtime/delay.h"
#include "runtime/event_log.h"

namespace vurmat::gfx::testing {

namespace {
void NotedShutdown() {
  ShowFixture::end_ns_ = runtime::CurrentMachine().now_ns();
  intro::Shutdown();
}
}  // namespace

void ShowFixture::Start(const std::filesystem::path& dir) {
  pc::MachineSettings settings = vurmat::testing::TestMachine::DefaultSettings();
  settings.dos_directory = dir;
  machine_ = std::make_unique<vurmat::testing::TestMachine>(settings);
  intro::intro_globals = intro::IntroGlobals{};
  graphics_globals = GraphicsGlobals{};
  runtime::timing_globals.DelayUnit = 100;
  end_ns_ = -1;
  frame_ns_.clear();
  runtime::SetShowEventSink([this](const runtime::ShowEvent& event) {
    if (event.kind == "frame") frame_ns_.push_back(event.at_ns);
  });
  snapshots_ = std::make_shared<std::vector<pc::FrameSnapshot>>();
  // The sink shares ownership of the vector, so it stays valid after a later Start replaces
  // snapshots_.
  machine().frame_tap().AddSink([snapshots = snapshots_](const pc::FrameSnapshot& snapshot) {
    if (snapshot.mode == pc::VideoMode::kGraphics320x200) snapshots->push_back(snapshot);
  });
}

void ShowFixture::Load() {
  LoadGraphics(&intro::SetMode13);
  graphics_globals.show_end = &NotedShutdown;
  frame_ns_.clear();
  snapshots_->clear();
}

void ShowFixture::TearDown() {
  // The sink captures this, so it must go before the fixture does.
  runtime::SetShowEventSink(nullptr);
}

}  // namespace vurmat::gfx::testing
