/*
 * Cuts the fixed-layout header at the front of a module file into strings and numbers, and turns
 * the result into lines of text. Parsing checks the total size once, before the first field is
 * read, and every later offset relies on that check. Names stay as stored bytes in the parsed
 * struct and become UTF-8 only when the text is built.
 */
#include "host/module/module_header.h"

#include <algorithm>
#include <cstdio>

#include "base/cp437.h"
#include "base/endian.h"

namespace vurmat::host {

namespace {

constexpr size_t kTitleBytes = 20;
constexpr size_t kNameBytes = 22;
constexpr size_t kInstrumentBytes = 30;
constexpr size_t kOrderCount = 128;
constexpr size_t kSignatureBytes = 4;

std::string Text(const std::vector<uint8_t>& bytes, size_t at, size_t size) {
  std::string s(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
  // Without a NUL find returns npos, the largest size_t, so min keeps the full size: a field
  // filled to its last byte needs no terminator.
  s.resize(std::min(s.find('\0'), s.size()));
  return s;
}

// Control characters shown as '.', so that a name cannot move the terminal's cursor.
std::string Printable(const std::string& cp437) {
  std::string s = cp437;
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '.';
  return base::Cp437ToUtf8(s);
}

int SignedFinetune(uint8_t stored) {
  // Values 0 to 15 are a four-bit two's complement number: 7 stays 7, 8 gives -8, 15 gives -1. A
  // larger byte is shown as stored.
  return stored < 8 ? stored : stored < 16 ? stored - 16 : stored;
}

}  // namespace

std::optional<ModuleHeader> ParseModuleHeader(const std::vector<uint8_t>& bytes,
                                              int instrument_count) {
  const size_t song_at = kTitleBytes + kInstrumentBytes * static_cast<size_t>(instrument_count);
  const bool long_layout = instrument_count == 31;
  // With 31 instruments song_at is 20 + 31 * 30 = 950 and the header ends at 1084; with 15 it is
  // 470 and the end is 600.
  const size_t end = song_at + 2 + kOrderCount + (long_layout ? kSignatureBytes : 0);
  if (bytes.size() < end) return std::nullopt;
  ModuleHeader h;
  h.title = Text(bytes, 0, kTitleBytes);
  for (int k = 0; k < instrument_count; ++k) {
    const size_t at = kTitleBytes + kInstrumentBytes * static_cast<size_t>(k);
    InstrumentHeader i;
    i.name = Text(bytes, at, kNameBytes);
    i.length_bytes = base::ReadBe16(bytes, at + 22) * 2u;
    i.finetune = bytes[at + 24];
    i.volume = bytes[at + 25];
    const uint32_t unit = long_layout ? 2 : 1;
    i.loop_start = base::ReadBe16(bytes, at + 26) * unit;
    i.loop_length = base::ReadBe16(bytes, at + 28) * unit;
    h.instruments.push_back(i);
  }
  h.song_length = bytes[song_at];
  h.orders.assign(bytes.begin() + static_cast<std::ptrdiff_t>(song_at + 2),
                  bytes.begin() + static_cast<std::ptrdiff_t>(song_at + 2 + kOrderCount));
  // Looks at all 128 entries, also those past song_length, so a pattern named only there still
  // counts.
  h.patterns = *std::max_element(h.orders.begin(), h.orders.end()) + 1;
  if (long_layout) h.signature = Text(bytes, song_at + 2 + kOrderCount, kSignatureBytes);
  return h;
}

std::string FormatModuleHeader(const ModuleHeader& h) {
  std::string out;
  char line[160];
  out += "title: ";
  out += Printable(h.title);
  out += '\n';
  std::snprintf(line, sizeof line, "instruments: %zu%s%s\n", h.instruments.size(),
                h.signature.empty() ? "" : ", signature ",
                h.signature.empty() ? "" : Printable(h.signature).c_str());
  out += line;
  for (size_t k = 0; k < h.instruments.size(); ++k) {
    const InstrumentHeader& i = h.instruments[k];
    if (i.name.empty() && i.length_bytes == 0) continue;  // an unused slot
    std::snprintf(line, sizeof line, "%2zu %-22s length %5u loop %5u+%-5u finetune %+d volume %u\n",
                  k + 1, Printable(i.name).c_str(), i.length_bytes, i.loop_start, i.loop_length,
                  SignedFinetune(i.finetune), i.volume);
    out += line;
  }
  std::snprintf(line, sizeof line, "song length: %u\norders:", h.song_length);
  out += line;
  // The length byte can hold up to 255 but there are 128 orders, so the second bound keeps the
  // index inside the vector.
  for (size_t p = 0; p < h.song_length && p < h.orders.size(); ++p) {
    out += ' ';
    out += std::to_string(h.orders[p]);
  }
  std::snprintf(line, sizeof line, "\npatterns: %d\n", h.patterns);
  out += line;
  return out;
}

}  // namespace vurmat::host
