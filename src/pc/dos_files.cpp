/*
 * Serves file requests from one host folder through small integer handles that map to open C
 * streams. Open checks the name, finds it by scanning the folder and hands out a handle; the other
 * calls look that handle up and report failure when it is unknown. The object owns the streams,
 * and its destructor closes those still open.
 */
#include "pc/dos_files.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace vurmat::pc {

namespace {

constexpr int kFirstHandle = 5;  // 0..4 are the standard devices
constexpr int kMaxOpenFiles = 15;

std::string Upper(std::string s) {
  // The cast to unsigned char matters because toupper is undefined for negative values other than
  // EOF.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

DosFiles::DosFiles(std::filesystem::path directory) : directory_(std::move(directory)) {}

DosFiles::~DosFiles() {
  for (auto& [handle, file] : open_) std::fclose(file);
}

DosFiles::OpenResult DosFiles::Open(const std::string& name) {
  // Recorded before the checks, so refused names are listed too.
  open_requests_.push_back(name);
  if (name.empty() || name.find_first_of("/\\:") != std::string::npos || name == "." ||
      name == "..")
    return {-1, kDosPathNotFound};
  if (static_cast<int>(open_.size()) >= kMaxOpenFiles) return {-1, kDosTooManyOpenFiles};
  std::error_code ec;
  std::filesystem::path found;
  // The first match wins, so among host names that differ only in case the folder's iteration
  // order decides.
  for (const auto& entry : std::filesystem::directory_iterator(directory_, ec)) {
    if (Upper(entry.path().filename().string()) == Upper(name)) {
      found = entry.path();
      break;
    }
  }
  if (ec) return {-1, kDosPathNotFound};
  if (found.empty()) return {-1, kDosFileNotFound};
  // A matching subfolder ends here, with access denied.
  if (!std::filesystem::is_regular_file(found, ec)) return {-1, kDosAccessDenied};
  std::FILE* file = std::fopen(found.c_str(), "rb");
  if (!file) return {-1, kDosAccessDenied};
  // Takes the lowest free handle: with 5 and 7 open, the next is 6. The limit of 15 files keeps
  // handles within 5..19.
  int handle = kFirstHandle;
  while (open_.count(handle)) ++handle;
  open_[handle] = file;
  return {handle, 0};
}

int64_t DosFiles::Read(int handle, std::span<uint8_t> buffer) {
  auto it = open_.find(handle);
  if (it == open_.end()) return -1;
  // A short count, or 0, is the normal result at the end of the file.
  return static_cast<int64_t>(std::fread(buffer.data(), 1, buffer.size(), it->second));
}

bool DosFiles::Seek(int handle, uint32_t position) {
  auto it = open_.find(handle);
  if (it == open_.end()) return false;
  return std::fseek(it->second, static_cast<long>(position), SEEK_SET) == 0;
}

int64_t DosFiles::Size(int handle) {
  auto it = open_.find(handle);
  if (it == open_.end()) return -1;
  // The position is saved and put back, so asking for the size does not disturb the next Read.
  const long here = std::ftell(it->second);
  std::fseek(it->second, 0, SEEK_END);
  const long size = std::ftell(it->second);
  std::fseek(it->second, here, SEEK_SET);
  return size;
}

bool DosFiles::Close(int handle) {
  auto it = open_.find(handle);
  if (it == open_.end()) return false;
  std::fclose(it->second);
  // Erasing the entry frees the number for reuse and keeps the destructor from closing the stream
  // again.
  open_.erase(it);
  return true;
}

}  // namespace vurmat::pc
