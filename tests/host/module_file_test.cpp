/*
 * Tests which host file names DOS can open directly and how ModuleFile serves the others. The
 * fixture gives each file its own name as content, so a read shows which file was really reached.
 * Names that pass stay in their folder; the rest are reached through another folder that goes away
 * with the ModuleFile object.
 */
#include "host/module/module_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace vurmat::host {
namespace {

class ModuleFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() / ("vurmat-module-file-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    // Twice.mod and twice.MOD are two files just where the file system tells case apart; elsewhere
    // the second write would replace the first.
    for (const char* name : {"plain.mod", "Twice.mod", "twice.MOD", "back\\slash.mod",
                             "drive:colon.mod", "A very long module name, with spaces.mod"})
      std::ofstream(folder_ / name) << name;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

TEST_F(ModuleFileTest, NamesDosOpensAsTheyStand) {
  struct Case {
    const char* name;
    bool as_is;
  };
  // Case alone is no obstacle: PLAIN.MOD matches plain.mod. Twice.mod fails because twice.MOD is
  // the same name to DOS, and backslash and colon are its path and drive separators.
  for (const Case& c : {Case{"plain.mod", true}, Case{"PLAIN.MOD", true},
                        Case{"A very long module name, with spaces.mod", true},
                        Case{"Twice.mod", false}, Case{"back\\slash.mod", false},
                        Case{"drive:colon.mod", false}, Case{"..", false}, Case{"", false}})
    EXPECT_EQ(DosCanOpenAsIs(folder_, c.name), c.as_is) << c.name;
}

TEST_F(ModuleFileTest, OtherNamesAreServedFromAPrivateFolder) {
  const ModuleFile plain(folder_ / "plain.mod");
  ASSERT_TRUE(plain.ok()) << plain.error();
  EXPECT_EQ(plain.folder(), folder_);
  EXPECT_EQ(plain.dos_name(), "plain.mod");
  std::filesystem::path private_folder;
  for (const char* name : {"twice.MOD", "back\\slash.mod", "drive:colon.mod"}) {
    const ModuleFile odd(folder_ / name);
    ASSERT_TRUE(odd.ok()) << odd.error();
    EXPECT_NE(odd.folder(), folder_);
    EXPECT_TRUE(DosCanOpenAsIs(odd.folder(), odd.dos_name())) << name;
    std::string content;
    std::getline(std::ifstream(odd.folder() / odd.dos_name()), content);
    EXPECT_EQ(content, name);  // the very file, not its twin
    // Kept past the loop body, where odd is destroyed, so that the check below can look for its
    // folder afterwards.
    private_folder = odd.folder();
  }
  EXPECT_FALSE(std::filesystem::exists(private_folder));  // removed with its object
}

TEST_F(ModuleFileTest, MissingFileOrAFolder) {
  const ModuleFile missing(folder_ / "none.mod");
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("no such file"), std::string::npos);
  EXPECT_FALSE(ModuleFile(folder_).ok());
}

}  // namespace
}  // namespace vurmat::host
