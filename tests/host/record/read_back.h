// Reading a recording back with Debian's ffprobe and ffmpeg, peers that share no code with
// the writer: stream properties, packet times, decoded pictures and sound.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vurmat::host::record {

struct CommandRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs a shell command; standard output and standard error captured apart.
CommandRun RunCommand(const std::string& command);
// The path quoted for the shell.
std::string Quoted(const std::filesystem::path& path);

// ffprobe's key=value lines of one stream ("v" or "a"), tags as TAG:NAME.
std::map<std::string, std::string> StreamInfo(const std::filesystem::path& file, const char* kind);
int CountStreams(const std::filesystem::path& file);
// Presentation times in ms of the video packets, in decoding order.
std::vector<int64_t> VideoPacketTimesMs(const std::filesystem::path& file);
// Decoded pictures as RGB24, frames chosen by index in the stream.
std::vector<std::vector<uint8_t>> DecodedFrames(const std::filesystem::path& file,
                                                const std::vector<int64_t>& indices);
// The decoded sound as interleaved 16-bit samples.
std::vector<int16_t> DecodedSound(const std::filesystem::path& file);

}  // namespace vurmat::host::record
