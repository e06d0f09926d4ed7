// Where the machine's DOS finds a module given by a host path: the file's own folder and its
// name there, or, for a name DOS cannot open as it stands, a private folder holding a link
// to the file under a plain name.
#pragma once

#include <filesystem>
#include <string>

namespace vurmat::host {

class ModuleFile {
 public:
  // Expects path to name an existing file; error() says why not otherwise.
  explicit ModuleFile(const std::filesystem::path& path);
  ~ModuleFile();
  ModuleFile(const ModuleFile&) = delete;
  ModuleFile& operator=(const ModuleFile&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // The folder to serve as the machine's current directory, and the name to open in it.
  const std::filesystem::path& folder() const { return folder_; }
  const std::string& dos_name() const { return dos_name_; }

 private:
  std::filesystem::path folder_;
  std::string dos_name_;
  std::filesystem::path private_folder_;  // removed with the object; empty when not made
  std::string error_;
};

// True when DOS's file service opens name in folder as this very file: a plain name (no
// path separators, drive colon or dot entries) that no other entry matches without case.
bool DosCanOpenAsIs(const std::filesystem::path& folder, const std::string& name);

}  // namespace vurmat::host
