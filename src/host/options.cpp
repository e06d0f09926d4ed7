/*
 * Turns the command line into an Options value in one pass, then checks the combinations. Each
 * value is tested as it is read, and the first bad one ends the parse with an error. Rules between
 * options wait until the pass is over, so they hold whatever the order of the arguments; only two
 * different front-ends clash at once. The options come back partly filled beside an error, so a
 * caller must look at the error first.
 */
#include "host/options.h"

#include <cstdlib>
#include <sstream>

#include "host/key_script.h"
#include "host/terminal/terminal_colours.h"

namespace vurmat::host {

namespace {

constexpr double kMaxPlaySeconds = 86'400;

// Admits digits only, because strtoull alone would also take leading blanks and a sign, and would
// turn "-1" into a huge number. errno is cleared first since strtoull sets it on overflow but
// never resets it. value may be overwritten even when the result is false.
bool ParseUnsigned(const std::string& text, uint64_t max, uint64_t& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  errno = 0;
  value = std::strtoull(text.c_str(), nullptr, 10);
  return errno == 0 && value <= max;
}

// A port in hexadecimal (as jumpers are labelled), "0x" optional, 0x000..0xFFFF.
bool ParsePort(std::string text, uint16_t& port) {
  // A bare "0x" is too short to be stripped and then fails on its x. "0x240" becomes "240", which
  // is 576.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    text = text.substr(2);
  if (text.empty() || text.size() > 4 ||
      text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return false;
  // At most four hexadecimal digits get here, so the value is 0xFFFF or less and the cast loses
  // nothing.
  port = static_cast<uint16_t>(std::strtoul(text.c_str(), nullptr, 16));
  return true;
}

// Seconds, or "end" / "shutdown" for the screen the run ends with.
bool ParseTimes(const std::string& text, std::vector<double>& times, bool& at_end) {
  std::stringstream in(text);
  std::string part;
  bool any = false;
  // Each part is a time or a word: "1.5,end" adds 1.5 to times and sets at_end. An empty part
  // between commas is refused, but getline yields no part after a trailing comma, so "1," passes.
  // Empty text yields no part at all and fails through any.
  while (std::getline(in, part, ',')) {
    any = true;
    if (part == "end" || part == "shutdown") {
      at_end = true;
      continue;
    }
    char* end = nullptr;
    const double t = std::strtod(part.c_str(), &end);
    // Written as !(t >= 0) so that NaN, which strtod accepts and which fails every comparison, is
    // refused along with negative times.
    if (part.empty() || *end != '\0' || !(t >= 0)) return false;
    times.push_back(t);
  }
  return any;
}

// "WxH": both even (4:2:0 video halves them), 4:3 exactly, 64x48 to 7680x5760.
bool ParseRecordSize(const std::string& text, int& width, int& height) {
  const size_t x = text.find('x');
  uint64_t w = 0, h = 0;
  if (x == std::string::npos || !ParseUnsigned(text.substr(0, x), 7680, w) ||
      !ParseUnsigned(text.substr(x + 1), 5760, h))
    return false;
  // The ratio is tested in whole numbers: 1440 * 3 and 1080 * 4 are both 4320. It also ties the
  // height to the width, so a width of at least 64 means a height of at least 48. 100x75 has the
  // right ratio but fails on its odd height.
  if (w < 64 || w % 2 != 0 || h % 2 != 0 || w * 3 != h * 4) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

// Gives the option's spelling for the message about two front-ends; kAuto has none, and the caller
// asks only once a front-end has been chosen.
const char* FrontEndOption(FrontEnd front_end) {
  switch (front_end) {
    case FrontEnd::kWindow:
      return "--window";
    case FrontEnd::kTerminal:
      return "--terminal";
    case FrontEnd::kHeadless:
      return "--headless";
    case FrontEnd::kAuto:
      break;
  }
  return "";
}

}  // namespace

// An option counts as given when its field differs from the default, so scale 0 and an empty
// string mean "not given". --snapshot-at needs its own flag, because "end" alone leaves the list
// of times empty. With several mismatches the order of the tests decides which one is reported.
FrontEndMismatch MismatchedOption(const Options& o, FrontEnd front_end) {
  if (front_end == FrontEnd::kAuto) return {};
  const bool window = front_end == FrontEnd::kWindow;
  const bool terminal = front_end == FrontEnd::kTerminal;
  const bool headless = front_end == FrontEnd::kHeadless;
  if (o.fullscreen && !window) return {"--fullscreen", "the window"};
  if (o.scale != 0 && !window) return {"--scale", "the window"};
  if (!o.colors.empty() && !terminal) return {"--colors", "the terminal"};
  if (!o.frames_dir.empty() && !headless) return {"--frames", "--headless runs"};
  if (o.snapshot_given && !headless) return {"--snapshot-at", "--headless runs"};
  if (!o.record.path.empty() && terminal) return {"--record", "the window and --headless runs"};
  return {};
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
  ParseResult result;
  Options& o = result.options;
  bool size_given = false;
  bool device_given = false;
  std::string chooser;  // the option that chose the front-end
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument whatever it looks like, so "--data-dir --force" names a directory
    // "--force". It moves i forward, which keeps the loop from reading the value as an option; on
    // false the error is already set and the caller just returns.
    const auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        result.error = arg + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "--headless" || arg == "--window" || arg == "--terminal") {
      const FrontEnd front_end = arg == "--headless" ? FrontEnd::kHeadless
                                 : arg == "--window" ? FrontEnd::kWindow
                                                     : FrontEnd::kTerminal;
      // Naming the same front-end twice is accepted; only a different second choice is an error.
      if (o.front_end != FrontEnd::kAuto && o.front_end != front_end) {
        result.error = std::string(FrontEndOption(o.front_end)) + " and " + arg +
                       " choose different front-ends; give one";
        return result;
      }
      o.front_end = front_end;
      chooser = arg;
    } else if (arg == "--fullscreen") {
      o.fullscreen = true;
    } else if (arg == "--scale") {
      uint64_t n = 0;
      if (!value(v)) return result;
      // Zero is refused because a scale of 0 stands for "no scale given" in Options.
      if (!ParseUnsigned(v, 16, n) || n == 0) {
        result.error = "--scale wants a whole number from 1 to 16, not '" + v + "'";
        return result;
      }
      o.scale = static_cast<int>(n);
    } else if (arg == "--keys") {
      if (!value(v)) return result;
      // Parsed here only to report a mistake early; the script itself is kept as text and the
      // parsed keys are dropped. --clock and --colors are handled the same way.
      const KeyScriptResult keys = ParseKeyScript(v);
      if (!keys.error.empty()) {
        result.error = "--keys: " + keys.error;
        return result;
      }
      o.keys = v;
    } else if (arg == "--trace-io") {
      if (!value(o.trace_io_path)) return result;
    } else if (arg == "--trace-events") {
      if (!value(o.trace_events_path)) return result;
    } else if (arg == "--key-log") {
      if (!value(o.key_log_path)) return result;
    } else if (arg == "--dac-dump") {
      if (!value(o.dac_dump_path)) return result;
    } else if (arg == "--frames") {
      if (!value(o.frames_dir)) return result;
    } else if (arg == "--snapshot-at") {
      if (!value(v)) return result;
      if (!ParseTimes(v, o.snapshot_times_s, o.snapshot_at_end)) {
        result.error = "--snapshot-at wants seconds (or end) separated by commas, not '" + v + "'";
        return result;
      }
      o.snapshot_given = true;
    } else if (arg == "--data-dir") {
      if (!value(o.data_dir)) return result;
    } else if (arg == "--heap") {
      uint64_t n = 0;
      if (!value(v)) return result;
      if (!ParseUnsigned(v, 655'360, n)) {
        result.error = "--heap wants a byte count up to 655360, not '" + v + "'";
        return result;
      }
      o.heap_bytes = static_cast<uint32_t>(n);
    } else if (arg == "--clock") {
      if (!value(v)) return result;
      if (!ParseCivilTime(v)) {
        result.error = "--clock wants \"YYYY-MM-DD HH:MM:SS\" (1980..2099), not '" + v + "'";
        return result;
      }
      o.clock = v;
    } else if (arg == "--gus-port" || arg == "--sb-port" || arg == "--dac-port") {
      uint16_t port = 0;
      if (!value(v)) return result;
      // Parsed into a local first, so a refused value does not touch the port already in the
      // options.
      if (!ParsePort(v, port)) {
        result.error = arg + " wants a port in hexadecimal such as 240, not '" + v + "'";
        return result;
      }
      (arg == "--gus-port" ? o.gus_port : arg == "--sb-port" ? o.sb_port : o.dac_port) = port;
    } else if (arg == "--no-gus") {
      // Empties the optional, default port included. The last option wins: "--no-gus --gus-port
      // 240" ends with a port, the reverse order with none.
      o.gus_port.reset();
    } else if (arg == "--no-sb") {
      o.sb_port.reset();
    } else if (arg == "--gus-memory") {
      uint64_t kb = 0;
      if (!value(v)) return result;
      // Multiples of 256 from 1 to 1024 leave just the four sizes the message lists; 300 leaves a
      // remainder of 44 and is refused.
      if (!ParseUnsigned(v, 1024, kb) || kb == 0 || kb % 256 != 0) {
        result.error = "--gus-memory wants 256, 512, 768 or 1024 (KB), not '" + v + "'";
        return result;
      }
      o.gus_memory_kb = static_cast<uint32_t>(kb);
    } else if (arg == "--colors") {
      if (!value(v)) return result;
      if (!ParseColourDepth(v)) {
        result.error = "--colors wants 16, 256 or 24bit, not '" + v + "'";
        return result;
      }
      o.colors = v;
    } else if (arg == "--sb-filter") {
      o.sb_filter = true;
    } else if (arg == "--record") {
      if (!value(o.record.path)) return result;
      // An empty path would look like no --record at all to MismatchedOption, so it is refused
      // here.
      if (o.record.path.empty()) {
        result.error = "--record wants a file name";
        return result;
      }
    } else if (arg == "--record-codec") {
      if (!value(v)) return result;
      if (v != "ffv1" && v != "h264") {
        result.error = "--record-codec wants ffv1 or h264, not '" + v + "'";
        return result;
      }
      o.record.video = v == "ffv1" ? record::VideoCodec::kFfv1 : record::VideoCodec::kH264;
    } else if (arg == "--record-audio") {
      if (!value(v)) return result;
      if (v != "flac" && v != "pcm") {
        result.error = "--record-audio wants flac or pcm, not '" + v + "'";
        return result;
      }
      o.record.audio = v == "flac" ? record::AudioCodec::kFlac : record::AudioCodec::kPcm;
    } else if (arg == "--record-raw") {
      o.record.raw = true;
    } else if (arg == "--record-size") {
      if (!value(v)) return result;
      if (!ParseRecordSize(v, o.record.width, o.record.height)) {
        result.error =
            "--record-size wants WIDTHxHEIGHT, even, 4:3 (such as 1440x1080), not '" + v + "'";
        return result;
      }
      // Kept apart from the size itself so that the clash with --record-raw can be checked after
      // the loop, whichever of the two came first.
      size_given = true;
    } else if (arg == "--force") {
      o.record.overwrite = true;
    } else if (arg == "--wav") {
      if (!value(o.wav_path)) return result;
    } else if (arg == "--play" || arg == "--info") {
      if (!value(arg == "--play" ? o.play_path : o.info_path)) return result;
    } else if (arg == "--device") {
      if (!value(v)) return result;
      if (v == "gus")
        o.device = PlayDevice::kGus;
      else if (v == "sb")
        o.device = PlayDevice::kSoundBlaster;
      else if (v == "dac")
        o.device = PlayDevice::kPortDac;
      else {
        result.error = "--device wants gus, sb or dac, not '" + v + "'";
        return result;
      }
      // The default device is itself a valid choice, so o.device cannot show whether --device was
      // given.
      device_given = true;
    } else if (arg == "--seconds") {
      if (!value(v)) return result;
      char* end = nullptr;
      const double s = std::strtod(v.c_str(), &end);
      // !(s > 0) refuses zero, negative times and NaN; the upper bound, 24 hours, also refuses the
      // infinity that strtod accepts.
      if (v.empty() || *end != '\0' || !(s > 0) || s > kMaxPlaySeconds) {
        result.error = "--seconds wants a time above 0 up to 86400, not '" + v + "'";
        return result;
      }
      o.play_seconds = s;
    } else {
      result.error = "unknown option '" + arg + "' (try --help)";
      return result;
    }
  }
  // --fullscreen asks for the window when nothing else chose.
  if (o.front_end == FrontEnd::kAuto && o.fullscreen) {
    // Set before the mismatch check, so "--fullscreen --colors 16" is reported as a clash with
    // --fullscreen, the option that chose the window.
    o.front_end = FrontEnd::kWindow;
    chooser = "--fullscreen";
  }
  // Only the first broken rule is reported. While the front-end is still kAuto nothing mismatches,
  // so "--colors 16" alone passes here. The test on frames_dir compares "no directory" with "no
  // times" and fails when just one of the two is true, that is, when one option came without the
  // other.
  const FrontEndMismatch mismatch = MismatchedOption(o, o.front_end);
  if (!mismatch.option.empty())
    result.error =
        mismatch.option + " is for " + mismatch.used_by + "; it does not go with " + chooser;
  else if (o.frames_dir.empty() != !o.snapshot_given)
    result.error = "--frames DIR and --snapshot-at T,... go together";
  else if (o.record.raw && size_given)
    result.error = "--record-raw keeps its own size; drop --record-size";
  else if (!o.play_path.empty() && !o.info_path.empty())
    result.error = "--play and --info go one at a time";
  else if (o.play_path.empty() && (device_given || o.play_seconds))
    result.error = "--device and --seconds go with --play";
  else if (!o.play_path.empty() && o.device == PlayDevice::kPortDac && !o.dac_port)
    result.error = "--device dac needs a DAC in the machine: --dac-port HEX";
  return result;
}

}  // namespace vurmat::host
