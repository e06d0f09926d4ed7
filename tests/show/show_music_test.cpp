// The whole show with music on the SB and on the GUS: the music starts once the pictures are
// up, plays through the text-mode interludes and stops in Shutdown, and the show keeps the
// timeline it has when the same card is checked and the module loaded but nothing plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "intro/music_player.h"
#include "pc/machine.h"
#include "player/lifecycle.h"
#include "player/module_loader.h"
#include "player/player_globals.h"
#include "show/show_run.h"
#include "support/test_machine.h"

namespace vurmat::testing {
namespace {

constexpr int64_t kMs = 1'000'000;
constexpr int64_t kWindowFrames = 441;  // 10 ms of the 44.1 kHz tap
const std::string kClosingLine = "T\x84ss\x84 lopussakin piti olla liikennevalot.";

struct MusicShow {
  ShowRun run;
  std::vector<int> window_peak;        // the tap's peak level in each 10 ms
  std::vector<bool> player_installed;  // at each event: vector 8 is not the BIOS's
};

// The card is checked and the module loaded as with music, but the music never starts: the
// same show on the same timeline (the retrace's included), silent.
class LoadedButSilent final : public intro::MusicPlayer {
 public:
  uint16_t PlayerInit(uint16_t device, uint16_t port) override {
    return player::PlayerInit(device, port);
  }
  uint16_t LoadModule(std::string_view name) override { return player::LoadModule(name); }
  void PlayerStart(uint16_t) override {}
  void PlayerStop() override {}
};

MusicShow RunMusicShow(const std::string& answers, bool music = true) {
  MusicShow show;
  pc::Machine* machine = nullptr;
  ShowSetup setup;
  setup.answers = KeysFor(answers);
  setup.answers.push_back(EnterKey());
  setup.prepare = [&](pc::Machine& m) {
    machine = &m;
    m.audio_tap().AddSink([&show](int64_t first_frame, std::span<const int16_t> stereo) {
      for (size_t i = 0; i < stereo.size(); ++i) {
        const size_t w =
            static_cast<size_t>((first_frame + static_cast<int64_t>(i / 2)) / kWindowFrames);
        if (show.window_peak.size() <= w) show.window_peak.resize(w + 1, 0);
        show.window_peak[w] = std::max(show.window_peak[w], std::abs(static_cast<int>(stereo[i])));
      }
    });
  };
  LoadedButSilent silent_player;
  intro::SetPlayer(music ? nullptr : &silent_player);
  show.run = RunShow(setup, {}, [&](const RecordedEvent&) {
    show.player_installed.push_back(machine->interrupts().Vector(8) !=
                                    pc::Machine::kBiosTimerHandler);
  });
  intro::SetPlayer(nullptr);
  return show;
}

// The loudest 10 ms window over [from_ns, to_ns).
int PeakBetween(const MusicShow& show, int64_t from_ns, int64_t to_ns) {
  int peak = 0;
  const auto window = [](int64_t ns) {
    return static_cast<size_t>(ns * 44'100 / 1'000'000'000 / kWindowFrames);
  };
  for (size_t w = window(from_ns); w < window(to_ns) && w < show.window_peak.size(); ++w)
    peak = std::max(peak, show.window_peak[w]);
  return peak;
}

bool IsMusicEvent(const RecordedEvent& e) {
  return e.kind == "row" || e.kind == "speed" || e.kind == "tempo";
}

size_t IndexOf(const std::vector<RecordedEvent>& events, const std::string& kind,
               const std::string& detail, bool last) {
  size_t found = events.size();
  for (size_t i = 0; i < events.size(); ++i)
    if (events[i].kind == kind && events[i].detail == detail) {
      found = i;
      if (!last) break;
    }
  return found;
}

class ShowMusic : public ::testing::TestWithParam<const char*> {};

TEST_P(ShowMusic, StartsAfterThePicturesPlaysThroughTheInterludesAndStopsInShutdown) {
  const ShowRun silent = RunMusicShow(GetParam(), false).run;
  const MusicShow show = RunMusicShow(GetParam());
  const ShowRun& run = show.run;
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.first_row, kClosingLine);

  // The show's own events, and whether the player's handler owned the timer at each.
  std::vector<RecordedEvent> events, rows;
  std::vector<bool> installed;
  ASSERT_EQ(show.player_installed.size(), run.events.size());
  for (size_t i = 0; i < run.events.size(); ++i) {
    if (IsMusicEvent(run.events[i])) {
      if (run.events[i].kind == "row") rows.push_back(run.events[i]);
      continue;
    }
    events.push_back(run.events[i]);
    installed.push_back(show.player_installed[i]);
  }

  // The same events; from the first switch to mode 13h to Shutdown each keeps its silent time
  // to the ms. Shutdown's own mode switch comes after PlayerStop, which takes its time.
  ASSERT_EQ(events.size(), silent.events.size());
  const size_t first_13h = IndexOf(events, "mode", "13h", false);
  const size_t shutdown = IndexOf(events, "mode", "03h", true);
  ASSERT_LT(first_13h, shutdown);
  ASSERT_LT(shutdown, events.size());
  const auto offset = [first_13h](const std::vector<RecordedEvent>& e, size_t i) {
    return e[i].at_ns - e[first_13h].at_ns;
  };
  int64_t worst_ns = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    ASSERT_EQ(events[i].kind, silent.events[i].kind) << i;
    ASSERT_EQ(events[i].detail, silent.events[i].detail) << i;
    if (i >= first_13h && i < shutdown)
      worst_ns = std::max(worst_ns, std::abs(offset(events, i) - offset(silent.events, i)));
  }
  EXPECT_LT(worst_ns, kMs);
  std::printf(
      "%s: the show's events at most %.3f ms off the silent show's; PlayerStop %.3f ms\n",
      GetParam(), static_cast<double>(worst_ns) / 1e6,
      static_cast<double>(offset(events, shutdown) - offset(silent.events, shutdown)) / 1e6);

  // The player's handler owns the timer from after LoadGraphics until Shutdown's mode switch,
  // and the song moves on through every scene of the show.
  for (size_t i = 0; i < events.size(); ++i)
    EXPECT_EQ(installed[i], i > first_13h && i < shutdown)
        << i << " " << events[i].kind << " " << events[i].detail;
  const int64_t pictures_up_ns = events[first_13h].at_ns;
  const int64_t shutdown_ns = events[shutdown].at_ns;
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front().detail, "0 0 0");
  EXPECT_GT(rows.front().at_ns, pictures_up_ns);
  EXPECT_LT(rows.back().at_ns, shutdown_ns);
  for (const SceneRecord& s : Scenes(run)) {
    if (s.end_ns - s.start_ns < 1'000 * kMs) continue;
    EXPECT_TRUE(std::any_of(
        rows.begin(), rows.end(),
        [&s](const RecordedEvent& r) { return r.at_ns > s.start_ns && r.at_ns < s.end_ns; }))
        << s.name << " " << s.detail;
  }

  // Silence until the pictures are up; sound in every scene, text-mode ones included; silence
  // after Shutdown.
  EXPECT_EQ(PeakBetween(show, 0, pictures_up_ns), 0);
  for (const SceneRecord& s : Scenes(run))
    if (s.end_ns - s.start_ns >= 50 * kMs) {
      EXPECT_GT(PeakBetween(show, s.start_ns, s.end_ns), 300) << s.name << " " << s.detail;
    }
  EXPECT_EQ(PeakBetween(show, shutdown_ns + 10 * kMs, run.end_ns), 0);
  EXPECT_GE(static_cast<int64_t>(show.window_peak.size()) * kWindowFrames * 1'000'000'000 / 44'100,
            run.end_ns - 10 * kMs)
      << "the tap covers the whole run";
}

INSTANTIATE_TEST_SUITE_P(Cards, ShowMusic, ::testing::Values("s2", "g4"), [](const auto& card) {
  return std::string(card.param[0] == 's' ? "Sb" : "Gus");
});

}  // namespace
}  // namespace vurmat::testing
