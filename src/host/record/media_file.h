// The MKV file of a recording: its streams, packets interleaved by time, and the first write
// failure kept as one line. Written through our own file descriptor, so that an existing file
// is never replaced unless asked and a full disk reports its reason.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

extern "C" {
struct AVCodecContext;
struct AVFormatContext;
struct AVPacket;
struct AVStream;
}

namespace vurmat::host::record {

class MediaFile {
 public:
  // Creates path as a Matroska file (replacing one only when overwrite); nullptr with
  // "cannot write PATH: reason" in *error.
  static std::unique_ptr<MediaFile> Create(const std::string& path, bool overwrite,
                                           std::string* error);
  ~MediaFile();
  MediaFile(const MediaFile&) = delete;
  MediaFile& operator=(const MediaFile&) = delete;

  // Whether encoders must put their headers in the stream parameters (Matroska: yes).
  bool wants_global_header() const;
  // Adds a stream with the opened encoder's parameters; nullptr on failure (see error()).
  AVStream* AddStream(const AVCodecContext* encoder);
  // Writes the header once all streams are added; false on failure.
  bool WriteHeader();
  // Writes packet (timestamps in encoder's time base) to stream, interleaved; takes its data.
  bool Write(AVPacket* packet, const AVCodecContext* encoder, AVStream* stream);
  // Writes the trailer (durations, index) and closes the file; false if any write failed.
  bool Finish();

  // The first failure as one line, empty while all went well.
  const std::string& error() const { return error_; }
  bool failed() const { return !error_.empty(); }

 private:
  MediaFile() = default;
  bool Check(int result);
  static int WriteBytes(void* opaque, uint8_t* bytes, int size);
  static int64_t SeekBytes(void* opaque, int64_t offset, int whence);

  std::string path_;
  int fd_ = -1;
  bool created_ = false;
  int write_errno_ = 0;  // the reason the file system gave for a failed write
  AVFormatContext* format_ = nullptr;
  bool header_written_ = false;
  bool finished_ = false;
  std::string error_;
};

// Returns FFmpeg's text for an error code.
std::string FfmpegError(int code);

}  // namespace vurmat::host::record
