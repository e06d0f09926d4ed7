/*
 * Turns a PSF image into 256 glyphs indexed by code page 437 byte. LoadConsoleFont inflates the
 * file into memory and hands it to ParsePsf, which picks a reader by the magic bytes. The reader
 * checks the header and sizes, then fills a RawFont with offsets into those same bytes and a map
 * from code point to glyph. ParsePsf accepts only 8x16 and copies the glyph lines out, so the
 * result does not depend on the input buffer. Failure travels as a non-empty error string with the
 * font left unset.
 */
#include "host/picture/console_font.h"

#include <zlib.h>

#include <algorithm>
#include <map>
#include <vector>

#include "base/cp437.h"
#include "base/endian.h"

#ifndef VURMAT_CONSOLE_FONT
#define VURMAT_CONSOLE_FONT "/usr/share/consolefonts/default8x16.psf.gz"
#endif

namespace vurmat::host::picture {

namespace {

// PSF 1: 2-byte magic, mode (bit 0: 512 glyphs, bit 1: Unicode table), bytes per glyph.
constexpr uint8_t kPsf1Magic[2] = {0x36, 0x04};
constexpr uint8_t kPsf1Mode512 = 0x01;
constexpr uint8_t kPsf1ModeHasTable = 0x02;
constexpr uint8_t kPsf1ModeHasSequences = 0x04;
constexpr uint16_t kPsf1Separator = 0xFFFF;
constexpr uint16_t kPsf1SequenceStart = 0xFFFE;
// PSF 2: 4-byte magic, then version, header size, flags (bit 0: Unicode table), glyph count,
// bytes per glyph, height, width, all 32-bit little-endian; the table is UTF-8.
constexpr uint8_t kPsf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr uint32_t kPsf2HasTable = 0x01;
constexpr uint8_t kPsf2Separator = 0xFF;
constexpr uint8_t kPsf2SequenceStart = 0xFE;

struct RawFont {
  uint32_t glyph_count = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t glyph_bytes = 0;
  // A byte offset into the span the reader was given, so it means nothing without those bytes.
  size_t glyphs_at = 0;
  std::map<char32_t, uint32_t> glyph_of;  // single code points only; sequences are skipped
};

// Returns an empty string on success, otherwise the reason; f may be partly filled when it fails.
std::string ReadPsf1(std::span<const uint8_t> b, RawFont& f) {
  if (b.size() < 4) return "too short for a PSF header";
  const uint8_t mode = b[2];
  f.glyph_count = (mode & kPsf1Mode512) ? 512 : 256;
  f.width = 8;
  f.height = b[3];
  f.glyph_bytes = b[3];
  f.glyphs_at = 4;
  // For 256 glyphs of 16 bytes the table starts at 4 + 4096 = 4100.
  const size_t table_at = f.glyphs_at + static_cast<size_t>(f.glyph_count) * f.glyph_bytes;
  if (b.size() < table_at) return "glyphs cut short";
  // Either bit is enough to have the table read.
  if (!(mode & (kPsf1ModeHasTable | kPsf1ModeHasSequences))) return "";
  uint32_t glyph = 0;
  bool in_sequence = false;
  // A lone byte at the end is ignored, and a table that stops early just leaves the later glyphs
  // without code points.
  for (size_t at = table_at; at + 1 < b.size() && glyph < f.glyph_count; at += 2) {
    const uint16_t u = base::ReadLe16(b, at);
    if (u == kPsf1Separator) {
      ++glyph;
      // A sequence lasts until the separator, so only code points listed before the first sequence
      // start reach the map.
      in_sequence = false;
    } else if (u == kPsf1SequenceStart) {
      in_sequence = true;
    } else if (!in_sequence) {
      // emplace keeps the first entry, so a code point listed under two glyphs belongs to the
      // lower one.
      f.glyph_of.emplace(u, glyph);
    }
  }
  return "";
}

std::string ReadPsf2(std::span<const uint8_t> b, RawFont& f) {
  if (b.size() < 32) return "too short for a PSF 2 header";
  const uint32_t header_size = base::ReadLe32(b, 8);
  const uint32_t flags = base::ReadLe32(b, 12);
  f.glyph_count = base::ReadLe32(b, 16);
  f.glyph_bytes = base::ReadLe32(b, 20);
  f.height = base::ReadLe32(b, 24);
  f.width = base::ReadLe32(b, 28);
  f.glyphs_at = header_size;
  // Checked before the product below is formed; at these limits the glyph data is at most 65536 *
  // 4096 = 2^28 bytes. A header shorter than 32 bytes would overlap the fields just read.
  if (f.glyph_count > 65536 || f.glyph_bytes > 4096 || header_size < 32)
    return "implausible PSF 2 header";
  const size_t table_at = f.glyphs_at + static_cast<size_t>(f.glyph_count) * f.glyph_bytes;
  if (b.size() < table_at) return "glyphs cut short";
  if (!(flags & kPsf2HasTable)) return "";
  const std::string_view table(reinterpret_cast<const char*>(b.data()) + table_at,
                               b.size() - table_at);
  uint32_t glyph = 0;
  bool in_sequence = false;
  size_t at = 0;
  while (at < table.size() && glyph < f.glyph_count) {
    const auto byte = static_cast<uint8_t>(table[at]);
    // 0xFF and 0xFE never occur in UTF-8 text, so both markers can be tested before a character is
    // decoded.
    if (byte == kPsf2Separator) {
      ++glyph;
      in_sequence = false;
      ++at;
    } else if (byte == kPsf2SequenceStart) {
      in_sequence = true;
      ++at;
    } else {
      // Nothing else in this branch moves at, so the loop relies on the decoder to step past the
      // character.
      const char32_t u = base::DecodeUtf8(table, at);
      if (!in_sequence) f.glyph_of.emplace(u, glyph);
    }
  }
  return "";
}

}  // namespace

ConsoleFontResult ParsePsf(std::span<const uint8_t> bytes) {
  ConsoleFontResult result;
  RawFont raw;
  if (bytes.size() >= 2 && bytes[0] == kPsf1Magic[0] && bytes[1] == kPsf1Magic[1]) {
    result.error = ReadPsf1(bytes, raw);
  } else if (bytes.size() >= 4 && std::equal(kPsf2Magic, kPsf2Magic + 4, bytes.begin())) {
    result.error = ReadPsf2(bytes, raw);
  } else {
    result.error = "not a PSF font";
  }
  if (!result.error.empty()) return result;
  // At 8 dots wide a line is one byte, so glyph_bytes must equal the height for the line copy
  // below to take exactly one glyph.
  if (raw.width != ConsoleFont::kWidth || raw.height != ConsoleFont::kHeight ||
      raw.glyph_bytes != ConsoleFont::kHeight) {
    result.error = "the font is " + std::to_string(raw.width) + "x" + std::to_string(raw.height) +
                   ", not 8x16";
    return result;
  }
  ConsoleFont font;
  for (int byte = 0; byte < 256; ++byte) {
    uint32_t glyph = static_cast<uint32_t>(byte);
    if (!raw.glyph_of.empty()) {
      // The file's glyph order need not follow the code page: byte 0xC4 is U+2500, and its lines
      // come from whichever glyph the table gives that code point.
      const auto found = raw.glyph_of.find(base::Cp437ToUnicode(static_cast<uint8_t>(byte)));
      if (found != raw.glyph_of.end()) glyph = found->second;
    }
    const size_t at = raw.glyphs_at + static_cast<size_t>(glyph) * raw.glyph_bytes;
    for (int line = 0; line < ConsoleFont::kHeight; ++line)
      font.glyphs[static_cast<size_t>(byte)][static_cast<size_t>(line)] =
          bytes[at + static_cast<size_t>(line)];
  }
  result.font = font;
  return result;
}

ConsoleFontResult LoadConsoleFont(const std::filesystem::path& path) {
  ConsoleFontResult result;
  // gzopen also reads files that are not compressed and passes their bytes through unchanged.
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) {
    result.error = "cannot open the console font " + path.string();
    return result;
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[16384];
  // gzread gives 0 at the end of the file and a negative number on an error. When the size limit
  // of 4 MiB stops the loop, n is still positive, so that is no read failure and the bytes
  // gathered so far are parsed.
  int n = 0;
  // A font of more than a few hundred KB is not a console font.
  while ((n = gzread(file, chunk, sizeof chunk)) > 0 && bytes.size() < (1u << 22))
    bytes.insert(bytes.end(), chunk, chunk + n);
  const bool failed = n < 0;
  gzclose(file);
  if (failed) {
    result.error = "cannot read the console font " + path.string();
    return result;
  }
  result = ParsePsf(bytes);
  if (!result.font) result.error = path.string() + ": " + result.error;
  return result;
}

std::filesystem::path DefaultConsoleFontPath() {
  return VURMAT_CONSOLE_FONT;
}

}  // namespace vurmat::host::picture
