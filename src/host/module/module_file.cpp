/*
 * Gives a host file a folder and name that DOS can open. The constructor keeps the real ones when
 * DosCanOpenAsIs agrees, and otherwise links the file into a new temporary folder, which the
 * destructor removes.
 */
#include "host/module/module_file.h"

#include <unistd.h>

#include <cctype>
#include <system_error>

namespace vurmat::host {

namespace {

constexpr const char* kPlainName = "MODULE.MOD";

bool SameWithoutCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

bool DosCanOpenAsIs(const std::filesystem::path& folder, const std::string& name) {
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of("/\\:") != std::string::npos)
    return false;
  std::error_code ec;
  int matches = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (SameWithoutCase(entry.path().filename().string(), name)) ++matches;
  // Song.mod beside SONG.MOD counts as two matches, so neither can be opened by name; a folder
  // that cannot be listed also fails.
  return !ec && matches == 1;
}

ModuleFile::ModuleFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error_ = "cannot open " + path.string() + ": " +
             (std::filesystem::exists(path, ec) ? "not a file" : "no such file");
    return;
  }
  // The link needs an absolute target, as a relative one would be looked up from the temporary
  // folder.
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  folder_ = absolute.parent_path();
  dos_name_ = absolute.filename().string();
  if (DosCanOpenAsIs(folder_, dos_name_)) return;
  std::string pattern =
      (std::filesystem::temp_directory_path(ec) / "vurmat-module-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    error_ = "cannot make a folder for " + path.string();
    return;
  }
  // Set before linking, so the destructor removes the folder even if the link fails.
  private_folder_ = pattern;
  std::filesystem::create_symlink(absolute, private_folder_ / kPlainName, ec);
  if (ec) {
    error_ = "cannot link " + path.string() + ": " + ec.message();
    return;
  }
  folder_ = private_folder_;
  dos_name_ = kPlainName;
}

ModuleFile::~ModuleFile() {
  if (private_folder_.empty()) return;
  std::error_code ec;
  // Deletes the link itself, not the module it points to.
  std::filesystem::remove_all(private_folder_, ec);
}

}  // namespace vurmat::host
