/*
 * Turns VGA frame snapshots into an encoded video stream, lossless FFV1 or H.264. Create loads the
 * font and has Open build the encoder, converter and buffers. Add draws, scales and converts a
 * changed picture into frame_; EncodePicture and Drain then pass packets to the MediaFile.
 * previous_ and last_packet_ carry the last picture from call to call, so that a repeat skips the
 * drawing and, with FFV1, the encoding too. Finish has to follow the last Add, because the encoder
 * may still hold frames back.
 */
#include "host/record/video_track.h"

#include <algorithm>
#include <thread>

#include "host/picture/frame_render.h"
#include "host/record/frame_timing.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace vurmat::host::record {

namespace {

// Encoder threads: enough to keep up, leaving the rest of a shared machine alone.
constexpr unsigned kMaxEncoderThreads = 8;
// H.264 for sharing: a keyframe every two seconds or so, visually lossless quality.
constexpr int kH264KeyframeFrames = 140;

}  // namespace

picture::Size RecordedSize(const RecordSettings& settings) {
  return settings.raw ? picture::Size{kRawWidth, kRawHeight}
                      : picture::Size{settings.width, settings.height};
}

// Loads the font first, as the constructor needs it. When Open fails halfway, destroying the track
// frees what had been allocated.
std::unique_ptr<VideoTrack> VideoTrack::Create(const RecordSettings& settings, MediaFile& file,
                                               std::string* error) {
  picture::ConsoleFontResult font = picture::LoadConsoleFont(picture::DefaultConsoleFontPath());
  if (!font.font) {
    if (error) *error = font.error;
    return nullptr;
  }
  std::unique_ptr<VideoTrack> track(new VideoTrack(file, *font.font));
  if (!track->Open(settings, error)) return nullptr;
  return track;
}

bool VideoTrack::Open(const RecordSettings& settings, std::string* error) {
  const bool ffv1 = settings.video == VideoCodec::kFfv1;
  const AVCodec* codec = avcodec_find_encoder_by_name(ffv1 ? "ffv1" : "libx264");
  encoder_ = codec ? avcodec_alloc_context3(codec) : nullptr;
  if (!encoder_) {
    if (error) *error = std::string("no ") + (ffv1 ? "FFV1" : "H.264 (libx264)") + " encoder";
    return false;
  }
  size_ = RecordedSize(settings);
  const FramePeriod period = VgaFramePeriod();
  encoder_->width = size_.width;
  encoder_->height = size_.height;
  // One tick is one VGA frame, so a packet's pts is simply the frame index.
  encoder_->time_base = AVRational{static_cast<int>(period.num), static_cast<int>(period.den)};
  encoder_->framerate = av_inv_q(encoder_->time_base);
  // Shown at 4:3 whatever the raster: the pixels' own aspect goes into the file.
  av_reduce(&encoder_->sample_aspect_ratio.num, &encoder_->sample_aspect_ratio.den,
            int64_t{4} * size_.height, int64_t{3} * size_.width, INT32_MAX);
  // hardware_concurrency returns 0 when it does not know: 0 gives 1 thread, 64 gives 8.
  encoder_->thread_count =
      static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kMaxEncoderThreads));
  AVPixelFormat pixels = AV_PIX_FMT_BGR0;
  // The conversion changes no sizes, so point sampling only reorders bytes and loses nothing.
  int sws_flags = SWS_POINT;
  if (ffv1) {
    // Lossless RGB; every frame a keyframe (no context carried over), so that a frame's
    // packet stands alone and an unchanged picture can reuse it; slices for the threads;
    // the range coder with its own state tables.
    intra_only_ = true;
    encoder_->gop_size = 1;
    encoder_->level = 3;
    // Frame threading could hold packets back for later calls, and last_packet_ might then not
    // belong to the newest picture.
    encoder_->thread_type = FF_THREAD_SLICE;
    av_opt_set_int(encoder_->priv_data, "slices", 16, 0);
    av_opt_set_int(encoder_->priv_data, "slicecrc", 1, 0);
    av_opt_set(encoder_->priv_data, "coder", "range_tab", 0);  // about 15 % smaller than Rice
  } else {
    pixels = AV_PIX_FMT_YUV420P;
    sws_flags = SWS_BICUBIC | SWS_ACCURATE_RND;
    encoder_->gop_size = kH264KeyframeFrames;
    encoder_->colorspace = AVCOL_SPC_BT709;
    encoder_->color_primaries = AVCOL_PRI_BT709;
    encoder_->color_trc = AVCOL_TRC_BT709;
    encoder_->color_range = AVCOL_RANGE_MPEG;
    av_opt_set(encoder_->priv_data, "preset", "medium", 0);
    av_opt_set(encoder_->priv_data, "crf", "18", 0);
  }
  encoder_->pix_fmt = pixels;
  // Must be set before avcodec_open2, which produces the codec's global header.
  if (file_.wants_global_header()) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int opened = avcodec_open2(encoder_, codec, nullptr);
  if (opened < 0) {
    if (error) *error = std::string("cannot open the video encoder: ") + FfmpegError(opened);
    return false;
  }
  stream_ = file_.AddStream(encoder_);
  convert_ = sws_getContext(size_.width, size_.height, AV_PIX_FMT_RGB24, size_.width, size_.height,
                            pixels, sws_flags, nullptr, nullptr, nullptr);
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  last_packet_ = av_packet_alloc();
  if (!stream_ || !convert_ || !frame_ || !packet_ || !last_packet_) {
    if (error) *error = file_.failed() ? file_.error() : "cannot set up the video path";
    return false;
  }
  if (!ffv1) {
    // The matrix has to match the BT.709 tags set above, or players show shifted colours. The 1
    // and 0 mean full-range RGB in and limited-range YUV out; 1 << 16 is a contrast and saturation
    // of 1.0 in 16.16 fixed point.
    const int* rgb = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(convert_, rgb, 1, rgb, 0, 0, 1 << 16, 1 << 16);
  }
  frame_->format = pixels;
  frame_->width = size_.width;
  frame_->height = size_.height;
  frame_->color_range = encoder_->color_range;
  frame_->colorspace = encoder_->colorspace;
  frame_->sample_aspect_ratio = encoder_->sample_aspect_ratio;
  if (av_frame_get_buffer(frame_, 0) < 0) {
    if (error) *error = "cannot set up the video path: out of memory";
    return false;
  }
  return true;
}

VideoTrack::~VideoTrack() {
  av_packet_free(&last_packet_);
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  sws_freeContext(convert_);
  avcodec_free_context(&encoder_);
}

// After frame 4, a call with index 7 encodes the old picture as 5 and 6, then this one as 7.
bool VideoTrack::Add(const pc::FrameSnapshot& frame, int64_t index) {
  if (index < next_index_) return !file_.failed();  // already in the stream
  const bool same = previous_ && picture::SamePicture(*previous_, frame);
  // A skipped frame number shows what was on screen before it.
  while (previous_ && next_index_ < index)
    if (!EncodePicture(next_index_)) return false;
  if (!same) {
    picture::RenderFrameInto(frame, font_, drawn_);
    scaler_.Scale(drawn_, size_.width, size_.height, scaled_);
    // An encoder with lookahead may still refer to these pixels; they are then copied first, so
    // that a queued picture does not change.
    if (av_frame_make_writable(frame_) < 0) return false;
    const uint8_t* source[1] = {scaled_.rgb.data()};
    const int source_stride[1] = {scaled_.width * 3};
    sws_scale(convert_, source, source_stride, 0, size_.height, frame_->data, frame_->linesize);
    // Emptied so that EncodePicture encodes the new picture instead of repeating the old packet.
    av_packet_unref(last_packet_);
    if (!previous_) previous_ = std::make_unique<pc::FrameSnapshot>();
    *previous_ = frame;
  }
  // Matters for the first frame, where the loop above does not run: a recording whose first index
  // is 5 starts at 5.
  next_index_ = index;
  return EncodePicture(index) && !file_.failed();
}

bool VideoTrack::EncodePicture(int64_t index) {
  next_index_ = index + 1;
  if (intra_only_ && last_packet_->size > 0) {
    av_packet_ref(packet_, last_packet_);
    packet_->pts = packet_->dts = index;
    packet_->duration = 1;
    return file_.Write(packet_, encoder_, stream_);
  }
  frame_->pts = index;
  if (avcodec_send_frame(encoder_, frame_) < 0) return false;
  return Drain();
}

bool VideoTrack::Drain() {
  for (;;) {
    const int got = avcodec_receive_packet(encoder_, packet_);
    // EAGAIN means the encoder wants more frames first, EOF that it is flushed; neither is a
    // failure. H.264 may give no packet for one frame and several after a later one.
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return !file_.failed();
    if (got < 0) return false;
    packet_->duration = 1;
    if (intra_only_) {
      av_packet_unref(last_packet_);
      av_packet_ref(last_packet_, packet_);
    }
    if (!file_.Write(packet_, encoder_, stream_)) return false;
  }
}

bool VideoTrack::Finish() {
  // The null frame starts the flush. A repeated call cannot send it again and just returns the
  // file's state.
  if (avcodec_send_frame(encoder_, nullptr) < 0) return !file_.failed();
  return Drain();
}

}  // namespace vurmat::host::record
