// Feeds arbitrary text to the song text parser, then plays and writes what it accepts: every
// failure must be a reported error, never a crash or a read out of bounds.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "mod_writer.h"
#include "song_text.h"
#include "timeline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vurmat::module;  // NOLINT
  try {
    const SongText song =
        ParseSongText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (song.orders.empty()) return 0;
    PlayTimeline(song.orders, song.patterns);
    ModSong mod;
    mod.orders = song.orders;
    mod.patterns = song.patterns;
    WriteMod(mod);
  } catch (const std::exception&) {
  }
  return 0;
}
