// What a recording is made of: an MKV file, its video codec and picture size, its audio codec.
#pragma once

#include <string>

namespace vurmat::host::record {

enum class VideoCodec { kFfv1, kH264 };
enum class AudioCodec { kFlac, kPcm };

// The picture of a raw recording: both modes on one raster by whole-number repetition
// (mode 13h 9 x 2, text 4 x 1), since one stream has one size; shown at 4:3.
inline constexpr int kRawWidth = 2880;
inline constexpr int kRawHeight = 400;

struct RecordSettings {
  std::string path;
  VideoCodec video = VideoCodec::kFfv1;
  AudioCodec audio = AudioCodec::kFlac;
  bool raw = false;  // the raw raster instead of width x height
  int width = 1440;  // the sharp 4:3 picture
  int height = 1080;
  bool overwrite = false;  // replace an existing file
};

}  // namespace vurmat::host::record
