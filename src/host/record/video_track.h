// The video path of a recording: each frame snapshot drawn as the monitor shows it (the text
// screen with the console font, mode 13h through the DAC), scaled sharp to the recording's
// 4:3 size (or put on the raw raster), converted and encoded, one packet per VGA frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/picture/console_font.h"
#include "host/picture/rgb_image.h"
#include "host/picture/sharp_scale.h"
#include "host/record/media_file.h"
#include "host/record/record_settings.h"
#include "pc/vga/frame_snapshot.h"

extern "C" {
struct AVFrame;
struct AVPacket;
struct SwsContext;
}

namespace vurmat::host::record {

// Returns the picture size of a recording with these settings.
picture::Size RecordedSize(const RecordSettings& settings);

class VideoTrack {
 public:
  // Opens the encoder and adds its stream to file; nullptr with a line in *error.
  static std::unique_ptr<VideoTrack> Create(const RecordSettings& settings, MediaFile& file,
                                            std::string* error);
  ~VideoTrack();
  VideoTrack(const VideoTrack&) = delete;
  VideoTrack& operator=(const VideoTrack&) = delete;

  // Encodes frame as the recording's frame number index (0, 1, ...; a gap repeats the
  // previous picture); false once writing failed.
  bool Add(const pc::FrameSnapshot& frame, int64_t index);
  // Drains the encoder; false once writing failed.
  bool Finish();

 private:
  VideoTrack(MediaFile& file, picture::ConsoleFont font) : file_(file), font_(std::move(font)) {}
  bool Open(const RecordSettings& settings, std::string* error);
  bool EncodePicture(int64_t index);
  bool Drain();

  MediaFile& file_;
  picture::ConsoleFont font_;
  AVCodecContext* encoder_ = nullptr;
  AVStream* stream_ = nullptr;
  SwsContext* convert_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVPacket* last_packet_ = nullptr;  // an intra-only codec's packet, sent again for a same picture
  bool intra_only_ = false;
  picture::Size size_{};
  picture::SharpScaler scaler_;
  picture::RgbImage drawn_;
  picture::RgbImage scaled_;
  std::unique_ptr<pc::FrameSnapshot> previous_;
  int64_t next_index_ = 0;
};

}  // namespace vurmat::host::record
