/*
 * Feeds hand-made SDL events to KeyTranslator and compares the resulting keys, written as words
 * with the scan code in the high byte and the character in the low one. Translate plays each case
 * as one poll and closes it with EndOfEvents. That call matters because SDL reports a press and
 * its text as separate events, and a press alone does not tell whether text will follow. The make
 * code lookup is checked on its own, without events.
 */
#include "host/window/key_translator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vurmat::host::window {
namespace {

// The event starts zeroed, so fields not set here read as 0. With the defaults it is a first
// press, without modifiers, of a key that has no keycode.
SDL_Event Down(SDL_Scancode scancode, SDL_Keycode sym = SDLK_UNKNOWN, uint16_t mod = KMOD_NONE,
               bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = scancode;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event Text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // SDL holds the text in a fixed array. Copying one byte less than its size leaves the last zero
  // in place as the terminator; longer text would be cut.
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  return e;
}

SDL_Event Up(SDL_Scancode scancode) {
  SDL_Event e{};
  e.type = SDL_KEYUP;
  e.key.keysym.scancode = scancode;
  return e;
}

// An empty words list means that the events must give no key at all, which differs from a key
// whose character is 0.
struct Case {
  std::string what;
  std::vector<SDL_Event> events;  // one poll's worth
  std::vector<uint16_t> words;    // scan << 8 | ASCII
};

// A fresh translator for each call keeps a pending press or other state of one case out of the
// next.
std::vector<uint16_t> Translate(const std::vector<SDL_Event>& events) {
  KeyTranslator translator;
  std::vector<pc::Key> keys;
  for (const SDL_Event& e : events) translator.Feed(e, keys);
  translator.EndOfEvents(keys);
  std::vector<uint16_t> words;
  for (const pc::Key& k : keys) words.push_back(k.word());
  return words;
}

TEST(KeyTranslatorTest, SdlEventsBecomeBiosKeys) {
  // Left and right Alt are kept apart because they act differently: with kAlt a letter gives its
  // scan code and character 0 (Alt+X is 0x2D00), while kAltGr lets the layout's text through
  // (AltGr+2 is 0x0340, '@').
  constexpr uint16_t kShift = KMOD_LSHIFT, kCtrl = KMOD_LCTRL, kAlt = KMOD_LALT, kAltGr = KMOD_RALT,
                     kNum = KMOD_NUM;
  // The scan code follows the key's position and the character follows the text. Finnish ö sits on
  // the US semicolon key, 0x27, and is 0x94 in code page 437, hence 0x2794. Text that the code
  // page lacks gives no key. A dead key waits for the next press: é (0x82) comes with the scan
  // code of E, giving 0x1282. Text without a press still gets a scan code, so Ö from an input
  // method carries the 0x27 of the ö key. Function keys change their scan code with the modifier:
  // F1 is 0x3B, 0x54 with Shift, 0x5E with Ctrl and 0x68 with Alt.
  const std::vector<Case> cases = {
      {"a", {Down(SDL_SCANCODE_A, SDLK_a), Text("a")}, {0x1E61}},
      {"Shift+A", {Down(SDL_SCANCODE_A, SDLK_a, kShift), Text("A")}, {0x1E41}},
      {"CapsLock a", {Down(SDL_SCANCODE_A, SDLK_a, KMOD_CAPS), Text("A")}, {0x1E41}},
      {"Finnish ö", {Down(SDL_SCANCODE_SEMICOLON, 0xF6), Text("ö")}, {0x2794}},
      {"Finnish ä", {Down(SDL_SCANCODE_APOSTROPHE, 0xE4), Text("ä")}, {0x2884}},
      {"Finnish Ä", {Down(SDL_SCANCODE_APOSTROPHE, 0xE4, kShift), Text("Ä")}, {0x288E}},
      {"Finnish §", {Down(SDL_SCANCODE_GRAVE, 0xA7), Text("§")}, {0x2915}},
      {"Finnish <", {Down(SDL_SCANCODE_NONUSBACKSLASH, '<'), Text("<")}, {0x563C}},
      {"digit", {Down(SDL_SCANCODE_1, SDLK_1), Text("1")}, {0x0231}},
      {"Finnish Shift+2", {Down(SDL_SCANCODE_2, SDLK_2, kShift), Text("\"")}, {0x0322}},
      {"Finnish AltGr+2", {Down(SDL_SCANCODE_2, SDLK_2, kAltGr), Text("@")}, {0x0340}},
      {"AltGr with no character", {Down(SDL_SCANCODE_A, SDLK_a, kAltGr)}, {0x1E00}},
      {"AltGr+E is the euro, which the PC lacks",
       {Down(SDL_SCANCODE_E, SDLK_e, kAltGr), Text("€")},
       {}},
      {"space", {Down(SDL_SCANCODE_SPACE, SDLK_SPACE), Text(" ")}, {0x3920}},
      {"Enter", {Down(SDL_SCANCODE_RETURN, SDLK_RETURN)}, {0x1C0D}},
      {"Ctrl+Enter", {Down(SDL_SCANCODE_RETURN, SDLK_RETURN, kCtrl)}, {0x1C0A}},
      {"keypad Enter", {Down(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, kNum)}, {0x1C0D}},
      {"Esc", {Down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)}, {0x011B}},
      {"Backspace", {Down(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE)}, {0x0E08}},
      {"Ctrl+Backspace", {Down(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, kCtrl)}, {0x0E7F}},
      {"Tab", {Down(SDL_SCANCODE_TAB, SDLK_TAB)}, {0x0F09}},
      {"Shift+Tab", {Down(SDL_SCANCODE_TAB, SDLK_TAB, kShift)}, {0x0F00}},
      {"arrows",
       {Down(SDL_SCANCODE_UP), Down(SDL_SCANCODE_DOWN), Down(SDL_SCANCODE_LEFT),
        Down(SDL_SCANCODE_RIGHT)},
       {0x4800, 0x5000, 0x4B00, 0x4D00}},
      {"cluster",
       {Down(SDL_SCANCODE_HOME), Down(SDL_SCANCODE_END), Down(SDL_SCANCODE_PAGEUP),
        Down(SDL_SCANCODE_PAGEDOWN), Down(SDL_SCANCODE_INSERT), Down(SDL_SCANCODE_DELETE)},
       {0x4700, 0x4F00, 0x4900, 0x5100, 0x5200, 0x5300}},
      {"Ctrl+cluster",
       {Down(SDL_SCANCODE_HOME, 0, kCtrl), Down(SDL_SCANCODE_PAGEUP, 0, kCtrl),
        Down(SDL_SCANCODE_LEFT, 0, kCtrl)},
       {0x7700, 0x8400, 0x7300}},
      {"F1 F10 F11 F12",
       {Down(SDL_SCANCODE_F1), Down(SDL_SCANCODE_F10), Down(SDL_SCANCODE_F11),
        Down(SDL_SCANCODE_F12)},
       {0x3B00, 0x4400, 0x8500, 0x8600}},
      {"F1 with Shift, Ctrl, Alt",
       {Down(SDL_SCANCODE_F1, 0, kShift), Down(SDL_SCANCODE_F1, 0, kCtrl),
        Down(SDL_SCANCODE_F1, 0, kAlt)},
       {0x5400, 0x5E00, 0x6800}},
      {"Shift+F12", {Down(SDL_SCANCODE_F12, 0, kShift)}, {0x8800}},
      {"keypad 7 without NumLock is Home", {Down(SDL_SCANCODE_KP_7, SDLK_KP_7)}, {0x4700}},
      {"keypad 7 with NumLock", {Down(SDL_SCANCODE_KP_7, SDLK_KP_7, kNum), Text("7")}, {0x4737}},
      {"keypad point with NumLock on a Finnish layout",
       {Down(SDL_SCANCODE_KP_PERIOD, 0, kNum), Text(",")},
       {0x532C}},
      {"keypad point without NumLock is Delete", {Down(SDL_SCANCODE_KP_PERIOD)}, {0x5300}},
      {"keypad slash", {Down(SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, kNum), Text("/")}, {0x352F}},
      {"keypad minus", {Down(SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS), Text("-")}, {0x4A2D}},
      {"Ctrl+A (SDL sends no text)", {Down(SDL_SCANCODE_A, SDLK_a, kCtrl)}, {0x1E01}},
      {"Ctrl+2 and Ctrl+6",
       {Down(SDL_SCANCODE_2, SDLK_2, kCtrl), Down(SDL_SCANCODE_6, SDLK_6, kCtrl)},
       {0x0300, 0x071E}},
      {"Alt+X swallows its text", {Down(SDL_SCANCODE_X, SDLK_x, kAlt), Text("x")}, {0x2D00}},
      {"Alt+1 and Alt+=",
       {Down(SDL_SCANCODE_1, SDLK_1, kAlt), Down(SDL_SCANCODE_EQUALS, '=', kAlt)},
       {0x7800, 0x8300}},
      {"dead key then e",
       {Down(SDL_SCANCODE_EQUALS, 0), Down(SDL_SCANCODE_E, SDLK_e), Text("é")},
       {0x1282}},
      {"a dead key alone gives nothing", {Down(SDL_SCANCODE_RIGHTBRACKET, 0)}, {}},
      {"modifiers alone give nothing",
       {Down(SDL_SCANCODE_LSHIFT), Down(SDL_SCANCODE_LCTRL), Down(SDL_SCANCODE_CAPSLOCK),
        Down(SDL_SCANCODE_RALT), Up(SDL_SCANCODE_RALT)},
       {}},
      {"text from an input method", {Text("Ö")}, {0x2799}},
      {"auto-repeat",
       {Down(SDL_SCANCODE_X, SDLK_x), Text("x"), Down(SDL_SCANCODE_X, SDLK_x, 0, true), Text("x"),
        Down(SDL_SCANCODE_X, SDLK_x, 0, true), Text("x")},
       {0x2D78, 0x2D78, 0x2D78}},
      {"key up gives nothing", {Up(SDL_SCANCODE_A)}, {}},
  };
  // The lists must agree in length and order, so a surplus key fails just as a missing one does.
  for (const Case& c : cases) EXPECT_EQ(Translate(c.events), c.words) << c.what;
}

TEST(KeyTranslatorTest, EveryMainKeyHasItsMakeCode) {
  EXPECT_EQ(Set1MakeCode(SDL_SCANCODE_ESCAPE), 0x01);
  EXPECT_EQ(Set1MakeCode(SDL_SCANCODE_Q), 0x10);
  EXPECT_EQ(Set1MakeCode(SDL_SCANCODE_M), 0x32);
  EXPECT_EQ(Set1MakeCode(SDL_SCANCODE_0), 0x0B);
  // This is the keyboard's own code, which can differ from the scan code in a BIOS word: F12 is
  // 0x58 here but 0x86 in the cases above.
  EXPECT_EQ(Set1MakeCode(SDL_SCANCODE_F12), 0x58);
  EXPECT_EQ(Set1MakeCode(SDL_SCANCODE_KP_0), 0x52);
  // 0 is the answer for a key without a make code in this lookup.
  EXPECT_EQ(Set1MakeCode(SDL_SCANCODE_APPLICATION), 0);
  // Letters: the make codes of the three rows, in order.
  const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  // Codes rise by one along a row, so a letter's code is the row's first plus its place: E is
  // third in the top row, 0x10 + 2 = 0x12.
  const uint8_t first[] = {0x10, 0x1E, 0x2C};
  // SDL numbers its letter scancodes alphabetically from A, so the distance from 'A' finds the
  // key.
  for (int r = 0; r < 3; ++r)
    for (int i = 0; rows[r][i]; ++i)
      EXPECT_EQ(Set1MakeCode(static_cast<SDL_Scancode>(SDL_SCANCODE_A + (rows[r][i] - 'A'))),
                first[r] + i)
          << rows[r][i];
}

}  // namespace
}  // namespace vurmat::host::window
