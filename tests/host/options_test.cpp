/*
 * Feeds argument lists to ParseOptions and checks both halves of the ParseResult: an error text
 * that is empty when the list was understood, and the options filled in from it. Lists that should
 * work are checked field by field, those that should not for a nonempty error or for a part of its
 * words. A final test hands Options to MismatchedOption together with a front-end, the question
 * that parsing leaves open while the front-end is still kAuto. The tests share no state, so they
 * can run alone and in any order.
 */
#include <gtest/gtest.h>

#include "host/options.h"

namespace vurmat::host {
namespace {

// --frames and --snapshot-at have to stay paired in this list, because one without the other is an
// error.
TEST(Options, UnderstoodOptions) {
  const ParseResult r = ParseOptions({"--headless", "--keys", "0", "--heap", "400000", "--trace-io",
                                      "io.txt", "--clock", "1999-12-31 23:59:58", "--snapshot-at",
                                      "1.5,20", "--frames", "shots", "--dac-dump", "bytes.raw"});
  // This stops the test on an error, since the fields below mean nothing once parsing has failed.
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.front_end, FrontEnd::kHeadless);
  EXPECT_EQ(r.options.keys, "0");
  EXPECT_EQ(r.options.heap_bytes, 400000u);
  EXPECT_EQ(r.options.trace_io_path, "io.txt");
  // The commas split the value into seconds, kept in the order given. 1.5 and 20 are exact in
  // binary, so plain equality works.
  EXPECT_EQ(r.options.snapshot_times_s, (std::vector<double>{1.5, 20}));
  EXPECT_EQ(r.options.dac_dump_path, "bytes.raw");
  // The colour choice is kept as text, not turned into a number.
  EXPECT_EQ(ParseOptions({"--terminal", "--colors", "256"}).options.colors, "256");
}

TEST(Options, SoundCards) {
  // An empty command line gives a GUS and an SB, while the DAC has to be asked for. An absent card
  // is an empty optional, not port 0.
  const Options defaults = ParseOptions({}).options;
  EXPECT_EQ(defaults.gus_port, 0x240);
  EXPECT_EQ(defaults.sb_port, 0x220);
  EXPECT_EQ(defaults.dac_port, std::nullopt);
  const ParseResult r = ParseOptions({"--gus-port", "260", "--gus-memory", "512", "--no-sb",
                                      "--dac-port", "0x378", "--sb-filter"});
  ASSERT_EQ(r.error, "");
  // Ports are read as hexadecimal with or without the 0x prefix: 260 becomes 0x260, which is 608
  // in decimal.
  EXPECT_EQ(r.options.gus_port, 0x260);
  // The memory size, in contrast, is decimal: 512 stays 512.
  EXPECT_EQ(r.options.gus_memory_kb, 512u);
  EXPECT_EQ(r.options.sb_port, std::nullopt);
  EXPECT_EQ(r.options.dac_port, 0x378);
  EXPECT_TRUE(r.options.sb_filter);
  EXPECT_EQ(ParseOptions({"--no-gus"}).options.gus_port, std::nullopt);
}

TEST(Options, Recording) {
  const Options defaults = ParseOptions({}).options;
  EXPECT_EQ(defaults.record.path, "");
  EXPECT_EQ(defaults.record.video, record::VideoCodec::kFfv1);
  EXPECT_EQ(defaults.record.audio, record::AudioCodec::kFlac);
  // The default size is 4:3, as 1440 * 3 and 1080 * 4 are both 4320. The 960x720 below has the
  // same shape.
  EXPECT_EQ(defaults.record.width, 1440);
  EXPECT_EQ(defaults.record.height, 1080);
  EXPECT_FALSE(defaults.record.overwrite);
  const ParseResult r = ParseOptions({"--record", "show.mkv", "--record-codec", "h264",
                                      "--record-audio", "pcm", "--record-size", "960x720",
                                      "--force", "--frames", "shots", "--snapshot-at", "3,end"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.record.path, "show.mkv");
  EXPECT_EQ(r.options.record.video, record::VideoCodec::kH264);
  EXPECT_EQ(r.options.record.audio, record::AudioCodec::kPcm);
  EXPECT_EQ(r.options.record.width, 960);
  EXPECT_EQ(r.options.record.height, 720);
  EXPECT_TRUE(r.options.record.overwrite);
  // The word end is not a time: from 3,end one number lands in this list, and the word sets
  // snapshot_at_end instead.
  EXPECT_EQ(r.options.snapshot_times_s, (std::vector<double>{3}));
  EXPECT_TRUE(r.options.snapshot_at_end);
  EXPECT_TRUE(ParseOptions({"--snapshot-at", "shutdown"}).options.snapshot_at_end);
  // --record-raw is given without a size here, because the two together are refused further down.
  EXPECT_TRUE(ParseOptions({"--record-raw"}).options.record.raw);
}

TEST(Options, ModulePlayerAndWav) {
  // seconds is empty where the list has no --seconds, which keeps "no limit given" apart from a
  // limit of some length.
  struct Case {
    std::vector<std::string> args;
    PlayDevice device;
    std::optional<double> seconds;
  };
  // The third case puts --device before --play and must still pass, so whether the two belong
  // together cannot be judged before the whole list is read. It also needs its --dac-port, as the
  // dac device without a port is an error. The last case is a full day, 24 * 3600 = 86400 seconds,
  // which must be accepted, while 1e9 is refused in the next test.
  for (const Case& c : {Case{{"--play", "a.mod"}, PlayDevice::kGus, std::nullopt},
                        Case{{"--play", "a.mod", "--device", "sb", "--seconds", "2.5"},
                             PlayDevice::kSoundBlaster,
                             2.5},
                        Case{{"--device", "dac", "--play", "a.mod", "--dac-port", "378"},
                             PlayDevice::kPortDac,
                             std::nullopt},
                        Case{{"--play", "a.mod", "--device", "gus", "--seconds", "86400"},
                             PlayDevice::kGus,
                             86400}}) {
    const ParseResult r = ParseOptions(c.args);
    // args[1] labels a failure, so a new case needs at least two arguments.
    ASSERT_EQ(r.error, "") << c.args[1];
    EXPECT_EQ(r.options.play_path, "a.mod");
    EXPECT_EQ(r.options.device, c.device);
    EXPECT_EQ(r.options.play_seconds, c.seconds);
  }
  // --wav and --info both work without --play; --info next to --play is an error.
  const ParseResult wav = ParseOptions({"--headless", "--wav", "show.wav", "--keys", "0"});
  ASSERT_EQ(wav.error, "");
  EXPECT_EQ(wav.options.wav_path, "show.wav");
  const ParseResult info = ParseOptions({"--info", "b.mod"});
  ASSERT_EQ(info.error, "");
  EXPECT_EQ(info.options.info_path, "b.mod");
}

TEST(Options, ErrorsForUnknownOrBadOptions) {
  // Each list is parsed by itself and must give some error; the wording is not compared, so keep
  // the rest of a new list valid or it may fail for another reason than the one meant. Some are
  // near misses: 12345 is good hexadecimal but does not fit in 16 bits, 2s starts with a good
  // number, and 32x24 is 4:3 yet refused, as is 1440x1000, which is not 4:3.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--bogus"},
                                             {"--keys"},
                                             {"--keys", "<Nope>"},
                                             {"--scale", "0"},
                                             {"--heap", "lots"},
                                             {"--clock", "1970-01-01 00:00:00"},
                                             {"--snapshot-at", "x"},
                                             {"extra"},
                                             {"--gus-port", "xyz"},
                                             {"--sb-port", "12345"},
                                             {"--gus-memory", "300"},
                                             {"--gus-memory", "2048"},
                                             {"--dac-port"},
                                             {"--dac-dump"},
                                             {"--wav"},
                                             {"--play"},
                                             {"--info"},
                                             {"--play", "a", "--device", "awe"},
                                             {"--play", "a", "--seconds", "0"},
                                             {"--play", "a", "--seconds", "-1"},
                                             {"--play", "a", "--seconds", "1e9"},
                                             {"--play", "a", "--seconds", "2s"},
                                             {"--play", "a", "--device", "dac"},
                                             {"--device", "sb"},
                                             {"--seconds", "5"},
                                             {"--play", "a", "--info", "b"},
                                             {"--record"},
                                             {"--record", ""},
                                             {"--record-codec", "vp9"},
                                             {"--record-audio", "mp3"},
                                             {"--record-size", "1440x1000"},
                                             {"--record-size", "641x481"},
                                             {"--record-size", "32x24"},
                                             {"--record-size", "1440"},
                                             {"--record-raw", "--record-size", "640x480"},
                                             {"--snapshot-at", "end,,3"},
                                             {"--snapshot-at", "later"},
                                             {"--colors"},
                                             {"--colors", "8"},
                                             {"--colors", "24"}})
    EXPECT_NE(ParseOptions(args).error, "") << args[0];
}

// One front-end at a time, and only options that it uses; the errors name both options.
TEST(Options, FrontEndsAndTheirOptions) {
  struct Case {
    std::vector<std::string> args;
    std::string error;  // a part of the error line; empty: understood
  };
  // Two clashing front-ends are named in the order they were given, while naming the same one
  // twice is fine. --fullscreen counts as choosing the window, so --colors is refused next to it
  // just as it is next to --window. The texts are parts of the error line, so a short one such as
  // "go together" is enough.
  const std::vector<Case> cases = {
      {{"--window", "--window", "--scale", "2", "--fullscreen"}, ""},
      {{"--terminal", "--colors", "16", "--keys", "0"}, ""},
      {{"--headless", "--frames", "d", "--snapshot-at", "1,end", "--record", "r.mkv"}, ""},
      {{"--window", "--record", "r.mkv", "--play", "a.mod"}, ""},
      {{"--scale", "2"}, ""},  // decided when the front-end is
      {{"--colors", "256"}, ""},
      {{"--headless", "--window"}, "--headless and --window choose different front-ends"},
      {{"--window", "--terminal"}, "--window and --terminal"},
      {{"--terminal", "--headless"}, "--terminal and --headless"},
      {{"--headless", "--scale", "2"}, "--scale is for the window; it does not go with --headless"},
      {{"--fullscreen", "--terminal"},
       "--fullscreen is for the window; it does not go with --terminal"},
      {{"--headless", "--fullscreen"}, "--fullscreen is for the window"},
      {{"--window", "--colors", "16"},
       "--colors is for the terminal; it does not go with --window"},
      {{"--colors", "16", "--fullscreen"},
       "--colors is for the terminal; it does not go with --fullscreen"},
      {{"--headless", "--colors", "24bit"}, "--colors is for the terminal"},
      {{"--window", "--frames", "d", "--snapshot-at", "1"}, "--frames is for --headless runs"},
      {{"--terminal", "--snapshot-at", "1", "--frames", "d"}, "--frames is for --headless runs"},
      {{"--terminal", "--record", "r.mkv"}, "--record is for the window and --headless runs"},
      {{"--headless", "--snapshot-at", "5"}, "--frames DIR and --snapshot-at T,... go together"},
      {{"--headless", "--frames", "d"}, "go together"},
  };
  for (const Case& c : cases) {
    const ParseResult r = ParseOptions(c.args);
    // The empty text needs its own branch: find("") returns 0 for whatever string it searches, so
    // the check below would pass even when the list was refused.
    if (c.error.empty())
      EXPECT_EQ(r.error, "") << c.args[0] << ' ' << c.args[1];
    else
      EXPECT_NE(r.error.find(c.error), std::string::npos)
          << c.args[0] << ' ' << c.args[1] << ": " << r.error;
  }
  // --fullscreen settles the front-end by itself. --scale does not, which is why it may turn out
  // unused later, as the next test shows.
  EXPECT_EQ(ParseOptions({"--fullscreen"}).options.front_end, FrontEnd::kWindow);
  EXPECT_EQ(ParseOptions({"--scale", "2"}).options.front_end, FrontEnd::kAuto);
}

// What the front-end chosen for a run without --window, --terminal or --headless leaves unused.
TEST(Options, OptionsAFrontEndDoesNotUse) {
  // front_end is still kAuto in these options, so the front-end that a run ends up with is passed
  // as an argument of its own.
  const Options scaled = ParseOptions({"--scale", "2"}).options;
  // An empty option name is the answer when nothing is left unused.
  EXPECT_EQ(MismatchedOption(scaled, FrontEnd::kWindow).option, "");
  EXPECT_EQ(MismatchedOption(scaled, FrontEnd::kTerminal).option, "--scale");
  const Options coloured = ParseOptions({"--colors", "16"}).options;
  EXPECT_EQ(MismatchedOption(coloured, FrontEnd::kTerminal).option, "");
  EXPECT_EQ(MismatchedOption(coloured, FrontEnd::kWindow).option, "--colors");
  // These options are filled in by hand, not parsed. snapshot_given is a field apart from the list
  // of times, so both halves of the --frames and --snapshot-at pair are set here.
  Options frames;
  frames.frames_dir = "d";
  frames.snapshot_given = true;
  EXPECT_EQ(MismatchedOption(frames, FrontEnd::kHeadless).option, "");
  EXPECT_EQ(MismatchedOption(frames, FrontEnd::kWindow).option, "--frames");
  // While the front-end is undecided, --frames is not reported, though the window would be a
  // mismatch.
  EXPECT_EQ(MismatchedOption(frames, FrontEnd::kAuto).option, "");
}

}  // namespace
}  // namespace vurmat::host
