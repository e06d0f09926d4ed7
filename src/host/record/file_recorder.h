// The recorder module's recording: an MKV file with the frame tap's pictures and the audio
// tap's sound, queued on the machine thread and encoded in order on a worker thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "host/record/record_settings.h"
#include "host/record/recorder.h"
#include "pc/vga/frame_snapshot.h"

namespace vurmat::host::record {

class MediaFile;
class VideoTrack;
class AudioTrack;

class FileRecorder final : public Recorder {
 public:
  // Recorder::Start's contract, without the module.
  static std::unique_ptr<FileRecorder> Start(const RecordSettings& settings,
                                             int64_t audio_frames_delivered, std::string* error);
  ~FileRecorder() override;
  FileRecorder(const FileRecorder&) = delete;
  FileRecorder& operator=(const FileRecorder&) = delete;

  void OnFrame(const pc::FrameSnapshot& frame) override;
  void OnAudio(int64_t first_frame, std::span<const int16_t> stereo) override;
  bool Finish(const pc::FrameSnapshot* final_frame) override;
  bool failed() const override { return failed_.load(); }
  std::string error() const override;
  const std::string& path() const override { return path_; }

 private:
  struct Item {
    std::unique_ptr<pc::FrameSnapshot> frame;
    int64_t index = 0;
    std::vector<int16_t> audio;
    bool finish = false;
  };

  FileRecorder() = default;
  void Push(Item item);
  void ReleaseAudio();
  void Work();
  void Fail(const std::string& line);

  std::string path_;
  std::unique_ptr<MediaFile> file_;
  std::unique_ptr<VideoTrack> video_;
  std::unique_ptr<AudioTrack> audio_;

  // Machine thread.
  int64_t audio_frontier_ = 0;
  bool started_ = false;
  bool finished_ = false;
  int64_t first_number_ = 0;   // VGA frame number of the recording's first frame
  int64_t last_number_ = 0;    // and of its latest
  int64_t held_start_ = 0;     // tap frame of held_[0]
  std::vector<int16_t> held_;  // sound not yet covered by a frame

  // Shared with the worker.
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable space_;
  std::deque<Item> queue_;
  int queued_frames_ = 0;
  std::atomic<bool> failed_{false};
  std::string error_;
  std::thread worker_;
};

}  // namespace vurmat::host::record
