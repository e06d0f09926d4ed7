// The recorder module's one entry point, which the host looks up by name after loading it.
#pragma once

#include <cstdint>
#include <string>

#include "host/record/record_settings.h"
#include "host/record/recorder.h"

namespace vurmat::host::record {

inline constexpr char kRecorderModuleFile[] = "vurmat-record.so";
inline constexpr char kStartRecorderSymbol[] = "vurmat_start_recorder";

// Returns a new recording that the caller owns (Recorder::Start's contract), or nullptr with
// one line in *error.
using StartRecorderFunction = Recorder* (*)(const RecordSettings& settings,
                                            int64_t audio_frames_delivered, std::string* error);

}  // namespace vurmat::host::record
