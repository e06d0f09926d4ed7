/*
 * Turns the line-based text of a song into a SongText, or throws SongTextError with the number of
 * the offending line. Parser goes through the text once, from top to bottom, and sends each line
 * to a handler by its first word, or to RowLine if it starts with a digit. The handlers add to one
 * shared song_, and rows and repeats edit the pattern defined last. Order matters: a pattern must
 * be defined before an order, a cue or another pattern names it. The free functions above Parser
 * split and check words and keep no state.
 */
#include "song_text.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace vurmat::module {
namespace {

// Row 0 (finetune 0) of the period table: C-1 .. B-3.
constexpr uint16_t kPeriods[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                   428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                   214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

std::string Trim(std::string_view s) {
  size_t a = 0;
  size_t b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}

// Splits at any run of white space, so a quoted name with spaces falls into several words; callers
// take such names from the whole line through QuotedText.
std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// Parses a whole decimal number in [lo, hi]; returns false otherwise.
bool ParseInt(const std::string& s, int lo, int hi, int& value) {
  // Nine characters at most keep the number within int, so atoi below cannot overflow.
  if (s.empty() || s.size() > 9) return false;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  for (size_t k = i; k < s.size(); ++k) {
    if (!std::isdigit(static_cast<unsigned char>(s[k]))) return false;
  }
  // The value is stored even when it is out of range, so callers must use it only after a true
  // result.
  value = std::atoi(s.c_str());
  return value >= lo && value <= hi;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Accepts a letter, '#' or '-', and an octave 1..3. C#2 is name 1 in octave 2, so index 1 * 12 + 1
// = 13 and period 404. Both "..." and "---" give 0, no note.
bool ParseNote(const std::string& s, uint16_t& period) {
  if (s == "..." || s == "---") {
    period = 0;
    return true;
  }
  static constexpr const char* kNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                             "F#", "G-", "G#", "A-", "A#", "B-"};
  if (s.size() != 3 || s[2] < '1' || s[2] > '3') return false;
  for (int n = 0; n < 12; ++n) {
    if (s.compare(0, 2, kNames[n]) == 0) {
      period = kPeriods[(s[2] - '1') * 12 + n];
      return true;
    }
  }
  return false;
}

ModCell ParseCell(int line, const std::string& text) {
  const std::vector<std::string> w = Words(text);
  if (w.size() != 3) throw SongTextError(line, "a cell is note, instrument, effect: " + text);
  ModCell cell;
  if (!ParseNote(w[0], cell.period)) throw SongTextError(line, "bad note " + w[0]);
  int instrument = 0;
  // Numbers take exactly two digits, as in 01; ".." leaves instrument 0.
  if (w[1] != ".." && !(w[1].size() == 2 && ParseInt(w[1], 0, 31, instrument))) {
    throw SongTextError(line, "bad instrument " + w[1]);
  }
  cell.instrument = static_cast<uint8_t>(instrument);
  if (w[2] != "...") {
    // The three hex digits are effect, then the parameter's high and low half: C20 gives effect 12
    // and parameter 2 * 16 + 0 = 32. A word of another length gives -1 and is refused.
    const int e = w[2].size() == 3 ? HexDigit(w[2][0]) : -1;
    const int hi = w[2].size() == 3 ? HexDigit(w[2][1]) : -1;
    const int lo = w[2].size() == 3 ? HexDigit(w[2][2]) : -1;
    if (e < 0 || hi < 0 || lo < 0) throw SongTextError(line, "bad effect " + w[2]);
    cell.effect = static_cast<uint8_t>(e);
    cell.param = static_cast<uint8_t>(hi * 16 + lo);
  }
  return cell;
}

// Reads "channels 0 1 .." from words[at..]; all four when absent.
std::vector<int> ParseChannels(int line, const std::vector<std::string>& w, size_t at) {
  if (at >= w.size()) return {0, 1, 2, 3};
  if (w[at] != "channels" || at + 1 >= w.size()) throw SongTextError(line, "expected channels");
  std::vector<int> channels;
  for (size_t i = at + 1; i < w.size(); ++i) {
    int c = 0;
    if (!ParseInt(w[i], 0, kChannels - 1, c)) throw SongTextError(line, "bad channel " + w[i]);
    channels.push_back(c);
  }
  return channels;
}

// Takes everything between the first and the last quote, so quotes inside the text are kept. A
// single quote makes both searches meet at one place and is refused; an empty pair gives an empty
// text.
std::string QuotedText(int line, const std::string& rest) {
  const size_t a = rest.find('"');
  const size_t b = rest.rfind('"');
  if (a == std::string::npos || b == a) throw SongTextError(line, "expected a quoted text");
  return rest.substr(a + 1, b - a - 1);
}

class Parser {
 public:
  SongText Run(std::string_view text) {
    int line = 0;
    size_t at = 0;
    // The bound includes text.size(), so a last line without a newline is read too; at then
    // becomes size + 1, which ends the loop.
    while (at <= text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string_view::npos) end = text.size();
      ++line;
      Line(line, std::string(text.substr(at, end - at)));
      at = end + 1;
    }
    return std::move(song_);
  }

 private:
  void Line(int line, std::string raw) {
    // Comments: '#' at the start of a word (note names hold '#' inside, as in C#2).
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(raw[i - 1])))) {
        raw.resize(i);
        break;
      }
    }
    const std::string s = Trim(raw);
    if (s.empty()) return;
    if (std::isdigit(static_cast<unsigned char>(s[0]))) return RowLine(line, s);
    const std::vector<std::string> w = Words(s);
    if (w[0] == "title") {
      song_.title = QuotedText(line, s);
    } else if (w[0] == "instrument") {
      InstrumentLine(line, s, w);
    } else if (w[0] == "pattern") {
      PatternLine(line, w);
    } else if (w[0] == "repeat") {
      RepeatLine(line, w);
    } else if (w[0] == "order") {
      // Appends, so a long order list may be spread over several lines.
      for (size_t i = 1; i < w.size(); ++i) song_.orders.push_back(PatternNumber(line, w[i]));
    } else if (w[0] == "cue") {
      Cue cue;
      cue.line = line;
      char* end = nullptr;
      if (w.size() != 4) throw SongTextError(line, "cue SECONDS PATTERN ROW");
      cue.seconds = std::strtod(w[1].c_str(), &end);
      // The whole word must be consumed by strtod, so "1.5s" is refused.
      if (*end != 0 || cue.seconds < 0) throw SongTextError(line, "bad time " + w[1]);
      // Called only for its check that the pattern exists; the cue keeps the name, not the number.
      PatternNumber(line, w[2]);
      cue.pattern = w[2];
      if (!ParseInt(w[3], 0, kRows - 1, cue.row)) throw SongTextError(line, "bad row " + w[3]);
      song_.cues.push_back(cue);
    } else {
      throw SongTextError(line, "unknown word " + w[0]);
    }
  }

  void InstrumentLine(int line, const std::string& s, const std::vector<std::string>& w) {
    InstrumentEntry entry;
    entry.line = line;
    if (w.size() < 3 || !ParseInt(w[1], 1, kInstruments, entry.slot)) {
      throw SongTextError(line, "instrument SLOT VOICE \"NAME\" volume V finetune F");
    }
    for (const InstrumentEntry& other : song_.instruments) {
      if (other.slot == entry.slot) throw SongTextError(line, "instrument slot given twice");
    }
    entry.voice = w[2];
    entry.name = QuotedText(line, s);
    // Settings are read from behind the last quote, so words inside the name are never taken for
    // settings. QuotedText has already thrown if there is no quote.
    const std::vector<std::string> rest = Words(s.substr(s.rfind('"') + 1));
    for (size_t i = 0; i + 1 < rest.size(); i += 2) {
      if (rest[i] == "volume" && ParseInt(rest[i + 1], 0, 64, entry.volume)) continue;
      if (rest[i] == "finetune" && ParseInt(rest[i + 1], -8, 7, entry.finetune)) continue;
      throw SongTextError(line, "bad " + rest[i] + " " + rest[i + 1]);
    }
    if (rest.size() % 2 != 0) throw SongTextError(line, "a setting without its value");
    song_.instruments.push_back(entry);
  }

  // Without "from" the pattern starts empty; with it, the chosen channels are copied from the base
  // and the others stay empty. The copy is made at this moment, so rows added to the base later do
  // not reach it.
  void PatternLine(int line, const std::vector<std::string>& w) {
    if (w.size() < 2) throw SongTextError(line, "pattern NAME [from BASE [channels ..]]");
    if (std::find(song_.pattern_names.begin(), song_.pattern_names.end(), w[1]) !=
        song_.pattern_names.end()) {
      throw SongTextError(line, "pattern " + w[1] + " defined twice");
    }
    ModPattern pattern{};
    if (w.size() > 2) {
      if (w[2] != "from" || w.size() < 4) throw SongTextError(line, "expected from BASE");
      // The new name is not yet in the list, so a pattern cannot be its own base. This reference
      // must not be used after the push_back below, which may move the patterns.
      const ModPattern& base = song_.patterns[PatternNumber(line, w[3])];
      for (int c : ParseChannels(line, w, 4)) {
        for (int r = 0; r < kRows; ++r) pattern[r * kChannels + c] = base[r * kChannels + c];
      }
    }
    song_.pattern_names.push_back(w[1]);
    song_.patterns.push_back(pattern);
  }

  // Copies rows within the current pattern as they stand now: rows written below this line are not
  // repeated. Empty cells are copied as well and clear what the target held.
  void RepeatLine(int line, const std::vector<std::string>& w) {
    ModPattern& pattern = Current(line);
    const size_t dash = w.size() > 1 ? w[1].find('-') : std::string::npos;
    int first = 0;
    int last = 0;
    if (dash == std::string::npos || !ParseInt(w[1].substr(0, dash), 0, 63, first) ||
        !ParseInt(w[1].substr(dash + 1), first, 63, last) || w.size() < 4 || w[2] != "at") {
      throw SongTextError(line, "repeat FIRST-LAST at ROW.. [channels ..]");
    }
    size_t i = 3;
    std::vector<int> targets;
    for (; i < w.size() && w[i] != "channels"; ++i) {
      int target = 0;
      // The whole block must fit: rows 0-15 may go to 48, ending at row 63, but not to 49.
      if (!ParseInt(w[i], 0, 63, target) || target + (last - first) > 63) {
        throw SongTextError(line, "bad target row " + w[i]);
      }
      targets.push_back(target);
    }
    const std::vector<int> channels = ParseChannels(line, w, i);
    for (int target : targets) {
      // Rows are copied upwards in place, so a target inside the source range reads rows already
      // overwritten: 0-3 at 1 fills rows 1 to 4 with row 0.
      for (int r = first; r <= last; ++r) {
        for (int c : channels) {
          pattern[(target + r - first) * kChannels + c] = pattern[r * kChannels + c];
        }
      }
    }
  }

  void RowLine(int line, const std::string& s) {
    ModPattern& pattern = Current(line);
    const size_t bar = s.find('|');
    int row = 0;
    if (bar == std::string::npos || !ParseInt(Trim(s.substr(0, bar)), 0, kRows - 1, row)) {
      throw SongTextError(line, "a row is its number 0..63 and cells after \"|\"");
    }
    std::string rest = s.substr(bar + 1);
    for (int c = 0; c < kChannels; ++c) {
      const size_t next = rest.find('|');
      const std::string cell = Trim(rest.substr(0, next));
      // A blank cell keeps what the pattern already holds, such as a copy from its base; to clear
      // one, the text must give "... .. ...".
      if (!cell.empty()) pattern[row * kChannels + c] = ParseCell(line, cell);
      // A row may stop early; the channels to its right stay as they are.
      if (next == std::string::npos) return;
      rest = rest.substr(next + 1);
    }
    // A closing bar after the fourth cell is allowed, since only blanks may follow it.
    if (!Trim(rest).empty()) throw SongTextError(line, "more than four cells");
  }

  // The reference holds only until another pattern is added, so handlers fetch it anew for each
  // line.
  ModPattern& Current(int line) {
    if (song_.patterns.empty()) throw SongTextError(line, "row outside a pattern");
    return song_.patterns.back();
  }

  uint8_t PatternNumber(int line, const std::string& name) {
    const auto it = std::find(song_.pattern_names.begin(), song_.pattern_names.end(), name);
    if (it == song_.pattern_names.end()) throw SongTextError(line, "unknown pattern " + name);
    return static_cast<uint8_t>(it - song_.pattern_names.begin());
  }

  SongText song_;
};

}  // namespace

// The column counts semitones from C-1 and must be in 0..35, as it is not checked; column 12 is
// C-2, period 428.
uint16_t NotePeriod(int column) {
  return kPeriods[column];
}

SongText ParseSongText(std::string_view text) {
  return Parser().Run(text);
}

}  // namespace vurmat::module
