/*
 * Holds the text that --help prints: the options by group, the module player and the --keys
 * syntax. Run in main.cpp prints it to standard output once the options parse without error, and
 * returns 0 before any front-end starts. Nothing here is computed from the option or key tables,
 * so names and defaults are copies to be changed by hand along with the code.
 */
#include "host/options.h"

namespace vurmat::host {

// Ends in a newline, so the caller streams it without adding one. The --keys part mirrors
// ParseKeyScript and kNamedKeys in key_script.cpp: a key name added there works at once but shows
// up here only when typed in. Its sample <key 1E61> splits into scan code 1E and ASCII 61, the key
// for a.
std::string HelpText() {
  // In a raw string every space and line break is printed as it stands. The text starts right
  // after the opening parenthesis so that no blank line comes first, and it must not contain a
  // closing parenthesis directly followed by a double quote, which would end it early. Option
  // descriptions start 22 characters in; an option too long for that pushes its own further right.
  return R"(usage: vurmat [options]
       vurmat --play FILE [--device gus|sb|dac] [--seconds N] [--wav OUT] [options]
       vurmat --info FILE

With no options the intro plays as it always did: it asks for the sound device, the
port and the IRQ, then plays. Options only change how the machine is shown.

  --window            show the machine in a window (the default on a desktop)
  --fullscreen        start in fullscreen (Alt+Enter or F11 toggles)
  --scale N           window size N x (320x240) instead of fitting the display
  --terminal          show the text screen in this terminal
  --colors DEPTH      the terminal's colours: 16, 256 or 24bit (default: from
                      COLORTERM and TERM)
  --headless          no display and no pacing: run as fast as possible
  --keys STRING       script the keyboard (see below)
  --key-log FILE      write every key pressed, in the --keys syntax, to FILE
  --trace-io FILE     write every port access (time, direction, port, value) to FILE
  --trace-events FILE write the show's events (frames, scenes, slides) to FILE
  --frames DIR        write PNG pictures of shown frames into DIR (--headless, with
                      --snapshot-at)
  --snapshot-at T,... the virtual times in seconds whose frames --frames writes;
                      "end" (or "shutdown") for the screen the run ends with
  --data-dir DIR      the folder the intro reads its files from
  --heap BYTES        memory free for the intro (default 600000)
  --clock "YYYY-MM-DD HH:MM:SS"  the battery clock at power-on (default: now)

Sound cards of the machine (ports in hexadecimal):
  --gus-port HEX      the GUS's base port (default 240)
  --gus-memory KB     the GUS's memory: 256, 512, 768 or 1024 (default)
  --no-gus            no GUS in the machine
  --sb-port HEX       the Sound Blaster's base port (default 220)
  --sb-filter         the Sound Blaster 2.0's 4.8 kHz output filter (default off)
  --no-sb             no Sound Blaster in the machine
  --dac-port HEX      an 8-bit DAC at this port (default none)
  --dac-dump FILE     write every byte the DAC receives (on the SB: each byte sent after
                      command 10h), in order, to FILE
  --wav FILE          write the machine's sound (44100 Hz stereo 16-bit) to FILE

Recording (MKV; headless as fast as it goes, in the window Shift+F12 starts and stops):
  --record FILE       write the show as a video: every VGA frame at 70.086 Hz, with sound
  --record-codec C    ffv1 (lossless, default) or h264 (smaller, for sharing)
  --record-audio A    flac (default) or pcm
  --record-size WxH   the 4:3 picture's size (default 1440x1080; even numbers)
  --record-raw        the VGA's own pixels on one raster (2880x400), shown at 4:3
  --force             replace an existing recording
  --help, --version

A module player on the intro's own player and cards:
  --play FILE         play the module FILE instead of the intro (q or Esc stops,
                      Space pauses; headless: as fast as possible)
  --device gus|sb|dac the card to play it on (default gus; dac needs --dac-port)
  --seconds N         play N seconds (default: until the song repeats)
  --info FILE         print the module's header and its length, then end

--keys: each character is a key; named keys in angle brackets: <Enter> <Esc>
<Backspace> <Tab> <Home> <End> <Del> <Ins> <PgUp> <PgDn> <Up> <Down> <Left> <Right>
<F1>..<F12>, <lt> for "<", <key 1E61> for a raw key word (scan code, ASCII).
Keys before any <at ...> are typed one at a time, each when the program waits for a
key. <at 12.5s> presses the keys after it at that virtual time.
)";
}

}  // namespace vurmat::host
