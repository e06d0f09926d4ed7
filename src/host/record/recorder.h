// A recording in progress, as the front-ends see it. The encoders live in the recorder module
// (vurmat-record.so beside the program, with FFmpeg), loaded by the first Start, so that a
// run without a recording never loads them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "host/record/record_settings.h"
#include "pc/vga/frame_snapshot.h"

namespace vurmat::host::record {

// The picture of VGA frame n is shown from n frame periods on; the sound is locked to it by
// the frame's start, and the file holds exactly as much sound as picture. Snapshots and
// sound come in on the machine thread and are encoded on a thread of the recording's own.
class Recorder {
 public:
  // Opens the file and its encoders. audio_frames_delivered is what the audio tap has handed
  // out so far: the recording starts with the first VGA frame whose sound is still to come.
  // Fails (nullptr) with one line in *error: the recorder module missing, the file exists
  // without overwrite, a bad path, an encoder missing.
  static std::unique_ptr<Recorder> Start(const RecordSettings& settings,
                                         int64_t audio_frames_delivered, std::string* error);
  virtual ~Recorder() = default;

  // The frame tap's snapshots, in order.
  virtual void OnFrame(const pc::FrameSnapshot& frame) = 0;
  // The audio tap's frames; first_frame counts tap frames since power-on.
  virtual void OnAudio(int64_t first_frame, std::span<const int16_t> stereo) = 0;

  // Ends the recording with final_frame (if given and later than the last) as its last
  // picture and the sound to that frame's end (silence for what the tap has not given);
  // writes the file's index. Returns false if anything failed (see error()).
  virtual bool Finish(const pc::FrameSnapshot* final_frame) = 0;

  // True once a write failed; the recording then takes nothing more. Any thread.
  virtual bool failed() const = 0;
  // The first failure as one line ("cannot write PATH: reason").
  virtual std::string error() const = 0;
  virtual const std::string& path() const = 0;
};

// Where Start looks for the recorder module: by default vurmat-record.so in the folder of
// the running program. For programs elsewhere (the tests); takes effect before the first
// Start.
void SetRecorderModulePath(std::string path);

}  // namespace vurmat::host::record
