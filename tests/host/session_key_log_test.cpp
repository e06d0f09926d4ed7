#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/key_script.h"
#include "host/session.h"

namespace vurmat::host {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Types the script's keys, one per wait for a key, noting what the key log holds on disk at
// each wait; with none left, ends the run as a crash would (an exception nobody handles).
struct WatchingLink final : pc::HostLink {
  WatchingLink(TypedKeys& typed, std::filesystem::path log) : keys(typed), path(std::move(log)) {}
  void WaitingForKey(pc::Machine& machine) override {
    on_disk.push_back(ReadFile(path));
    if (!keys.PressNext(machine)) throw std::runtime_error("the run broke off");
  }
  TypedKeys& keys;
  std::filesystem::path path;
  std::vector<std::string> on_disk;
};

TEST(SessionKeyLog, EachKeyIsOnDiskAsItComesWhateverEndsTheRun) {
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "key-log-test";
  std::filesystem::create_directories(dir);
  Options options;
  options.front_end = FrontEnd::kHeadless;
  options.keys = "<clock 2000-01-01 12:00:00>s2";
  options.key_log_path = (dir / "keys.txt").string();
  Session session(options);
  WatchingLink link(session.typed_keys(), options.key_log_path);
  EXPECT_THROW(session.Run(link), std::runtime_error);

  // The dialog waits for the card, its port and its IRQ line: before each wait, the keys
  // pressed so far are on disk, in the syntax that replays them.
  const std::vector<pc::LoggedKey>& log = session.machine().key_log();
  ASSERT_EQ(log.size(), 2u);
  ASSERT_EQ(link.on_disk.size(), 3u);
  for (size_t n = 0; n < link.on_disk.size(); ++n) {
    const std::vector<pc::LoggedKey> first(log.begin(), log.begin() + static_cast<ptrdiff_t>(n));
    EXPECT_EQ(link.on_disk[n], FormatKeyLog(first, session.power_on())) << n << " keys";
  }
  const std::string left = ReadFile(options.key_log_path);
  EXPECT_EQ(left, FormatKeyLog(log, session.power_on()));
  EXPECT_NE(left.find(">s<at "), std::string::npos);
  const KeyScriptResult replay = ParseKeyScript(left);
  EXPECT_TRUE(replay.error.empty()) << replay.error;
  EXPECT_EQ(replay.script.timed.size(), 2u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vurmat::host
