/*
 * Cuts interleaved stereo samples into blocks of the encoder's size and passes the resulting
 * packets to the recording's MediaFile. Create opens the encoder and adds its stream, which must
 * happen before the file's header is written. Add then encodes whole blocks and carries the
 * remainder over in pending_, while EncodeBlock stamps each block from a running frame count.
 * Finish sends the short last block and flushes the encoder, so it comes after the last Add.
 */
#include "host/record/audio_track.h"

#include <cstring>

#include "pc/taps/audio_tap.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

namespace vurmat::host::record {

namespace {
constexpr int kChannels = 2;
constexpr int kPcmBlockFrames = 1024;  // PCM takes any block; about 23 ms
}  // namespace

std::unique_ptr<AudioTrack> AudioTrack::Create(const RecordSettings& settings, MediaFile& file,
                                               std::string* error) {
  std::unique_ptr<AudioTrack> track(new AudioTrack(file));
  if (!track->Open(settings, error)) return nullptr;
  return track;
}

bool AudioTrack::Open(const RecordSettings& settings, std::string* error) {
  const bool flac = settings.audio == AudioCodec::kFlac;
  const AVCodec* codec = avcodec_find_encoder(flac ? AV_CODEC_ID_FLAC : AV_CODEC_ID_PCM_S16LE);
  encoder_ = codec ? avcodec_alloc_context3(codec) : nullptr;
  if (!encoder_) {
    if (error) *error = flac ? "no FLAC encoder" : "no PCM encoder";
    return false;
  }
  encoder_->sample_fmt = AV_SAMPLE_FMT_S16;
  encoder_->sample_rate = static_cast<int>(pc::kAudioTapRateHz);
  encoder_->time_base = AVRational{1, encoder_->sample_rate};
  const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  av_channel_layout_copy(&encoder_->ch_layout, &stereo);
  // Must be set before avcodec_open2: the encoder then puts its header in extradata, which
  // AddStream copies into the stream.
  if (file_.wants_global_header()) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int opened = avcodec_open2(encoder_, codec, nullptr);
  if (opened < 0) {
    if (error) *error = std::string("cannot open the audio encoder: ") + FfmpegError(opened);
    return false;
  }
  // Read after opening, which sets frame_size; PCM leaves it 0.
  block_frames_ = encoder_->frame_size > 0 ? encoder_->frame_size : kPcmBlockFrames;
  stream_ = file_.AddStream(encoder_);
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (!stream_ || !frame_ || !packet_) {
    if (error) *error = file_.failed() ? file_.error() : "cannot set up the audio path";
    return false;
  }
  return true;
}

// FFmpeg's free functions accept null members, so a half-finished Open cleans up here too. stream_
// belongs to the file's format context.
AudioTrack::~AudioTrack() {
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&encoder_);
}

bool AudioTrack::Add(std::span<const int16_t> stereo) {
  const size_t block = static_cast<size_t>(block_frames_) * kChannels;
  size_t used = 0;
  // With 2048-sample blocks, 500 samples pending and 5000 arriving, 1548 complete the pending
  // block, 2048 are encoded straight from the input and 1404 wait for the next call.
  if (!pending_.empty()) {
    used = std::min(block - pending_.size(), stereo.size());
    pending_.insert(pending_.end(), stereo.begin(), stereo.begin() + static_cast<ptrdiff_t>(used));
    if (pending_.size() < block) return !file_.failed();
    if (!EncodeBlock(pending_.data(), block_frames_)) return false;
    pending_.clear();
  }
  for (; stereo.size() - used >= block; used += block)
    if (!EncodeBlock(stereo.data() + used, block_frames_)) return false;
  pending_.assign(stereo.begin() + static_cast<ptrdiff_t>(used), stereo.end());
  return !file_.failed();
}

bool AudioTrack::EncodeBlock(const int16_t* stereo, int frames) {
  // Drops the previous buffer, which the encoder may still reference, so the samples below go into
  // a fresh one.
  av_frame_unref(frame_);
  frame_->format = encoder_->sample_fmt;
  frame_->sample_rate = encoder_->sample_rate;
  frame_->nb_samples = frames;
  av_channel_layout_copy(&frame_->ch_layout, &encoder_->ch_layout);
  if (av_frame_get_buffer(frame_, 0) < 0) return false;
  std::memcpy(frame_->data[0], stereo, static_cast<size_t>(frames) * kChannels * sizeof(int16_t));
  // The time base is one sample frame, so the count of frames before this block is its timestamp.
  frame_->pts = encoded_frames_;
  encoded_frames_ += frames;
  if (avcodec_send_frame(encoder_, frame_) < 0) return false;
  return Drain();
}

bool AudioTrack::Drain() {
  for (;;) {
    const int got = avcodec_receive_packet(encoder_, packet_);
    // EAGAIN means the encoder wants more input, EOF that a flush is complete; neither is an
    // error.
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return !file_.failed();
    if (got < 0) return false;
    if (!file_.Write(packet_, encoder_, stream_)) return false;
  }
}

bool AudioTrack::Finish() {
  if (!pending_.empty()) {
    if (!EncodeBlock(pending_.data(), static_cast<int>(pending_.size() / kChannels))) return false;
    pending_.clear();
  }
  // A null frame starts the flush; the encoder accepts no more sound afterwards.
  if (avcodec_send_frame(encoder_, nullptr) < 0) return !file_.failed();
  return Drain();
}

}  // namespace vurmat::host::record
