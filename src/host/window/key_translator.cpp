/*
 * Turns a stream of SDL key-down and text-input events into key-buffer entries by pairing each key
 * press with the text that follows it. Feed sends a press to OnKeyDown, which either emits an
 * entry at once from the tables or the Ctrl and Alt rules, or stores the key's scan code and
 * waits. OnText then joins the character with that scan code, or drops it if the press was already
 * answered. EndOfEvents settles a press whose text never came. The members pending_, pending_scan_
 * and fallback_ carry this state between calls, so events must be fed in the order SDL delivers
 * them.
 */
#include "host/window/key_translator.h"

#include <array>
#include <optional>
#include <string_view>

#include "base/cp437.h"
#include "host/key_script.h"

namespace vurmat::host::window {

namespace {

// The E0 prefix of extended keys is not recorded, so two keys may share a code: left and right
// Ctrl are both 0x1D, Home and keypad 7 both 0x47.
struct MakeCode {
  SDL_Scancode scancode;
  uint8_t make;
};

// USB usage (SDL scancode) to the set-1 make code of the same physical key.
constexpr std::array<MakeCode, 101> kMakeCodes = {{
    {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_INSERT, 0x52},
    {SDL_SCANCODE_HOME, 0x47},
    {SDL_SCANCODE_PAGEUP, 0x49},
    {SDL_SCANCODE_DELETE, 0x53},
    {SDL_SCANCODE_END, 0x4F},
    {SDL_SCANCODE_PAGEDOWN, 0x51},
    {SDL_SCANCODE_RIGHT, 0x4D},
    {SDL_SCANCODE_LEFT, 0x4B},
    {SDL_SCANCODE_DOWN, 0x50},
    {SDL_SCANCODE_UP, 0x48},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_KP_DIVIDE, 0x35},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_ENTER, 0x1C},
    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_RCTRL, 0x1D},
    {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_RALT, 0x38},
}};

// Key words (scan << 8 | ASCII) of keys that are not typed as characters, by modifier;
// 0 where the BIOS gives nothing.
struct FixedKey {
  SDL_Scancode scancode;
  // One word per modifier state; OnKeyDown picks exactly one, with Alt before Ctrl before Shift.
  uint16_t normal, shift, ctrl, alt;
};

// The high byte is the scan code and the low byte the ASCII: Ctrl+Backspace, 0x0E7F, is scan 0x0E
// with ASCII 0x7F. Keep the array size equal to the number of rows, as a spare row would be
// zero-filled and match SDL_SCANCODE_UNKNOWN, which is 0.
constexpr std::array<FixedKey, 28> kFixedKeys = {{
    {SDL_SCANCODE_ESCAPE, 0x011B, 0x011B, 0x011B, 0x0100},
    {SDL_SCANCODE_BACKSPACE, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    {SDL_SCANCODE_TAB, 0x0F09, 0x0F00, 0x9400, 0xA500},
    {SDL_SCANCODE_RETURN, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    // Keypad Enter is E0 1C; INT 16h AH=00h hands it out as the main Enter.
    {SDL_SCANCODE_KP_ENTER, 0x1C0D, 0x1C0D, 0x1C0A, 0xA600},
    {SDL_SCANCODE_F1, 0x3B00, 0x5400, 0x5E00, 0x6800},
    {SDL_SCANCODE_F2, 0x3C00, 0x5500, 0x5F00, 0x6900},
    {SDL_SCANCODE_F3, 0x3D00, 0x5600, 0x6000, 0x6A00},
    {SDL_SCANCODE_F4, 0x3E00, 0x5700, 0x6100, 0x6B00},
    {SDL_SCANCODE_F5, 0x3F00, 0x5800, 0x6200, 0x6C00},
    {SDL_SCANCODE_F6, 0x4000, 0x5900, 0x6300, 0x6D00},
    {SDL_SCANCODE_F7, 0x4100, 0x5A00, 0x6400, 0x6E00},
    {SDL_SCANCODE_F8, 0x4200, 0x5B00, 0x6500, 0x6F00},
    {SDL_SCANCODE_F9, 0x4300, 0x5C00, 0x6600, 0x7000},
    {SDL_SCANCODE_F10, 0x4400, 0x5D00, 0x6700, 0x7100},
    // F11 and F12 exist only on the enhanced keyboard: the BIOS stores them as 85h..8Ch.
    {SDL_SCANCODE_F11, 0x8500, 0x8700, 0x8900, 0x8B00},
    {SDL_SCANCODE_F12, 0x8600, 0x8800, 0x8A00, 0x8C00},
    // The grey cluster (E0 prefixed); INT 16h AH=00h gives them with ASCII 0.
    {SDL_SCANCODE_HOME, 0x4700, 0x4700, 0x7700, 0x9700},
    {SDL_SCANCODE_UP, 0x4800, 0x4800, 0x8D00, 0x9800},
    {SDL_SCANCODE_PAGEUP, 0x4900, 0x4900, 0x8400, 0x9900},
    {SDL_SCANCODE_LEFT, 0x4B00, 0x4B00, 0x7300, 0x9B00},
    {SDL_SCANCODE_RIGHT, 0x4D00, 0x4D00, 0x7400, 0x9D00},
    {SDL_SCANCODE_END, 0x4F00, 0x4F00, 0x7500, 0x9F00},
    {SDL_SCANCODE_DOWN, 0x5000, 0x5000, 0x9100, 0xA000},
    {SDL_SCANCODE_PAGEDOWN, 0x5100, 0x5100, 0x7600, 0xA100},
    {SDL_SCANCODE_INSERT, 0x5200, 0x5200, 0x9200, 0xA200},
    {SDL_SCANCODE_DELETE, 0x5300, 0x5300, 0x9300, 0xA300},
    {SDL_SCANCODE_KP_5, 0x0000, 0x0000, 0x8F00, 0x0000},
}};

// The keypad digits and point with NumLock off are the cluster keys of the same make code.
constexpr std::array<std::pair<SDL_Scancode, SDL_Scancode>, 11> kKeypadAsCluster = {{
    {SDL_SCANCODE_KP_7, SDL_SCANCODE_HOME},
    {SDL_SCANCODE_KP_8, SDL_SCANCODE_UP},
    {SDL_SCANCODE_KP_9, SDL_SCANCODE_PAGEUP},
    {SDL_SCANCODE_KP_4, SDL_SCANCODE_LEFT},
    {SDL_SCANCODE_KP_6, SDL_SCANCODE_RIGHT},
    {SDL_SCANCODE_KP_1, SDL_SCANCODE_END},
    {SDL_SCANCODE_KP_2, SDL_SCANCODE_DOWN},
    {SDL_SCANCODE_KP_3, SDL_SCANCODE_PAGEDOWN},
    {SDL_SCANCODE_KP_0, SDL_SCANCODE_INSERT},
    {SDL_SCANCODE_KP_PERIOD, SDL_SCANCODE_DELETE},
    {SDL_SCANCODE_KP_5, SDL_SCANCODE_KP_5},
}};

// A null result sends OnKeyDown on to the character rules. The pointer refers to the constant
// table and stays valid.
const FixedKey* FindFixed(SDL_Scancode scancode) {
  for (const FixedKey& k : kFixedKeys)
    if (k.scancode == scancode) return &k;
  return nullptr;
}

// Splits a table word into ASCII first, then scan: 0x1C0D becomes {0x0D, 0x1C}.
pc::Key FromWord(uint16_t word) {
  return pc::Key{static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)};
}

// These keys add no entry of their own; their effect arrives in the mod field of the other keys'
// events.
bool IsModifierOnly(SDL_Scancode s) {
  switch (s) {
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_SCROLLLOCK:
    case SDL_SCANCODE_MODE:
      return true;
    default:
      return false;
  }
}

bool IsKeypadDigitOrPoint(SDL_Scancode s) {
  // Relies on SDL numbering the keypad 1 to 9 and then 0 without a gap, so the range also takes in
  // keypad 5.
  return (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_0) || s == SDL_SCANCODE_KP_PERIOD;
}

// Ctrl with a character key: letters give 01..1A; a few punctuation keys have control codes.
std::optional<pc::Key> CtrlKey(const SDL_Keysym& k, uint8_t make) {
  // Letters go by the layout's symbol, not the position: on a French layout Ctrl+A is pressed on
  // the key at the US Q, and gives ASCII 0x01 with that key's make code 0x10.
  if (k.sym >= SDLK_a && k.sym <= SDLK_z)
    return pc::Key{static_cast<uint8_t>(k.sym - SDLK_a + 1), make};
  // The rest go by physical position, whatever the layout prints there. Ctrl+2 yields ASCII 0,
  // which is a real entry and differs from nullopt, where nothing is stored.
  switch (k.scancode) {
    case SDL_SCANCODE_2:
      return pc::Key{0x00, 0x03};
    case SDL_SCANCODE_6:
      return pc::Key{0x1E, 0x07};
    case SDL_SCANCODE_MINUS:
      return pc::Key{0x1F, 0x0C};
    case SDL_SCANCODE_LEFTBRACKET:
      return pc::Key{0x1B, 0x1A};
    case SDL_SCANCODE_RIGHTBRACKET:
      return pc::Key{0x1D, 0x1B};
    case SDL_SCANCODE_BACKSLASH:
      return pc::Key{0x1C, 0x2B};
    case SDL_SCANCODE_SPACE:
      return pc::Key{0x20, 0x39};
    default:
      return std::nullopt;
  }
}

// Alt with a character key: letters give ASCII 0 and their scan code, the top row 78h..83h.
std::optional<pc::Key> AltKey(const SDL_Keysym& k, uint8_t make) {
  // SDL numbers the top row 1 to 9 and then 0, so Alt+1 gives 0x78 and Alt+0 gives 0x78 + 9 =
  // 0x81; minus and equals continue with 0x82 and 0x83.
  if (k.scancode >= SDL_SCANCODE_1 && k.scancode <= SDL_SCANCODE_0)
    return pc::Key{0x00, static_cast<uint8_t>(0x78 + (k.scancode - SDL_SCANCODE_1))};
  if (k.scancode == SDL_SCANCODE_MINUS) return pc::Key{0x00, 0x82};
  if (k.scancode == SDL_SCANCODE_EQUALS) return pc::Key{0x00, 0x83};
  if (k.scancode == SDL_SCANCODE_SPACE) return pc::Key{0x20, 0x39};
  // Unlike in CtrlKey, the position decides here and the layout's symbol is not consulted.
  if (k.scancode >= SDL_SCANCODE_A && k.scancode <= SDL_SCANCODE_Z) return pc::Key{0x00, make};
  return std::nullopt;
}

}  // namespace

// With 0 the key is still usable: OnKeyDown waits for its text as usual, and the entry then
// carries scan code 0.
uint8_t Set1MakeCode(SDL_Scancode scancode) {
  for (const MakeCode& m : kMakeCodes)
    if (m.scancode == scancode) return m.make;
  return 0;
}

// Characters arrive only while SDL's text input is active. The repeat flag is not looked at, so a
// held key adds an entry for each repeated key-down.
void KeyTranslator::Feed(const SDL_Event& event, std::vector<pc::Key>& out) {
  if (event.type == SDL_KEYDOWN) OnKeyDown(event.key, out);
  if (event.type == SDL_TEXTINPUT) OnText(event.text.text, out);
}

void KeyTranslator::EndOfEvents(std::vector<pc::Key>& out) {
  // Without a fallback the waiting key vanishes silently.
  if (pending_ == Pending::kAwaitText && has_fallback_) out.push_back(fallback_);
  // This also ends kSwallowText, so a combination that produced no text cannot eat the text of a
  // later key. Text that arrives after this call no longer finds its key's scan code.
  pending_ = Pending::kNone;
  has_fallback_ = false;
}

// The tests run from special to general: modifiers, keypad, fixed keys, Ctrl or Alt combinations,
// then plain characters. Each branch that handles the key sets pending_ to tell OnText what to do
// with any text that follows.
void KeyTranslator::OnKeyDown(const SDL_KeyboardEvent& key, std::vector<pc::Key>& out) {
  EndOfEvents(out);  // a key still waiting for its character did not get one
  const SDL_Keysym& k = key.keysym;
  if (IsModifierOnly(k.scancode)) return;
  const bool shift = k.mod & KMOD_SHIFT;
  const bool ctrl = k.mod & KMOD_CTRL;
  const bool left_alt = k.mod & KMOD_LALT;
  // Right Alt counts as AltGr, and left Alt overrides it when both are held. AltGr does not select
  // the Alt column of the fixed keys.
  const bool alt_gr = (k.mod & (KMOD_RALT | KMOD_MODE)) && !left_alt;
  const bool num_lock = k.mod & KMOD_NUM;

  SDL_Scancode fixed_code = k.scancode;
  if (IsKeypadDigitOrPoint(k.scancode) || k.scancode == SDL_SCANCODE_KP_5) {
    // With Ctrl or left Alt held, NumLock is ignored and the key is looked up as its cluster key.
    if (num_lock && !(ctrl || left_alt)) {
      pending_ = Pending::kAwaitText;  // the digit (or the layout's decimal sign) follows
      // The keypad's own code is kept, so 7 typed here becomes ASCII 0x37 with scan 0x47, not the
      // top row's 0x08.
      pending_scan_ = Set1MakeCode(k.scancode);
      return;
    }
    // Keypad 7 without NumLock becomes Home and gives 0x4700, or 0x7700 with Ctrl.
    for (const auto& [keypad, cluster] : kKeypadAsCluster)
      if (keypad == k.scancode) fixed_code = cluster;
  }
  if (const FixedKey* fixed = FindFixed(fixed_code)) {
    const uint16_t word = left_alt ? fixed->alt
                          : ctrl   ? fixed->ctrl
                          : shift  ? fixed->shift
                                   : fixed->normal;
    // Keypad 5 without Ctrl has a zero word: nothing is stored, yet the key counts as handled.
    if (word != 0) out.push_back(FromWord(word));
    // The entry is complete, so text SDL may still send for this press would otherwise become a
    // second key.
    pending_ = Pending::kSwallowText;
    return;
  }
  const uint8_t make = Set1MakeCode(k.scancode);
  if (ctrl || left_alt) {
    // Ctrl wins over left Alt here, the reverse of the fixed keys: Ctrl+Alt+C gives ASCII 0x03,
    // while Ctrl+Alt+F1 gives the Alt word 0x6800.
    const auto combo = ctrl ? CtrlKey(k, make) : AltKey(k, make);
    if (combo) out.push_back(*combo);
    pending_ = Pending::kSwallowText;
    return;
  }
  pending_ = Pending::kAwaitText;
  pending_scan_ = make;
  if (alt_gr) {
    // AltGr is the layout's third level: its character wins, as an Alt combination if none.
    if (const auto combo = AltKey(k, make)) {
      // Held back until it is clear that no text comes: AltGr+Q without a third-level character
      // ends as {0x00, 0x10} in EndOfEvents, while any text event discards it.
      fallback_ = *combo;
      has_fallback_ = true;
    }
  }
}

void KeyTranslator::OnText(const char* utf8, std::vector<pc::Key>& out) {
  // The whole text event is dropped, however many characters it holds.
  if (pending_ == Pending::kSwallowText) {
    pending_ = Pending::kNone;
    return;
  }
  const std::string_view text(utf8);
  size_t at = 0;
  // DecodeUtf8 has to advance at, since nothing else in the loop does. On a Finnish layout the
  // bytes C3 A4 decode to U+00E4, become 0x84, and are stored with scan 0x28 of the key pressed.
  while (at < text.size()) {
    const char32_t c = base::DecodeUtf8(text, at);
    const auto byte = base::UnicodeToCp437(c);
    // Skipping leaves pending_ alone, so the next character of the same text can still take the
    // key's scan code.
    if (!byte) continue;  // the PC has no such character
    uint8_t scan = 0;
    if (pending_ == Pending::kAwaitText) {
      scan = pending_scan_;
      // One press lends its scan code to one character; further characters in the same event are
      // looked up by KeyForCharacter, and keep scan 0 if it finds no key.
      pending_ = Pending::kNone;
    } else if (const auto typed = KeyForCharacter(c)) {
      scan = typed->scan;  // text without its key (an input method): the US layout's key
    }
    out.push_back(pc::Key{*byte, scan});
  }
  // The press is finished even if no character could be converted: AltGr+E giving a euro sign
  // stores nothing, and its Alt fallback is dropped too.
  pending_ = Pending::kNone;
  has_fallback_ = false;
}

}  // namespace vurmat::host::window
