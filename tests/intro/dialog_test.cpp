#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "intro/intro_globals.h"
#include "intro/main_line.h"
#include "intro/music_player.h"
#include "runtime/delay.h"
#include "support/test_machine.h"
#include "support/test_module.h"

namespace vurmat::intro {
namespace {

using testing::KeysFor;
using testing::ScreenRow;
using testing::TestMachine;

// Records every player operation; answers as told.
class RecordingPlayer final : public MusicPlayer {
 public:
  uint16_t init_result = 0;
  uint16_t load_result = 1;
  std::vector<std::string> calls;
  uint16_t PlayerInit(uint16_t device, uint16_t port) override {
    calls.push_back("init " + std::to_string(device) + " " + std::to_string(port));
    return init_result;
  }
  uint16_t LoadModule(std::string_view name) override {
    calls.push_back("load " + std::string(name));
    return load_result;
  }
  void PlayerStart(uint16_t rate) override { calls.push_back("start " + std::to_string(rate)); }
  void PlayerStop() override { calls.push_back("stop"); }
};

struct PlayerScope {
  explicit PlayerScope(MusicPlayer* p) { SetPlayer(p); }
  ~PlayerScope() { SetPlayer(nullptr); }
};

// Runs the intro with keys typed one per wait; returns its exit code.
int RunWithKeys(TestMachine& pc, const std::vector<pc::Key>& keys) {
  pc.keys().Type(keys);
  return RunIntro(*pc);
}

std::vector<pc::Key> Keys(std::initializer_list<pc::Key> keys) {
  return keys;
}

std::vector<pc::Key> operator+(std::vector<pc::Key> a, const std::vector<pc::Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(Dialog, DeviceKeysAndWhatTheyChoose) {
  struct Case {
    std::vector<pc::Key> keys;
    uint16_t choice;
    char echoed;
  };
  const pc::Key enter = testing::EnterKey();
  const std::vector<Case> cases = {
      {KeysFor("g5") + std::vector<pc::Key>{enter}, 1, 'g'},
      {KeysFor("G5") + std::vector<pc::Key>{enter}, 1, 'G'},
      {KeysFor("s5") + std::vector<pc::Key>{enter}, 2, 's'},
      {KeysFor("S5") + std::vector<pc::Key>{enter}, 2, 'S'},
      {KeysFor("0"), 0, '0'},
      {Keys({{0, 0x47}}) + KeysFor("5") + std::vector<pc::Key>{enter}, 1, 'G'},  // Home
      {Keys({{0, 0x53}}) + KeysFor("5") + std::vector<pc::Key>{enter}, 2, 'S'},  // Delete
      {KeysFor("x1q9 0"), 0, '0'},  // rejected keys are silent and unechoed
  };
  for (const Case& c : cases) {
    TestMachine pc;
    RecordingPlayer player;
    PlayerScope scope(&player);
    RunWithKeys(pc, c.keys);
    EXPECT_EQ(intro_globals.MusicChoice, c.choice) << c.echoed;
    // The show cleared the screen; the dialog's answer is checked through the player.
    const std::vector<std::string> expected_calls[3] = {
        {}, {"init 2 592"}, {"init 1 592"}};  // 0x250
    EXPECT_EQ(player.calls, expected_calls[c.choice]) << c.echoed;
  }
}

TEST(Dialog, ScreenShowsBannerQuestionsAndEchoes) {
  TestMachine pc;
  RecordingPlayer player;  // no card answers
  PlayerScope scope(&player);
  const int code = RunWithKeys(pc, KeysFor("xs7") + KeysFor("ab") + Keys({{0x08, 0x0E}}) +
                                       KeysFor("c") + std::vector<pc::Key>{testing::EnterKey()});
  EXPECT_EQ(code, 1);
  EXPECT_EQ(ScreenRow(*pc, 1), std::string(80, ' '));
  EXPECT_EQ(testing::ScreenText(*pc),
            "\n"
            "Kolvarin/Brx. presents: \"vurmat ilkat\"\n"
            "g=GUS, s=SB, 0=no_music: s\n"
            "2x0 HEX [0-9]: 7\n"
            "IRQ [1-x]: ac\n"
            "Error with SB!\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n");
  EXPECT_EQ(intro_globals.SoundPort, 0x270);
  EXPECT_EQ(player.calls, std::vector<std::string>{"init 1 624"});
}

TEST(Dialog, PortDigitsAndIrqLines) {
  struct Case {
    const char* digit;
    const char* irq_line;
    uint16_t port;
  };
  for (const Case c : {Case{"0", "", 0x200}, {"9", "banana", 0x290}, {"5", "7", 0x250}}) {
    TestMachine pc;
    RecordingPlayer player;
    player.init_result = 1;
    player.load_result = 0;
    PlayerScope scope(&player);
    const int code =
        RunWithKeys(pc, KeysFor("g") + KeysFor("q") + KeysFor(c.digit) + KeysFor(c.irq_line) +
                            std::vector<pc::Key>{testing::EnterKey()});
    EXPECT_EQ(code, 1);
    EXPECT_EQ(intro_globals.SoundPort, c.port);
    EXPECT_EQ(intro_globals.SoundRate, 44100);
    EXPECT_EQ(player.calls,
              (std::vector<std::string>{"init 2 " + std::to_string(c.port), "load off2.mod"}));
    EXPECT_EQ(ScreenRow(*pc, 6).substr(0, 33), "Error with music module OFF2.MOD!");
    EXPECT_EQ(ScreenRow(*pc, 7), std::string(80, ' '));
  }
}

TEST(Dialog, GusFailureWritesItsLineAndAnEmptyLine) {
  TestMachine pc;
  RecordingPlayer player;
  PlayerScope scope(&player);
  EXPECT_EQ(RunWithKeys(pc, KeysFor("g2") + std::vector<pc::Key>{testing::EnterKey()}), 1);
  EXPECT_EQ(ScreenRow(*pc, 6).substr(0, 16), "Error with GUS! ");
  EXPECT_EQ(pc->keyboard().size(), 0);
}

TEST(Dialog, KeysTypedAheadOfTheDeviceAnswerAreDiscarded) {
  TestMachine pc;
  RecordingPlayer player;
  PlayerScope scope(&player);
  // The device key repeats: the copies already waiting must not answer the port question.
  pc->PressKey({'s', 0x1F});
  for (int i = 0; i < 5; ++i) pc->PressKey({'3', 0x04});
  pc.keys().Type(KeysFor("8") + std::vector<pc::Key>{testing::EnterKey()});
  EXPECT_EQ(RunIntro(*pc), 1);
  EXPECT_EQ(intro_globals.SoundPort, 0x280);
}

// The module player is the default: the cards of the machine (SB at 0x220, GUS at 0x240)
// answer at their ports only, and the module must load.
TEST(Dialog, TheModulePlayerChecksTheCardAndLoadsTheModule) {
  enum class Module { kNone, kSongLength0, kGood };
  struct Case {
    const char* answers;
    Module module;
    int code;
    int row;  // where the last line is written
    std::string line;
    bool empty_line_after;
  };
  const std::vector<Case> cases = {
      {"s5", Module::kGood, 1, 6, "Error with SB!", true},
      {"g5", Module::kGood, 1, 6, "Error with GUS!", true},
      {"s2", Module::kNone, 1, 6, "Error with music module OFF2.MOD!", false},
      {"g4", Module::kNone, 1, 6, "Error with music module OFF2.MOD!", false},
      {"s2", Module::kSongLength0, 1, 6, "Error with music module OFF2.MOD!", false},
      // Past the dialog and the four lines: the pictures are missing from this folder.
      {"s2", Module::kGood, 69, 5, "FILE NOT FOUND!", false},
      {"g4", Module::kGood, 69, 5, "FILE NOT FOUND!", false},
  };
  for (const Case& c : cases) {
    testing::ScratchFolder folder("dialog-player");
    testing::TestModule mod;
    mod.samples = {{.data = testing::SquareWave(64, 8, 100), .loop_length_word = 16}};
    mod.Cell(0, 0, 0) = {1, testing::NotePeriod(13), 0, 0};
    if (c.module == Module::kSongLength0) mod.song_length = 0;
    if (c.module != Module::kNone) testing::WriteModule(folder.path(), "off2.mod", mod);
    TestMachine pc(testing::MachineWithFiles(folder.path()));
    SetPlayer(nullptr);
    const int code =
        RunWithKeys(pc, KeysFor(c.answers) + std::vector<pc::Key>{testing::EnterKey()});
    EXPECT_EQ(code, c.code) << c.answers;
    EXPECT_EQ(ScreenRow(*pc, c.row).substr(0, c.line.size() + 1), c.line + " ") << c.answers;
    // The cursor (0-based row) is below the line, and below an empty line after a card error.
    EXPECT_EQ(pc->vga().cursor().row, c.row + (c.empty_line_after ? 1 : 0)) << c.answers;
    EXPECT_EQ(pc->interrupts().Vector(8), pc::Machine::kBiosTimerHandler) << "nothing started";
  }
}

TEST(MainLine, FourLinesAreShown1500msApartAndAKeyMeanwhileStaysWaiting) {
  TestMachine pc;
  // Record when each of rows 1..4 first shows text.
  struct Watch final : pc::HostLink {
    testing::ScriptedKeys* keys = nullptr;
    std::vector<int64_t> shown_ns = std::vector<int64_t>(4, -1);
    void AtSafePoint(pc::Machine& m) override {
      for (int row = 1; row <= 4; ++row)
        if (shown_ns[row - 1] < 0 && testing::ScreenRow(m, row)[0] != ' ')
          shown_ns[row - 1] = m.now_ns();
    }
    void WaitingForKey(pc::Machine& m) override { keys->WaitingForKey(m); }
  } watch;
  watch.keys = &pc.keys();
  pc->set_host_link(&watch);
  pc.keys().Type(KeysFor("0"));
  pc->ScheduleKey(2'000'000'000, {'k', 0x25});  // pressed while the lines are shown
  runtime::StartRuntime(*pc);
  struct Spy final : MusicPlayer {
    uint16_t PlayerInit(uint16_t, uint16_t) override { return 0; }
    uint16_t LoadModule(std::string_view) override { return 0; }
    void PlayerStart(uint16_t) override {}
    void PlayerStop() override {}
  } spy;
  PlayerScope scope(&spy);
  RunIntro(*pc);
  // The lines are written at once after the dialog, then 1500 ms each.
  EXPECT_EQ(watch.shown_ns[1] - watch.shown_ns[0], 1'500'000'000);
  EXPECT_EQ(watch.shown_ns[2] - watch.shown_ns[1], 1'500'000'000);
  EXPECT_EQ(watch.shown_ns[3] - watch.shown_ns[2], 1'500'000'000);
  EXPECT_EQ(pc->key_log().back().key.ascii, 'k');
  // Nobody read it: it ended the show at the first key check and is still waiting.
  ASSERT_EQ(pc->keyboard().size(), 1);
  EXPECT_EQ(pc->keyboard().Peek()->ascii, 'k');
}

TEST(Shutdown, LeavesTextModeGreyOnBlackTheClosingLineAndCode0) {
  TestMachine pc;
  RecordingPlayer player;
  PlayerScope scope(&player);
  pc->ScheduleKey(1'000'000'000, {'k', 0x25});  // ends the show at its first key check
  const int code = RunWithKeys(pc, KeysFor("0"));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(pc->vga().mode(), pc::VideoMode::kText80x25);
  EXPECT_EQ(ScreenRow(*pc, 1).substr(0, 41), "T\x84ss\x84 lopussakin piti olla liikennevalot.");
  EXPECT_EQ(ScreenRow(*pc, 2), std::string(80, ' '));
  EXPECT_EQ(testing::AttributeAt(*pc, 1, 1), 0x07);
  EXPECT_EQ(pc->vga().cursor().row, 2);
  EXPECT_TRUE(player.calls.empty());  // no player operation with "0"
  for (const std::string& name : pc->files().open_requests()) EXPECT_NE(name, "off2.mod");
}

}  // namespace
}  // namespace vurmat::intro
