#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "intro/script_table.h"
#include "pc/vga/vga.h"
#include "show/show_run.h"

namespace vurmat::testing {
namespace {

const std::string kClosingLine = "T\x84ss\x84 lopussakin piti olla liikennevalot.";

const SceneRecord* Find(const std::vector<SceneRecord>& scenes, const std::string& name,
                        const std::string& detail = "") {
  for (const SceneRecord& s : scenes)
    if (s.name == name && (detail.empty() || s.detail.rfind(detail, 0) == 0)) return &s;
  return nullptr;
}

// A key at a chosen moment ends the show where the script says: a slide or an overlay at its
// next key check; a text-mode scene cuts itself short and the first slide after the interlude
// shows its background and first colour step before Shutdown.
TEST(ShowKeys, AKeyEndsTheShowWhereTheScriptSays) {
  const ShowRun reference = RunShow();
  const std::vector<SceneRecord> ref = Scenes(reference);
  using Check = std::function<void(const std::vector<SceneRecord>&, int64_t key_at)>;
  struct Case {
    const char* name;
    std::string anchor, anchor_detail;  // the key is pressed offset after this scene starts
    int64_t offset_ns;
    std::string end, end_detail;  // the scene in which Shutdown comes
    size_t frames;                // what that scene shows
    int64_t shutdown_after_ns;    // from that scene's start
    Check cut;
  };
  const Check none = [](const std::vector<SceneRecord>&, int64_t) {};
  const std::vector<Case> cases = {
      {"before the first slide", "", "", 3'000 * kMs, "slide", "slot 0 ", 2, 350 * kMs, none},
      {"slide hold", "slide", "slot 4 ", 700 * kMs, "slide", "slot 4 ", 6, (550 + 1000) * kMs,
       none},
      {"overlay", "overlay", "picture 3", 400 * kMs, "overlay", "picture 3", 1, 900 * kMs, none},
      {"fish scene", "fish", "", 1'050 * kMs, "slide", "slot 9 ", 2, 350 * kMs,
       [](const std::vector<SceneRecord>& s, int64_t) {
         const SceneRecord* fish = Find(s, "fish");
         ASSERT_TRUE(fish && fish->ended);
         EXPECT_EQ(fish->end_ns - fish->start_ns, 1'100 * kMs);  // after the 11th step's wait
       }},
      {"apple scene", "apple", "", 1'050 * kMs, "slide", "slot 11 ", 2, 350 * kMs,
       [](const std::vector<SceneRecord>& s, int64_t) {
         const SceneRecord* apple = Find(s, "apple");
         const SceneRecord* tunnel = Find(s, "tunnel");
         ASSERT_TRUE(apple && apple->ended && tunnel && tunnel->ended);
         EXPECT_EQ(apple->end_ns - apple->start_ns,
                   (1'100 + 2'600) * kMs);  // 11 steps, final caption
         EXPECT_EQ(RetracesBetween(tunnel->start_ns, tunnel->end_ns), 1);  // one frame
       }},
      {"tunnel", "tunnel", "", 2'000 * kMs, "slide", "slot 11 ", 2, 350 * kMs,
       [](const std::vector<SceneRecord>& s, int64_t key_at) {
         const SceneRecord* tunnel = Find(s, "tunnel");
         ASSERT_TRUE(tunnel && tunnel->ended);
         EXPECT_EQ(RetracesBetween(key_at, tunnel->end_ns), 1);  // the frame under way
       }},
      {"fish on a stick", "wait", "10 units", 500 * kMs, "slide", "slot 13 ", 2, 350 * kMs,
       [](const std::vector<SceneRecord>& s, int64_t) {
         const SceneRecord* wait = Find(s, "wait", "10 units");
         ASSERT_TRUE(wait && wait->ended);
         EXPECT_EQ(wait->end_ns - wait->start_ns, 10 * kUnitNs);  // nothing looks at the key
       }},
      {"final wait", "wait", "25 units", 1'000 * kMs, "wait", "25 units", 0, 25 * kUnitNs, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int64_t key_at = c.offset_ns;
    if (!c.anchor.empty()) {
      const SceneRecord* anchor = Find(ref, c.anchor, c.anchor_detail);
      ASSERT_NE(anchor, nullptr);
      key_at += anchor->start_ns;
      ASSERT_LT(key_at, anchor->end_ns);
    }
    const ShowRun run = RunShow({key_at});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.first_row, kClosingLine);
    const std::vector<SceneRecord> scenes = Scenes(run);
    ASSERT_FALSE(scenes.empty());
    const SceneRecord& last = scenes.back();
    EXPECT_EQ(last.name, c.end);
    EXPECT_EQ(last.detail.rfind(c.end_detail, 0), 0u) << last.detail;
    EXPECT_EQ(last.ended, c.end == "wait");
    EXPECT_EQ(last.frame_ns.size(), c.frames);
    const std::vector<int64_t> modes = EventTimes(run, "mode", "03h");
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes.back() - last.start_ns, c.shutdown_after_ns);
    // Up to the key, the show is the one without it.
    for (size_t i = 0; i < scenes.size() && scenes[i].end_ns <= key_at; ++i) {
      ASSERT_LT(i, ref.size());
      EXPECT_EQ(scenes[i].detail, ref[i].detail);
      EXPECT_EQ(scenes[i].start_ns, ref[i].start_ns);
      EXPECT_EQ(scenes[i].end_ns, ref[i].end_ns);
    }
    c.cut(scenes, key_at);
  }
}

}  // namespace
}  // namespace vurmat::testing
