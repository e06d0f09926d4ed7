#include "host/wav_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <vector>

#include "base/endian.h"

namespace vurmat::host {

namespace {

constexpr int kHeaderBytes = 44;
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kBitsPerSample = 16;
// The RIFF size field is 32 bits: past this the sizes stay at the largest whole frame count.
constexpr int64_t kMaxDataBytes = 0xFFFF'FFFFll - (kHeaderBytes - 8);

std::vector<uint8_t> Header(int rate_hz, int channels, uint32_t data_bytes) {
  std::vector<uint8_t> h;
  const auto tag = [&h](const char* four) {
    for (int i = 0; i < 4; ++i) h.push_back(static_cast<uint8_t>(four[i]));
  };
  const uint16_t block_align = static_cast<uint16_t>(channels * kBitsPerSample / 8);
  tag("RIFF");
  base::AppendLe32(h, data_bytes + (kHeaderBytes - 8));
  tag("WAVE");
  tag("fmt ");
  base::AppendLe32(h, 16);
  base::AppendLe16(h, kFormatPcm);
  base::AppendLe16(h, static_cast<uint16_t>(channels));
  base::AppendLe32(h, static_cast<uint32_t>(rate_hz));
  base::AppendLe32(h, static_cast<uint32_t>(rate_hz) * block_align);
  base::AppendLe16(h, block_align);
  base::AppendLe16(h, kBitsPerSample);
  tag("data");
  base::AppendLe32(h, data_bytes);
  return h;
}

}  // namespace

WavWriter::~WavWriter() {
  if (!file_) return;
  ReleaseReserve();
  std::fclose(file_);
}

void WavWriter::ReleaseReserve() {
  // The reserved blocks past the data go back to the file system; after a failed write the
  // file may be shorter than what was handed to it, and is left as it is.
  if (error_.empty() && reserved_bytes_ > file_bytes_ && std::fflush(file_) == 0)
    (void)ftruncate(fileno(file_), file_bytes_);
}

void WavWriter::Fail(const char* what) {
  if (error_.empty()) error_ = "cannot write " + path_ + ": " + what;
}

bool WavWriter::Open(const std::string& path, int rate_hz, int channels) {
  path_ = path;
  channels_ = channels;
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    Fail(std::strerror(errno));
    return false;
  }
  // Unbuffered: the gathered bytes go out in one write each, not through stdio's small buffer.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  // Until Finish, the sizes say "as long as the data goes": the largest a reader accepts. The
  // header goes out with the first gathered samples.
  gathered_ = Header(rate_hz, channels, static_cast<uint32_t>(kMaxDataBytes));
  gathered_.reserve(kGatherBytes + kGatherBytes / 8);
  sample_rate_hz_ = rate_hz;
  return true;
}

bool WavWriter::Write(std::span<const int16_t> samples) {
  if (!file_ || !error_.empty()) return false;
  if constexpr (std::endian::native == std::endian::little) {  // the file's order already
    const auto* bytes = reinterpret_cast<const uint8_t*>(samples.data());
    gathered_.insert(gathered_.end(), bytes, bytes + samples.size_bytes());
  } else {
    for (const int16_t s : samples) base::AppendLe16(gathered_, static_cast<uint16_t>(s));
  }
  data_bytes_ += static_cast<int64_t>(samples.size() * 2);
  frames_ += static_cast<int64_t>(samples.size()) / channels_;
  return gathered_.size() < kGatherBytes || WriteGathered();
}

bool WavWriter::WriteGathered() {
  if (gathered_.empty()) return error_.empty();
  file_bytes_ += static_cast<int64_t>(gathered_.size());
  if (file_bytes_ > reserved_bytes_) {
    // Beyond the file's end, so its size stays the data's; a file system that cannot reserve
    // (or a pipe) just allocates as the writes come.
    (void)fallocate(fileno(file_), FALLOC_FL_KEEP_SIZE, reserved_bytes_, kReserveBytes);
    reserved_bytes_ += kReserveBytes;
  }
  if (std::fwrite(gathered_.data(), 1, gathered_.size(), file_) != gathered_.size())
    Fail(std::strerror(errno));
  gathered_.clear();
  return error_.empty();
}

bool WavWriter::Finish() {
  if (!file_) return false;
  WriteGathered();
  if (error_.empty()) {
    const int64_t frame_bytes = channels_ * kBitsPerSample / 8;
    const int64_t sized = std::min(data_bytes_, kMaxDataBytes / frame_bytes * frame_bytes);
    const std::vector<uint8_t> h = Header(sample_rate_hz_, channels_, static_cast<uint32_t>(sized));
    if (std::fseek(file_, 0, SEEK_SET) != 0 ||
        std::fwrite(h.data(), 1, h.size(), file_) != h.size())
      Fail(std::strerror(errno));
  }
  ReleaseReserve();
  if (std::fclose(file_) != 0) Fail(std::strerror(errno));
  file_ = nullptr;
  return error_.empty();
}

}  // namespace vurmat::host
