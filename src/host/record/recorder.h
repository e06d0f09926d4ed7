// A recording in progress: takes the frame tap's snapshots and the audio tap's frames on the
// machine thread and encodes them on a thread of its own, in order. The picture of VGA frame
// n is shown from n frame periods on; the sound is locked to it by the frame's start, and the
// file holds exactly as much sound as picture.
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
#include "pc/vga/frame_snapshot.h"

namespace vurmat::host::record {

class MediaFile;
class VideoTrack;
class AudioTrack;

// Returns the first audio-tap frame at or after the start of VGA frame n.
int64_t AudioFrameAtVgaFrame(int64_t n);

class Recorder {
 public:
  // Opens the file and its encoders. audio_frames_delivered is what the audio tap has handed
  // out so far: the recording starts with the first VGA frame whose sound is still to come.
  // Fails (nullptr) with one line in *error: the file exists without overwrite, a bad path,
  // an encoder missing.
  static std::unique_ptr<Recorder> Start(const RecordSettings& settings,
                                         int64_t audio_frames_delivered, std::string* error);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // The frame tap's snapshots, in order.
  void OnFrame(const pc::FrameSnapshot& frame);
  // The audio tap's frames; first_frame counts tap frames since power-on.
  void OnAudio(int64_t first_frame, std::span<const int16_t> stereo);

  // Ends the recording with final_frame (if given and later than the last) as its last
  // picture and the sound to that frame's end (silence for what the tap has not given);
  // writes the file's index. Returns false if anything failed (see error()).
  bool Finish(const pc::FrameSnapshot* final_frame);

  // True once a write failed; the recording then takes nothing more. Any thread.
  bool failed() const { return failed_.load(); }
  // The first failure as one line ("cannot write PATH: reason").
  std::string error() const;
  const std::string& path() const { return path_; }

 private:
  struct Item {
    std::unique_ptr<pc::FrameSnapshot> frame;
    int64_t index = 0;
    std::vector<int16_t> audio;
    bool finish = false;
  };

  Recorder() = default;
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
