#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/endian.h"
#include "base/exact_time.h"
#include "host/headless/headless_front_end.h"
#include "host/session.h"

namespace vurmat::host {
namespace {

struct ProcessRun {
  int exit_code = -1;
  std::string out;
};

// Runs a shell command; its standard output captured.
ProcessRun RunCommand(const std::string& command) {
  ProcessRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Runs the real executable with args; stdout captured, stderr dropped.
ProcessRun RunExecutable(const std::string& args) {
  return RunCommand(std::string(VURMAT_EXECUTABLE) + " " + args + " 2>/dev/null");
}

// Types the script's keys one per wait for a key; a wait with none left stops the run (code 3).
struct TypedKeysLink final : pc::HostLink {
  explicit TypedKeysLink(TypedKeys& typed) : keys(typed) {}
  void WaitingForKey(pc::Machine& machine) override {
    if (!keys.PressNext(machine)) throw HostStop{3, ""};
  }
  TypedKeys& keys;
};

TEST(HeadlessExecutable, AnswerZeroEndsWithTheClosingLineAndCode0) {
  const ProcessRun run = RunExecutable("--headless --keys 0");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "Tässä lopussakin piti olla liikennevalot.\n");
}

TEST(HeadlessExecutable, ExitCodesOfTheHost) {
  EXPECT_EQ(RunExecutable("--headless --keys ''").exit_code, 3);  // the dialog waits for a key
  EXPECT_EQ(RunExecutable("--no-such-option").exit_code, 2);
  EXPECT_EQ(RunExecutable("--keys '<Nope>'").exit_code, 2);
  const ProcessRun help = RunExecutable("--help");
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
  const ProcessRun sb = RunExecutable("--headless --keys 's5<Enter>'");  // no SB at 0x250
  EXPECT_EQ(sb.exit_code, 1);
  EXPECT_NE(sb.out.find("Error with SB!"), std::string::npos);
  // A heap too small for the soundtrack's samples (SB) or for the card's transfer block (GUS).
  for (const char* args : {"--heap 150000 --keys 's2<Enter>'", "--heap 60000 --keys 'g4<Enter>'"}) {
    const ProcessRun small = RunExecutable(std::string("--headless ") + args);
    EXPECT_EQ(small.exit_code, 1) << args;
    EXPECT_NE(small.out.find("Error with music module OFF2.MOD!"), std::string::npos) << args;
  }
}

// A run that cannot be shown as asked starts nothing: exit code 2 and one line on standard
// error. Without a display the window is refused, even where SDL could draw unseen.
TEST(HeadlessExecutable, FrontEndsThatCannotStart) {
  struct Case {
    std::string args;
    std::string said;  // a part of the one line
  };
  const Case cases[] = {
      {"--window", "vurmat: cannot open a window: no display"},
      {"--window --play " + std::string(VURMAT_DATA_DIR) + "/off2.mod", "cannot open a window"},
      {"", "no display for a window, and standard input and output are not both a terminal"},
      {"--keys 0 --wav /dev/null", "--headless runs without them"},
      {"--headless --window", "choose different front-ends"},
      {"--headless --keys 0 --snapshot-at 5", "go together"},
      {"--frames snapshots --snapshot-at 5 --keys 0", "no display"},
  };
  for (const Case& c : cases) {
    // Standard error captured; no display, and neither standard input nor output a terminal.
    const ProcessRun run =
        RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(VURMAT_EXECUTABLE) + " " +
                   c.args + " </dev/null 2>&1 >/dev/null");
    EXPECT_EQ(run.exit_code, 2) << c.args;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << c.args << ": " << run.out;
    EXPECT_EQ(run.out.rfind("vurmat: ", 0), 0u) << c.args << ": " << run.out;
    EXPECT_NE(run.out.find(c.said), std::string::npos) << c.args << ": " << run.out;
  }
}

// SDL2, X11 and libsamplerate come only with the window module (vurmat-window.so beside the
// program): the program links none of them, headless runs and --version do not load the
// module, they run without it, and what needs it says in one line why it cannot run.
TEST(ProgramWithoutTheWindowModule, RunsHeadlessAndRefusesTheRestInOneLine) {
  namespace fs = std::filesystem;
  const ProcessRun libraries = RunCommand("ldd " + std::string(VURMAT_EXECUTABLE));
  ASSERT_EQ(libraries.exit_code, 0);
  for (const char* library : {"libSDL2", "libX11", "libsamplerate", "libpulse", "libasound"})
    EXPECT_EQ(libraries.out.find(library), std::string::npos) << library;
  // Beside the program and with a display named, a headless run still leaves it alone.
  const ProcessRun loaded =
      RunCommand("DISPLAY=:77 LD_DEBUG=files " + std::string(VURMAT_EXECUTABLE) +
                 " --headless --keys 0 2>&1 >/dev/null");
  EXPECT_EQ(loaded.exit_code, 0);
  EXPECT_NE(loaded.out.find("libstdc++"), std::string::npos) << loaded.out;  // LD_DEBUG works
  EXPECT_EQ(loaded.out.find("vurmat-window.so"), std::string::npos) << loaded.out;

  const fs::path dir =
      fs::temp_directory_path() / ("vurmat_window_module_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string alone = (dir / "vurmat").string();
  fs::copy_file(VURMAT_EXECUTABLE, alone);
  EXPECT_EQ(RunCommand(alone + " --version").out, RunExecutable("--version").out);
  const ProcessRun headless = RunCommand(alone + " --headless --keys 0 2>&1");
  EXPECT_EQ(headless.exit_code, 0);
  EXPECT_EQ(headless.out, "Tässä lopussakin piti olla liikennevalot.\n");

  const std::string module = (dir / "vurmat-window.so").string();
  const std::string missing =
      module + ": cannot open shared object file: No such file or directory";
  struct Case {
    std::string module_file;  // copied beside the program, or none
    std::string args;
    std::string said;  // standard error, without the newline
  };
  const Case cases[] = {
      {"", "--window", "vurmat: cannot open a window: " + missing},
      {"", "DISPLAY=:77", "vurmat: cannot open a window: " + missing},
      {"", "--terminal", "vurmat: cannot open the sound device: " + missing},
      {"", "--terminal --play " VURMAT_DATA_DIR "/off2.mod",
       "vurmat: cannot open the sound device: " + missing},
      // Not a shared object; a shared object without the entry point.
      {VURMAT_DATA_DIR "/off2.mod", "--window",
       "vurmat: cannot open a window: " + module + ": invalid ELF header"},
      {VURMAT_RECORD_MODULE, "--window",
       "vurmat: cannot open a window: " + module + " has no vurmat_window_module"},
  };
  for (const Case& c : cases) {
    fs::remove(module);
    if (!c.module_file.empty()) fs::copy_file(c.module_file, module);
    const bool named = c.args.rfind("DISPLAY=", 0) == 0;
    const ProcessRun run =
        RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY " + (named ? c.args : "") + " " + alone +
                   " " + (named ? "" : c.args) + " </dev/null 2>&1 >/dev/null");
    EXPECT_EQ(run.exit_code, 2) << c.args;
    EXPECT_EQ(run.out, c.said + "\n") << c.args;
  }
  fs::remove_all(dir);
}

// The run's virtual time is made of its waits and its port accesses, nothing else.
TEST(HeadlessSession, VirtualRunTimeIsTheSumOfItsWaitsAndPortAccesses) {
  Options options;
  options.front_end = FrontEnd::kHeadless;
  options.keys = "0";
  options.clock = "1999-12-31 12:00:00";
  Session session(options);
  TypedKeysLink link(session.typed_keys());
  EXPECT_EQ(session.Run(link), 0);
  const pc::Machine& m = session.machine();
  EXPECT_GE(m.delayed_ns(), 6'000'000'000);  // the four lines at least
  EXPECT_EQ(m.now_ns(), m.delayed_ns() + static_cast<int64_t>(m.port_accesses()) * 1'000);
}

// --dac-dump writes each byte the DAC receives, in order, and nothing else. Here a timer
// handler of the test's own feeds the port DAC while the silent show runs for 3 s.
TEST(HeadlessSession, DacDumpHoldsEveryByteTheDacReceived) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("vurmat-dac-dump-" + std::to_string(getpid()));
  Options options;
  options.front_end = FrontEnd::kHeadless;
  options.keys = "0<at 3s>x";
  options.clock = "1999-12-31 12:00:00";
  options.dac_port = 0x378;
  options.dac_dump_path = path.string();
  Session session(options);
  pc::Machine& m = session.machine();
  uint8_t next = 0;
  std::vector<uint8_t> sent;
  m.interrupts().SetVector(0x08, m.interrupts().RegisterHandler([&] {
    sent.push_back(next);
    m.Out8(0x378, next++);
    m.Out8(0x379, 0xEE);  // another port: not the DAC's
    m.Out8(0x20, 0x20);
  }));
  TypedKeysLink link(session.typed_keys());
  EXPECT_EQ(session.Run(link), 0);
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> dumped((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  EXPECT_GE(sent.size(), 50u);  // 18.2 interrupts a second
  EXPECT_EQ(dumped, sent);
}

// The WAV of a whole show holds every tap frame from power-on to the end: as long as the show.
TEST(HeadlessSession, WavOfTheWholeShowIsAsLongAsTheShow) {
  const std::string wav = ::testing::TempDir() + "vurmat-show-" + std::to_string(getpid()) + ".wav";
  Options options;
  options.front_end = FrontEnd::kHeadless;
  options.keys = "0";
  options.clock = "1999-12-31 12:00:00";
  options.wav_path = wav;
  Session session(options);
  TypedKeysLink link(session.typed_keys());
  ASSERT_EQ(session.Run(link), 0);
  std::ifstream in(wav, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 44u);
  const uint32_t data_bytes = base::ReadLe32(bytes, 40);
  EXPECT_EQ(data_bytes, bytes.size() - 44);
  const int64_t show_frames = base::NsToCycles(pc::kAudioTapClock, session.machine().now_ns());
  EXPECT_GT(show_frames, 100 * 44100);  // the silent show runs for minutes
  EXPECT_EQ(data_bytes / 4, show_frames);
  std::remove(wav.c_str());
}

TEST(HeadlessExecutable, ModulePlayerErrors) {
  const std::string none = "/nonexistent-folder/none.mod";
  EXPECT_EQ(RunExecutable("--headless --play " + none).exit_code, 1);
  EXPECT_EQ(RunExecutable("--info " + none).exit_code, 1);
  // The card is asked before the file is read: any existing file shows it.
  const std::string file = std::string(VURMAT_DATA_DIR) + "/tausta.pcx";
  EXPECT_EQ(
      RunExecutable("--headless --play " + file + " --device sb --no-sb --seconds 1").exit_code, 1);
  EXPECT_EQ(RunExecutable("--headless --play " + file + " --no-gus --seconds 1").exit_code, 1);
  EXPECT_EQ(RunExecutable("--headless --play " + file + " --device dac").exit_code, 2);
}

}  // namespace
}  // namespace vurmat::host
