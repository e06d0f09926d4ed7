/*
 * Muxes encoded packets into a Matroska file through FFmpeg, with the actual writes and seeks done
 * by callbacks on a descriptor opened here. The calls run in order: Create, AddStream for each
 * track, WriteHeader, Write for the packets, then Finish. FFmpeg results go through Check, which
 * keeps the first failure in error_; from then on Write refuses packets. WriteBytes saves the
 * system's errno so that Check can report the real reason.
 */
#include "host/record/media_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace vurmat::host::record {

namespace {
// Bytes collect here before WriteBytes runs, so a full disk may show up some packets after the one
// that met it.
constexpr int kIoBufferBytes = 1 << 16;
}  // namespace

std::string FfmpegError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

std::unique_ptr<MediaFile> MediaFile::Create(const std::string& path, bool overwrite,
                                             std::string* error) {
  // Failures are reported as one line of ours, not as FFmpeg's log.
  av_log_set_level(AV_LOG_QUIET);
  std::unique_ptr<MediaFile> file(new MediaFile());
  file->path_ = path;
  // O_EXCL makes the existence check and the creation one step, so a file appearing in between is
  // not overwritten.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (overwrite ? O_TRUNC : O_EXCL);
  file->fd_ = open(path.c_str(), flags, 0666);
  file->created_ = !overwrite;  // O_EXCL: the file is new
  if (file->fd_ < 0) {
    // Saved at once, since building the message may change errno.
    const int reason = errno;
    if (error)
      *error = reason == EEXIST ? path + " exists; --force replaces it"
                                : "cannot write " + path + ": " + std::strerror(reason);
    return nullptr;
  }
  const AVOutputFormat* mkv = av_guess_format("matroska", nullptr, nullptr);
  if (!file->Check(avformat_alloc_output_context2(&file->format_, mkv, nullptr, path.c_str()))) {
    if (error) *error = file->error_;
    return nullptr;
  }
  // FFmpeg may replace this buffer later, so it must come from av_malloc, and the destructor frees
  // pb->buffer instead of this pointer.
  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
  file->format_->pb = avio_alloc_context(buffer, kIoBufferBytes, 1, file.get(), nullptr,
                                         &MediaFile::WriteBytes, &MediaFile::SeekBytes);
  if (!file->format_->pb) {
    av_free(buffer);
    if (error) *error = "cannot write " + path + ": out of memory";
    return nullptr;
  }
  return file;
}

// avformat_free_context does not free a caller's own pb, and avio_context_free leaves its buffer,
// so each is freed separately, innermost first.
MediaFile::~MediaFile() {
  if (format_) {
    if (format_->pb) {
      av_freep(&format_->pb->buffer);
      avio_context_free(&format_->pb);
    }
    avformat_free_context(format_);
  }
  if (fd_ >= 0) {
    close(fd_);
    // A file of our own making that never got its header is no recording: leave none.
    if (created_ && !header_written_) unlink(path_.c_str());
  }
}

// Zero and positive results count as success. Later failures return false but leave the first line
// in place.
bool MediaFile::Check(int result) {
  if (result >= 0) return true;
  // A failed write of ours says why; FFmpeg then only knows that it failed.
  if (error_.empty())
    error_ = "cannot write " + path_ + ": " +
             (write_errno_ ? std::string(std::strerror(write_errno_)) : FfmpegError(result));
  return false;
}

int MediaFile::WriteBytes(void* opaque, uint8_t* bytes, int size) {
  auto* file = static_cast<MediaFile*>(opaque);
  int done = 0;
  // write may take only part: if 40000 of 65536 bytes go out, the loop continues with the other
  // 25536. A result of 0 sets no errno, so it is reported as a full disk.
  while (done < size) {
    const ssize_t n = write(file->fd_, bytes + done, static_cast<size_t>(size - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      file->write_errno_ = n < 0 ? errno : ENOSPC;
      return AVERROR(file->write_errno_);
    }
    done += static_cast<int>(n);
  }
  return size;
}

int64_t MediaFile::SeekBytes(void* opaque, int64_t offset, int whence) {
  auto* file = static_cast<MediaFile*>(opaque);
  // A size query must not move the write position, so it is restored after looking at the end.
  if (whence == AVSEEK_SIZE) {
    const off_t here = lseek(file->fd_, 0, SEEK_CUR);
    const off_t end = lseek(file->fd_, 0, SEEK_END);
    lseek(file->fd_, here, SEEK_SET);
    return end;
  }
  // AVSEEK_FORCE is FFmpeg's own flag and means nothing to lseek.
  const off_t at = lseek(file->fd_, offset, whence & ~AVSEEK_FORCE);
  return at < 0 ? AVERROR(errno) : at;
}

bool MediaFile::wants_global_header() const {
  return format_->oformat->flags & AVFMT_GLOBALHEADER;
}

AVStream* MediaFile::AddStream(const AVCodecContext* encoder) {
  AVStream* stream = avformat_new_stream(format_, nullptr);
  if (!stream) {
    Check(AVERROR(ENOMEM));
    return nullptr;
  }
  if (!Check(avcodec_parameters_from_context(stream->codecpar, encoder))) return nullptr;
  // Only a proposal: avformat_write_header may choose another time base, so Write rescales each
  // packet.
  stream->time_base = encoder->time_base;
  stream->sample_aspect_ratio = encoder->sample_aspect_ratio;
  if (encoder->codec_type == AVMEDIA_TYPE_VIDEO) {
    // Takes one tick of the encoder's time base as one picture, so a base of 1/70 gives 70 frames
    // a second.
    stream->avg_frame_rate = av_inv_q(encoder->time_base);
    stream->r_frame_rate = stream->avg_frame_rate;
  }
  return stream;
}

bool MediaFile::WriteHeader() {
  header_written_ = Check(avformat_write_header(format_, nullptr));
  return header_written_;
}

// The packet comes back empty on success and on failure, so the caller can reuse it.
bool MediaFile::Write(AVPacket* packet, const AVCodecContext* encoder, AVStream* stream) {
  if (failed()) {
    av_packet_unref(packet);
    return false;
  }
  // For example, timestamp 24000 in a 1/48000 time base becomes 500 in a stream counting
  // milliseconds.
  av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
  packet->stream_index = stream->index;
  if (!Check(av_interleaved_write_frame(format_, packet))) return false;
  // The muxer can return success while the I/O layer has recorded a failed write, so both are
  // checked.
  return Check(format_->pb->error);
}

bool MediaFile::Finish() {
  if (finished_) return !failed();
  finished_ = true;
  if (header_written_) {
    // After a failed write the trailer cannot go to the file; what was written stays playable.
    if (!failed()) Check(av_write_trailer(format_));
    // Pushes out what is still buffered, which can itself fail; hence the check after it.
    avio_flush(format_->pb);
    Check(format_->pb->error);
  }
  if (fd_ >= 0) {
    // close may report a delayed write error. Setting fd_ to -1 keeps the destructor from closing
    // it again.
    if (close(fd_) != 0 && error_.empty())
      error_ = "cannot write " + path_ + ": " + std::strerror(errno);
    fd_ = -1;
  }
  return !failed();
}

}  // namespace vurmat::host::record
