// DOS's read-only file service over one host folder, the program's current directory.
// Names are matched case-insensitively, as DOS does; a name with a path in it is refused.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace vurmat::pc {

// DOS error codes.
inline constexpr uint16_t kDosFileNotFound = 2;
inline constexpr uint16_t kDosPathNotFound = 3;
inline constexpr uint16_t kDosTooManyOpenFiles = 4;
inline constexpr uint16_t kDosAccessDenied = 5;
inline constexpr uint16_t kDosInvalidHandle = 6;

class DosFiles {
 public:
  explicit DosFiles(std::filesystem::path directory);
  ~DosFiles();
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  struct OpenResult {
    int handle = -1;       // >= 5 when opened
    uint16_t error = 0;    // a DOS error code when not
  };
  OpenResult Open(const std::string& name);

  // Reads up to buffer.size() bytes; returns the count read, or -1 for a bad handle.
  int64_t Read(int handle, std::span<uint8_t> buffer);
  // Returns false for a bad handle or a host seek failure.
  bool Seek(int handle, uint32_t position);
  // Returns the file's size, or -1 for a bad handle.
  int64_t Size(int handle);
  bool Close(int handle);

  // Every name the program asked to open, in order, whether or not it was found.
  const std::vector<std::string>& open_requests() const { return open_requests_; }

 private:
  std::filesystem::path directory_;
  std::map<int, std::FILE*> open_;
  std::vector<std::string> open_requests_;
};

}  // namespace vurmat::pc
