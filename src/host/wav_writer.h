// A WAV file of 16-bit PCM frames, written as they come: the header first with sizes that
// grow, the sizes fixed when the file is finished. Samples are gathered into large writes
// (a small write costs the kernel about as much as a large one).
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace vurmat::host {

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Creates path and writes the header; false (with error()) when it cannot be written.
  bool Open(const std::string& path, int rate_hz, int channels);
  // Appends interleaved samples (a whole number of frames expected); false once a write failed
  // (a failure shows when the gathered bytes go out, at the latest in Finish).
  bool Write(std::span<const int16_t> samples);
  // Writes the final sizes and closes the file; false if any write since Open failed.
  bool Finish();

  bool is_open() const { return file_ != nullptr; }
  int64_t frames_written() const { return frames_; }
  // The first failure, as "cannot write PATH: reason"; empty while all went well.
  const std::string& error() const { return error_; }

 private:
  static constexpr size_t kGatherBytes = 1 << 20;
  // The file's blocks are reserved this far ahead of the data (where the file system can):
  // then a write only copies, without allocating blocks page by page.
  static constexpr int64_t kReserveBytes = 16 << 20;
  void Fail(const char* what);
  bool WriteGathered();
  void ReleaseReserve();

  std::FILE* file_ = nullptr;
  std::string path_;
  int channels_ = 2;
  int sample_rate_hz_ = 0;
  int64_t frames_ = 0;
  int64_t data_bytes_ = 0;
  int64_t file_bytes_ = 0;         // handed to the file so far, header included
  int64_t reserved_bytes_ = 0;     // blocks reserved from the start of the file
  std::vector<uint8_t> gathered_;  // data bytes not yet handed to the file
  std::string error_;
};

}  // namespace vurmat::host
