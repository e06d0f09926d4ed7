// Every kept finding of the fuzz targets, replayed through the same checks: the promise holds
// and the outcome is the one recorded beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "checks/input_checks.h"

namespace vurmat::checks {
namespace {

const std::filesystem::path kFolder = std::filesystem::path(VURMAT_TEST_FIXTURES_DIR) / "regress";
constexpr char kManifest[] = "cases.txt";

// One manifest line, split as "parser file | outcome | found". The outcome is compared word for
// word with what the check returns; found only labels a failure.
struct KeptInput {
  std::string parser;
  std::string file;
  std::string outcome;
  std::string found;
};

// Strips blanks and tabs at both ends. Text of nothing but blanks returns early, since substr from
// npos would throw.
std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The manifest's lines; a line it cannot read becomes a case whose parser is "unreadable".
std::vector<KeptInput> ReadManifest() {
  std::vector<KeptInput> cases;
  std::ifstream in(kFolder / kManifest);
  for (std::string line; std::getline(in, line);) {
    // The empty test has to come first, as it keeps [0] away from an empty string.
    if (Trim(line).empty() || Trim(line)[0] == '#') continue;
    const size_t bar1 = line.find('|');
    // A missing first bar is passed on as npos; searching from npos + 1 would wrap to 0 and start
    // again at the front.
    const size_t bar2 = bar1 == std::string::npos ? bar1 : line.find('|', bar1 + 1);
    const std::string head = Trim(line.substr(0, bar1));
    const size_t space = head.find_first_of(" \t");
    if (bar2 == std::string::npos || space == std::string::npos) {
      // The whole line takes the place of the file name, so the replay fails on it and shows the
      // text instead of dropping the line silently.
      cases.push_back({"unreadable", line, "", ""});
      continue;
    }
    // For "picture a.pcx | error 100 | cut short", the head "picture a.pcx" splits at its first
    // blank and the rest between and after the bars. Further bars stay in the last field.
    cases.push_back({head.substr(0, space), Trim(head.substr(space)),
                     Trim(line.substr(bar1 + 1, bar2 - bar1 - 1)), Trim(line.substr(bar2 + 1))});
  }
  return cases;
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class KeptInputs : public ::testing::TestWithParam<KeptInput> {};

TEST_P(KeptInputs, KeepTheirPromiseAndOutcome) {
  const KeptInput& c = GetParam();
  SCOPED_TRACE(c.file + ": " + c.found);
  // ReadBytes gives an empty vector for a file it cannot open, which would pass for a real empty
  // input; a missing file has to stop the test here.
  ASSERT_TRUE(std::filesystem::is_regular_file(kFolder / c.file));
  const std::vector<uint8_t> bytes = ReadBytes(kFolder / c.file);
  CheckResult result;
  if (c.parser == "picture") {
    result = CheckPicture(bytes);
  } else if (c.parser == "module") {
    result = CheckModule(bytes, {.ticks = 10'000});  // as the engine's fuzz target plays
  } else if (c.parser == "keys") {
    result = CheckKeyScript(std::string(bytes.begin(), bytes.end()));
  } else if (c.parser == "terminal") {
    result = CheckTerminalInput(bytes);
  } else {
    // Reached for a mistyped parser as well as for "unreadable", so no kept case is skipped.
    FAIL() << "no parser " << c.parser;
  }
  // An empty fault means that the promise held. The outcome is compared as well, so a changed
  // result shows even when no promise is broken.
  EXPECT_EQ(result.fault, "");
  EXPECT_EQ(result.outcome, c.outcome);
}

INSTANTIATE_TEST_SUITE_P(Regress, KeptInputs, ::testing::ValuesIn(ReadManifest()),
                         [](const auto& param_info) {
                           // Googletest takes only letters, digits and underscores in a test name.
                           // Two files that differ only in other characters, such as a-b.pcx and
                           // a_b.pcx, would get the same name, which it rejects.
                           std::string name = param_info.param.file;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// A file put into the folder without a line of its own would never be replayed.
TEST(KeptInputsManifest, NamesEveryFileOnce) {
  // A multiset, so that a file listed twice counts 2 and fails the check for exactly one line.
  std::multiset<std::string> listed;
  for (const KeptInput& c : ReadManifest()) listed.insert(c.file);
  std::set<std::string> present;
  for (const auto& entry : std::filesystem::directory_iterator(kFolder))
    if (entry.path().filename() != kManifest) present.insert(entry.path().filename().string());
  for (const std::string& file : present) EXPECT_EQ(listed.count(file), 1u) << file;
  // The other direction: a line whose file is gone from the folder.
  for (const std::string& file : listed) EXPECT_TRUE(present.contains(file)) << file;
}

}  // namespace
}  // namespace vurmat::checks
