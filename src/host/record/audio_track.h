// The audio path of a recording: the audio tap's stereo 16-bit frames, encoded as FLAC
// (lossless) or stored as PCM, in blocks of the encoder's frame size.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/record/media_file.h"
#include "host/record/record_settings.h"

extern "C" {
struct AVFrame;
struct AVPacket;
}

namespace vurmat::host::record {

class AudioTrack {
 public:
  // Opens the encoder and adds its stream to file; nullptr with a line in *error.
  static std::unique_ptr<AudioTrack> Create(const RecordSettings& settings, MediaFile& file,
                                            std::string* error);
  ~AudioTrack();
  AudioTrack(const AudioTrack&) = delete;
  AudioTrack& operator=(const AudioTrack&) = delete;

  // Appends interleaved left, right samples; false once writing failed.
  bool Add(std::span<const int16_t> stereo);
  // Encodes what is left (a shorter last block) and drains the encoder; false on failure.
  bool Finish();

 private:
  explicit AudioTrack(MediaFile& file) : file_(file) {}
  bool Open(const RecordSettings& settings, std::string* error);
  bool EncodeBlock(const int16_t* stereo, int frames);
  bool Drain();

  MediaFile& file_;
  AVCodecContext* encoder_ = nullptr;
  AVStream* stream_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  int block_frames_ = 0;
  std::vector<int16_t> pending_;  // fewer than one block
  int64_t encoded_frames_ = 0;
};

}  // namespace vurmat::host::record
