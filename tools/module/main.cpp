// make_module: writes the intro's soundtrack from its song text, with synthesised samples.
//
//   make_module SONG_TEXT OUT_FILE
//
// Prints the order list's timeline and the module's sizes; fails when a cue of the song text
// misses its moment, when the song does not come round at its starting speed, or when the
// module would not leave the pictures room in the intro's heap.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "mod_writer.h"
#include "sample_synth.h"
#include "song_text.h"
#include "timeline.h"

namespace {

using namespace vurmat::module;  // NOLINT

// A cue may land this far from its moment: a row lasts 0.12 s at speed 6.
constexpr double kCueToleranceS = 0.07;
// The heap holds 600000 bytes; the pictures and the back buffer take 287738 of them. The
// module's patterns and samples (heap blocks of 8-byte units) must leave a good margin.
constexpr size_t kModuleHeapBudgetBytes = 250000;
constexpr size_t kHeapGrainBytes = 8;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

ModSong BuildSong(const SongText& text) {
  ModSong song;
  song.title = text.title;
  song.orders = text.orders;
  song.patterns = text.patterns;
  std::map<std::string, SynthSample> made;
  for (const InstrumentEntry& entry : text.instruments) {
    if (!made.count(entry.voice)) made[entry.voice] = Synthesize(entry.voice);
    if (song.samples.size() < static_cast<size_t>(entry.slot)) song.samples.resize(entry.slot);
    ModSample& s = song.samples[entry.slot - 1];
    const SynthSample& synth = made[entry.voice];
    s.name = entry.name;
    s.data = synth.data;
    s.loop_start = synth.loop_start;
    s.loop_length = synth.loop_length;
    s.volume = entry.volume;
    s.finetune = entry.finetune;
  }
  return song;
}

// The intro's engine reads arpeggio notes from one row of the period table and takes volumes
// up to 255: the song keeps its arpeggios inside the table and its volumes at 64 or below.
void CheckCells(const ModSong& song, const Timeline& timeline) {
  std::array<int, kChannels> note{};
  for (const RowTime& r : timeline.rows) {
    for (int c = 0; c < kChannels; ++c) {
      const ModCell& cell = song.patterns[song.orders[r.order]][r.row * kChannels + c];
      for (int column = 0; column < 36; ++column) {
        if (cell.period != 0 && cell.period == NotePeriod(column)) note[c] = column;
      }
      const std::string where =
          "order " + std::to_string(r.order) + " row " + std::to_string(r.row);
      if (cell.effect == 0 && cell.param != 0 &&
          note[c] + std::max(cell.param >> 4, cell.param & 15) > 35) {
        throw std::runtime_error(where + ": arpeggio beyond the period table");
      }
      if (cell.effect == 0xC && cell.param > 64) throw std::runtime_error(where + ": volume");
    }
  }
}

void CheckCues(const SongText& text, const Timeline& timeline) {
  for (const Cue& cue : text.cues) {
    int order = -1;
    for (size_t i = 0; i < text.orders.size() && order < 0; ++i) {
      if (text.pattern_names[text.orders[i]] == cue.pattern) order = static_cast<int>(i);
    }
    const double at = order < 0 ? -1 : FirstTime(timeline, order, cue.row);
    std::printf("cue %7.2f s  %-10s row %2d  plays at %7.2f s\n", cue.seconds, cue.pattern.c_str(),
                cue.row, at);
    if (at < 0 || std::abs(at - cue.seconds) > kCueToleranceS) {
      throw SongTextError(cue.line,
                          "cue missed: " + cue.pattern + " plays at " + std::to_string(at) + " s");
    }
  }
}

int Run(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_module SONG_TEXT OUT_FILE\n");
    return 2;
  }
  const SongText text = ParseSongText(ReadFile(argv[1]));
  const ModSong song = BuildSong(text);
  const std::vector<uint8_t> file = WriteMod(song);

  const Timeline timeline = PlayTimeline(song.orders, song.patterns);
  for (size_t i = 0; i < timeline.rows.size(); ++i) {
    const RowTime& r = timeline.rows[i];
    if (i == 0 || r.order != timeline.rows[i - 1].order) {
      std::printf("order %2d  %-10s from row %2d  %7.2f s\n", r.order,
                  text.pattern_names[song.orders[r.order]].c_str(), r.row, r.seconds);
    }
  }
  std::printf("comes round to order 0 at %.2f s\n", timeline.repeat_seconds);
  if (!timeline.restarts_in_step) throw std::runtime_error("not at speed 6, tempo 125 again");
  CheckCells(song, timeline);
  CheckCues(text, timeline);

  size_t sample_bytes = 0;
  size_t heap_bytes = song.patterns.size() * kPatternBytes;
  for (const ModSample& s : song.samples) {
    sample_bytes += s.data.size();
    heap_bytes += (s.data.size() + kHeapGrainBytes - 1) / kHeapGrainBytes * kHeapGrainBytes;
  }
  std::printf("%zu patterns, %zu sample bytes, file %zu bytes, heap on the mixing path %zu\n",
              song.patterns.size(), sample_bytes, file.size(), heap_bytes);
  if (heap_bytes > kModuleHeapBudgetBytes) throw std::runtime_error("module exceeds its budget");

  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!out) throw std::runtime_error(std::string("cannot write ") + argv[2]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_module: %s\n", e.what());
    return 1;
  }
}
