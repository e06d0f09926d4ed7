#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "intro/script_table.h"
#include "pc/vga/vga.h"
#include "show/show_run.h"

namespace vurmat::testing {
namespace {

constexpr int64_t kPortAccessNs = 1'000;      // one ISA bus access
constexpr uint64_t kPaletteUpload = 256 * 4;  // index and three colours per DAC entry
const std::string kClosingLine = "T\x84ss\x84 lopussakin piti olla liikennevalot.";

const ShowRun& WholeShow() {
  static const ShowRun run = RunShow();
  return run;
}

TEST(ShowTimeline, AnswerZeroPlaysEveryStepOfTheScriptInOrderAndEndsWithTheClosingLine) {
  const ShowRun& run = WholeShow();
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.first_row, kClosingLine);
  const std::vector<SceneRecord> scenes = Scenes(run);
  const std::vector<ScriptStep> expected = ExpectedScript();
  ASSERT_EQ(scenes.size(), expected.size());
  std::vector<int> slots;
  for (size_t i = 0; i < scenes.size(); ++i) {
    EXPECT_EQ(scenes[i].name, expected[i].scene) << "step " << i;
    EXPECT_EQ(scenes[i].detail, expected[i].detail) << "step " << i;
    EXPECT_TRUE(scenes[i].ended) << "step " << i;
    if (expected[i].slot >= 0) slots.push_back(expected[i].slot);
  }
  std::sort(slots.begin(), slots.end());
  for (int n = 0; n < 61; ++n) ASSERT_EQ(slots[static_cast<size_t>(n)], n);
}

// Each step lasts what its rule says plus 1 us for each port access made during it; slides and
// overlays show their frames at the rule's moments.
TEST(ShowTimeline, EveryStepLastsWhatItsRuleSaysPlusItsPortAccesses) {
  const std::vector<SceneRecord> scenes = Scenes(WholeShow());
  const std::vector<ScriptStep> expected = ExpectedScript();
  ASSERT_EQ(scenes.size(), expected.size());
  for (size_t i = 0; i < scenes.size(); ++i) {
    const SceneRecord& s = scenes[i];
    const ScriptStep& e = expected[i];
    EXPECT_EQ(s.end_ns - s.start_ns,
              e.duration_ns + static_cast<int64_t>(s.ports()) * kPortAccessNs)
        << "step " << i << " " << e.scene << " " << e.detail;
    if (e.scene != "tunnel") {
      EXPECT_EQ(s.ports(), 0u) << "step " << i;
    }
    if (e.scene == "slide") {
      const int64_t hold = e.length / 3 * kUnitNs;
      std::vector<int64_t> at;
      for (int step = 0; step < 9; ++step)
        at.push_back((300 + 50 * step) * kMs + (step > 4 ? hold : 0));
      at.insert(at.begin(), 0);
      at.push_back(750 * kMs + hold);
      std::vector<int64_t> got;
      for (int64_t t : s.frame_ns) got.push_back(t - s.start_ns);
      EXPECT_EQ(got, at) << "step " << i << " " << e.detail;
    } else if (e.scene == "overlay") {
      EXPECT_EQ(s.frame_ns, std::vector<int64_t>{s.start_ns}) << "step " << i;
    } else {
      EXPECT_TRUE(s.frame_ns.empty()) << "step " << i;
    }
  }
}

// The tunnel's frames are paced by the retrace alone: it ends just after the 400th retrace
// that begins once it has started, its time all spent polling the status register.
TEST(ShowTimeline, TheTunnelLasts400Retraces) {
  const std::vector<SceneRecord> scenes = Scenes(WholeShow());
  const auto tunnel = std::find_if(scenes.begin(), scenes.end(),
                                   [](const SceneRecord& s) { return s.name == "tunnel"; });
  ASSERT_NE(tunnel, scenes.end());
  EXPECT_EQ(RetracesBetween(tunnel->start_ns, tunnel->end_ns), 400);
  int64_t last = 0;
  for (int64_t f = 0; pc::RetraceStartNs(f) <= tunnel->end_ns; ++f) last = pc::RetraceStartNs(f);
  EXPECT_GE(tunnel->end_ns - last, kPortAccessNs);
  EXPECT_LT(tunnel->end_ns - last, 2 * kPortAccessNs);
}

// Mode 13h, then text mode for each of the three interludes and back (the tunnel sets text
// mode again itself), then text mode for Shutdown; each return to mode 13h uploads the palette
// before the next slide.
TEST(ShowTimeline, VideoModesInTurnAndThePaletteAfterEachReturn) {
  const ShowRun& run = WholeShow();
  std::vector<std::string> modes;
  std::string scene;
  int tunnel_modes = 0;
  for (size_t i = 0; i < run.events.size(); ++i) {
    const RecordedEvent& e = run.events[i];
    if (e.kind == "scene-start") scene = e.detail;
    if (e.kind == "scene-end") scene.clear();
    if (e.kind != "mode") continue;
    modes.push_back(e.detail);
    if (scene == "tunnel") ++tunnel_modes;
    if (e.detail != "13h" || modes.size() == 1) continue;
    ASSERT_LT(i + 1, run.events.size());
    const RecordedEvent& next = run.events[i + 1];
    EXPECT_EQ(next.kind, "scene-start");
    EXPECT_EQ(next.port_accesses - e.port_accesses, kPaletteUpload);
    EXPECT_EQ(next.at_ns - e.at_ns, static_cast<int64_t>(kPaletteUpload) * kPortAccessNs);
  }
  EXPECT_EQ(modes, (std::vector<std::string>{"13h", "03h", "13h", "03h", "03h", "13h", "03h", "13h",
                                             "03h"}));
  EXPECT_EQ(tunnel_modes, 1);
}

// From the first mode-13h frame to Shutdown: the sum of the rules of all steps, plus the
// port accesses (three palette uploads and the tunnel's polling).
TEST(ShowTimeline, TheWholeShowLastsTheSumOfItsRulesPlusItsPortAccesses) {
  const ShowRun& run = WholeShow();
  const std::vector<int64_t> frames = EventTimes(run, "frame");
  const std::vector<int64_t> modes = EventTimes(run, "mode", "03h");
  ASSERT_FALSE(frames.empty());
  ASSERT_FALSE(modes.empty());
  const int64_t first_frame = frames.front();
  const int64_t shutdown = modes.back();
  uint64_t ports_at_first = 0, ports_at_shutdown = 0;
  for (const RecordedEvent& e : run.events) {
    if (e.kind == "frame" && e.at_ns == first_frame && ports_at_first == 0)
      ports_at_first = e.port_accesses;
    if (e.kind == "mode" && e.at_ns == shutdown) ports_at_shutdown = e.port_accesses;
  }
  int64_t rules_ns = 0;
  for (const ScriptStep& step : ExpectedScript()) rules_ns += step.duration_ns;
  const uint64_t ports = ports_at_shutdown - ports_at_first;
  uint64_t tunnel_ports = 0;
  for (const SceneRecord& s : Scenes(run))
    if (s.name == "tunnel") tunnel_ports = s.ports();
  EXPECT_EQ(ports - tunnel_ports, 3 * kPaletteUpload);
  EXPECT_EQ(shutdown - first_frame, rules_ns + static_cast<int64_t>(ports) * kPortAccessNs);
  std::printf(
      "show: %.9f s from the first mode-13h frame to Shutdown (%.3f s of rules, %llu port "
      "accesses)\n",
      static_cast<double>(shutdown - first_frame) / 1e9, static_cast<double>(rules_ns) / 1e9,
      static_cast<unsigned long long>(ports));
}

}  // namespace
}  // namespace vurmat::testing
