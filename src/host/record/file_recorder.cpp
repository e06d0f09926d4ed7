/*
 * Lines up pictures and sound on the machine thread and encodes them on a worker thread. OnFrame
 * and OnAudio turn their input into Items; sound waits in held_ until a frame covers it, then
 * ReleaseAudio queues it. Push and Work share the queue under mutex_, and the worker alone uses
 * the tracks and the file once it runs. A failure is stored by Fail and makes both sides ignore
 * later input. Finish queues a last Item and joins the worker, which flushes the tracks before
 * closing the file.
 */
#include "host/record/file_recorder.h"

#include <algorithm>
#include <type_traits>

#include "host/record/audio_track.h"
#include "host/record/frame_timing.h"
#include "host/record/media_file.h"
#include "host/record/recorder_module.h"
#include "host/record/video_track.h"

namespace vurmat::host::record {

namespace {
// Frames waiting for the encoder before the machine waits for it (about 1 MB of snapshots).
constexpr int kMaxQueuedFrames = 16;
constexpr size_t kChannels = 2;
}  // namespace

// The order matters: both tracks add their streams before the header is written, and the worker
// starts last, when everything it uses is in place. On an early return no thread exists, so the
// destructor skips Finish.
std::unique_ptr<FileRecorder> FileRecorder::Start(const RecordSettings& settings,
                                                  int64_t audio_frames_delivered,
                                                  std::string* error) {
  std::unique_ptr<FileRecorder> recorder(new FileRecorder());
  recorder->path_ = settings.path;
  recorder->audio_frontier_ = audio_frames_delivered;
  recorder->file_ = MediaFile::Create(settings.path, settings.overwrite, error);
  if (!recorder->file_) return nullptr;
  MediaFile& file = *recorder->file_;
  recorder->video_ = VideoTrack::Create(settings, file, error);
  if (!recorder->video_) return nullptr;
  recorder->audio_ = AudioTrack::Create(settings, file, error);
  if (!recorder->audio_) return nullptr;
  if (!file.WriteHeader()) {
    if (error) *error = file.error();
    return nullptr;
  }
  recorder->worker_ = std::thread([r = recorder.get()] { r->Work(); });
  return recorder;
}

// Destroying a joinable std::thread would terminate the program, so a recording dropped without
// Finish is ended here.
FileRecorder::~FileRecorder() {
  if (worker_.joinable()) Finish(nullptr);
}

void FileRecorder::OnFrame(const pc::FrameSnapshot& frame) {
  const auto number = static_cast<int64_t>(frame.frame_number);
  // Frame numbers must rise; a repeated frame, such as a final_frame already delivered, is
  // ignored.
  if (finished_ || failed() || (started_ && number <= last_number_)) return;
  if (!started_) {
    const int64_t a0 = AudioFrameAtVgaFrame(number);
    if (a0 < audio_frontier_) return;  // its sound began before the recording did
    started_ = true;
    first_number_ = number;
    // The held sound starts exactly at the first frame's start.
    const int64_t held_frames = static_cast<int64_t>(held_.size() / kChannels);
    // If held_ starts at tap frame 1000 and the picture at 1200, 200 frames (400 samples) are
    // dropped; if it starts at 1300, 100 frames of silence go in front.
    if (!held_.empty() && held_start_ < a0) {
      const int64_t drop = std::min(a0 - held_start_, held_frames);
      held_.erase(held_.begin(), held_.begin() + static_cast<ptrdiff_t>(drop * kChannels));
    } else if (!held_.empty() && held_start_ > a0) {
      held_.insert(held_.begin(), static_cast<size_t>(held_start_ - a0) * kChannels, 0);
    }
    held_start_ = a0;
  }
  last_number_ = number;
  Item item;
  // The worker encodes later, so it gets its own copy of the snapshot.
  item.frame = std::make_unique<pc::FrameSnapshot>(frame);
  // Counted from frame numbers, not calls, so a skipped frame leaves a gap in the index and later
  // pictures keep their time.
  item.index = number - first_number_;
  Push(std::move(item));
  ReleaseAudio();
}

void FileRecorder::OnAudio(int64_t first_frame, std::span<const int16_t> stereo) {
  if (finished_ || failed()) return;
  // Once started, held_start_ must stay put even when held_ is empty, or a gap in the sound would
  // go unnoticed.
  if (held_.empty() && !started_) held_start_ = first_frame;
  const int64_t expected = held_start_ + static_cast<int64_t>(held_.size() / kChannels);
  const int64_t count = static_cast<int64_t>(stereo.size() / kChannels);
  // Keeps held_ contiguous. With 1200 expected, a block starting at 1250 gets 50 frames of silence
  // before it, while one starting at 1150 loses its first 50 frames as already held.
  if (first_frame > expected) held_.resize(held_.size() + (first_frame - expected) * kChannels, 0);
  const int64_t skip = std::clamp<int64_t>(expected - first_frame, 0, count);
  held_.insert(held_.end(), stereo.begin() + static_cast<ptrdiff_t>(skip * kChannels),
               stereo.begin() + static_cast<ptrdiff_t>(count * kChannels));
  ReleaseAudio();
}

// Hands the encoder the sound up to the end of the latest frame, no further.
void FileRecorder::ReleaseAudio() {
  if (!started_) return;
  // Computed afresh from the frame number, so rounding to whole tap frames does not add up over a
  // long recording.
  const int64_t limit = AudioFrameAtVgaFrame(last_number_ + 1);
  const int64_t frames =
      std::min<int64_t>(limit - held_start_, static_cast<int64_t>(held_.size() / kChannels));
  if (frames <= 0) return;
  const auto end = held_.begin() + static_cast<ptrdiff_t>(frames * kChannels);
  Item item;
  item.audio.assign(held_.begin(), end);
  held_.erase(held_.begin(), end);
  held_start_ += frames;
  Push(std::move(item));
}

bool FileRecorder::Finish(const pc::FrameSnapshot* final_frame) {
  if (!finished_) {
    if (final_frame) OnFrame(*final_frame);
    if (started_) {
      const int64_t limit = AudioFrameAtVgaFrame(last_number_ + 1);
      const int64_t have = held_start_ + static_cast<int64_t>(held_.size() / kChannels);
      // Pads with silence to the last picture's end; held sound beyond that point is never queued.
      if (have < limit) held_.resize(held_.size() + (limit - have) * kChannels, 0);
      ReleaseAudio();
    }
    // Set before the finishing Item is queued, so nothing can follow it.
    finished_ = true;
    Item item;
    item.finish = true;
    Push(std::move(item));
  }
  if (worker_.joinable()) worker_.join();
  return !failed();
}

void FileRecorder::Push(Item item) {
  std::unique_lock lock(mutex_);
  const bool frame = item.frame != nullptr;
  // Only pictures wait for room: with 16 queued, the next blocks the machine thread until the
  // worker takes one. Sound and the finishing Item always go in.
  space_.wait(lock, [this, frame] { return !frame || queued_frames_ < kMaxQueuedFrames; });
  if (frame) ++queued_frames_;
  queue_.push_back(std::move(item));
  ready_.notify_one();
}

void FileRecorder::Work() {
  for (;;) {
    Item item;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return !queue_.empty(); });
      item = std::move(queue_.front());
      queue_.pop_front();
      if (item.frame) --queued_frames_;
      space_.notify_one();
    }
    // The lock is released by now, so the machine thread can keep queueing during encoding.
    if (item.finish) {
      if (!failed()) {
        if (!video_->Finish()) Fail("the video encoder failed");
        if (!audio_->Finish()) Fail("the audio encoder failed");
      }
      // Runs even after a failure, to close the file. It returns false only when the file holds
      // its own error, so Fail does not need a text here.
      if (!file_->Finish()) Fail("");
      return;
    }
    // Keeps emptying the queue after a failure, so that a Push waiting for room still wakes.
    if (failed()) continue;
    if (item.frame && !video_->Add(*item.frame, item.index)) Fail("the video encoder failed");
    if (!item.audio.empty() && !audio_->Add(item.audio)) Fail("the audio encoder failed");
  }
}

// Keeps the first failure and prefers the file's own line, which names the cause. error_ is set
// before failed_, so whoever sees failed() finds the text.
void FileRecorder::Fail(const std::string& line) {
  std::lock_guard lock(mutex_);
  if (error_.empty())
    error_ = file_->failed() ? file_->error() : "cannot write " + path_ + ": " + line;
  failed_ = true;
}

std::string FileRecorder::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

}  // namespace vurmat::host::record

// The module's entry point (see recorder_module.h).
extern "C" __attribute__((visibility("default"))) vurmat::host::record::Recorder*
vurmat_start_recorder(const vurmat::host::record::RecordSettings& settings,
                      int64_t audio_frames_delivered, std::string* error) {
  return vurmat::host::record::FileRecorder::Start(settings, audio_frames_delivered, error)
      .release();
}
// The loader casts the looked-up address to this type unchecked, so a changed signature has to be
// caught here.
static_assert(
    std::is_same_v<decltype(&vurmat_start_recorder), vurmat::host::record::StartRecorderFunction>);
