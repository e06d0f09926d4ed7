/*
 * Runs command-line tools through the shell and turns their standard output into values a test can
 * compare. Each reader builds a command with the file name quoted, runs it to its end and parses
 * the captured text or raw bytes. The readers ignore the exit code, so a failed tool shows up as
 * an empty or short result.
 */
#include "read_back.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace vurmat::host::record {

std::string Quoted(const std::filesystem::path& path) {
  std::string q = "'";
  for (char c : path.string()) {
    // A single-quoted shell string cannot hold a quote, so each one closes the string, adds an
    // escaped quote and reopens it: a'b becomes 'a'\''b'.
    if (c == '\'')
      q.append("'\\''");
    else
      q.push_back(c);
  }
  q.push_back('\'');
  return q;
}

CommandRun RunCommand(const std::string& command) {
  CommandRun run;
  // The name is unique per process, not per call, so calls must not overlap within one process.
  const std::filesystem::path err =
      std::filesystem::temp_directory_path() / ("vurmat_cmd_err_" + std::to_string(getpid()));
  // In a command list joined by semicolons, the redirection covers the last command alone.
  FILE* pipe = popen((command + " 2>" + Quoted(err)).c_str(), "r");
  if (!pipe) return run;
  char buffer[1 << 16];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = pclose(pipe);
  // A shell ended by a signal has no exit status and gives -1, as does a failed popen.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(err, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  run.err = text.str();
  std::filesystem::remove(err);
  return run;
}

std::map<std::string, std::string> StreamInfo(const std::filesystem::path& file, const char* kind) {
  const CommandRun run =
      RunCommand(std::string("ffprobe -v error -select_streams ") + kind +
                 " -show_streams -of default=noprint_wrappers=1 " + Quoted(file));
  std::map<std::string, std::string> info;
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line))
    if (const size_t eq = line.find('='); eq != std::string::npos)
      info[line.substr(0, eq)] = line.substr(eq + 1);
  return info;
}

int CountStreams(const std::filesystem::path& file) {
  const CommandRun run =
      RunCommand("ffprobe -v error -show_entries stream=index -of csv=p=0 " + Quoted(file));
  int streams = 0;
  for (char c : run.out) streams += c == '\n';
  return streams;
}

std::vector<int64_t> VideoPacketTimesMs(const std::filesystem::path& file) {
  const CommandRun run = RunCommand(
      "ffprobe -v error -select_streams v -show_entries packet=pts -of csv=p=0 " + Quoted(file));
  std::vector<int64_t> times;
  std::istringstream lines(run.out);
  // stoll throws on a line that does not start with a number.
  std::string line;
  while (std::getline(lines, line)) times.push_back(std::stoll(line));
  return times;
}

std::vector<std::vector<uint8_t>> DecodedFrames(const std::filesystem::path& file,
                                                const std::vector<int64_t>& indices) {
  std::string select;
  for (int64_t i : indices) {
    if (!select.empty()) select.push_back('+');
    // Indices 0 and 15 give eq(n\,0)+eq(n\,15); the backslash keeps the comma from ending the
    // filter. Pictures come back in stream order, whatever the order of the indices.
    select.append("eq(n\\,").append(std::to_string(i)).push_back(')');
  }
  const std::string size_query =
      RunCommand(
          "ffprobe -v error -select_streams v -show_entries stream=width,height -of csv=p=0 " +
          Quoted(file))
          .out;
  int width = 0, height = 0;
  std::sscanf(size_query.c_str(), "%d,%d", &width, &height);
  const CommandRun run =
      RunCommand("ffmpeg -v error -i " + Quoted(file) + " -an -vf 'select=" + select +
                 "' -fps_mode passthrough -f rawvideo -pix_fmt rgb24 -");
  const size_t bytes = static_cast<size_t>(width) * height * 3;
  std::vector<std::vector<uint8_t>> frames;
  // With no size read, bytes is 0 and the loop must not start, as it would never advance. An
  // incomplete last picture is dropped.
  for (size_t at = 0; bytes > 0 && at + bytes <= run.out.size(); at += bytes)
    frames.emplace_back(run.out.begin() + static_cast<ptrdiff_t>(at),
                        run.out.begin() + static_cast<ptrdiff_t>(at + bytes));
  return frames;
}

std::vector<int16_t> DecodedSound(const std::filesystem::path& file) {
  const CommandRun run =
      RunCommand("ffmpeg -v error -i " + Quoted(file) + " -map 0:a -f s16le -acodec pcm_s16le -");
  std::vector<int16_t> samples(run.out.size() / 2);
  std::memcpy(samples.data(), run.out.data(), samples.size() * 2);
  return samples;
}

}  // namespace vurmat::host::record
