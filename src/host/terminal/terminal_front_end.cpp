#include "host/terminal/terminal_front_end.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "base/cp437.h"
#include "host/pacer.h"
#include "host/session.h"
#include "host/terminal/raw_terminal.h"
#include "host/terminal/terminal_keys.h"

namespace vurmat::host {

namespace {

void AppendColour(std::string& out, const pc::FrameSnapshot& f, int dac_index, bool background) {
  const uint8_t* rgb = &f.dac[static_cast<size_t>(dac_index & f.pel_mask) * 3];
  out += background ? "\x1b[48;2;" : "\x1b[38;2;";
  out += std::to_string(pc::Dac6To8(rgb[0])) + ";" + std::to_string(pc::Dac6To8(rgb[1])) + ";" +
         std::to_string(pc::Dac6To8(rgb[2])) + "m";
}

std::string DrawText(const pc::FrameSnapshot& f) {
  std::string out = "\x1b[?25l\x1b[H";
  const bool blink_on = pc::BlinkOnPhase(f.frame_number);
  for (int row = 0; row < pc::kTextRows; ++row) {
    int last_attribute = -1;
    for (int col = 0; col < pc::kTextColumns; ++col) {
      const uint8_t ch = f.cells[(row * pc::kTextColumns + col) * 2];
      const uint8_t attribute = f.cells[(row * pc::kTextColumns + col) * 2 + 1];
      if (attribute != last_attribute) {
        AppendColour(out, f, pc::kTextColourDacIndex[attribute & 0x0F], false);
        AppendColour(out, f, pc::kTextColourDacIndex[(attribute >> 4) & 0x07], true);
        last_attribute = attribute;
      }
      const bool hidden = (attribute & 0x80) && !blink_on;
      base::AppendUtf8(out, hidden ? U' ' : base::Cp437ToUnicode(ch));
    }
    out += "\x1b[0m\r\n";
  }
  if (!f.cursor.hidden) {
    out += "\x1b[" + std::to_string(f.cursor.row + 1) + ";" + std::to_string(f.cursor.column + 1) + "H";
    out += "\x1b[?25h";
  }
  return out;
}

// 320x200 as 80x50 samples, two per half-block cell.
std::string DrawGraphics(const pc::FrameSnapshot& f) {
  std::string out = "\x1b[?25l\x1b[H";
  for (int row = 0; row < pc::kTextRows; ++row) {
    for (int col = 0; col < pc::kTextColumns; ++col) {
      const int x = col * 4 + 2;
      const int top = f.pixels[static_cast<size_t>((row * 8 + 2) * 320 + x)];
      const int bottom = f.pixels[static_cast<size_t>((row * 8 + 6) * 320 + x)];
      AppendColour(out, f, top, false);
      AppendColour(out, f, bottom, true);
      out += "\u2580";
    }
    out += "\x1b[0m\r\n";
  }
  return out;
}

class TerminalLink final : public pc::HostLink {
 public:
  TerminalLink(pc::Machine& machine, TypedKeys& typed) : typed_(typed) {
    machine.frame_tap().AddSink([this](const pc::FrameSnapshot& f) {
      latest_ = f;
      fresh_ = true;
    });
  }

  void AtSafePoint(pc::Machine& machine) override {
    pacer_.Hold(machine.now_ns());
    ReadKeys(machine);
    const auto now = std::chrono::steady_clock::now();
    if (fresh_ && now - last_draw_ > std::chrono::milliseconds(33)) {
      const std::string screen = latest_.mode == pc::VideoMode::kGraphics320x200 ? DrawGraphics(latest_)
                                                                                 : DrawText(latest_);
      [[maybe_unused]] const auto n = write(STDOUT_FILENO, screen.data(), screen.size());
      fresh_ = false;
      last_draw_ = now;
    }
  }

  void WaitingForKey(pc::Machine& machine) override {
    if (typed_.PressNext(machine)) return;
    machine.Delay(pc::Machine::kPacingQuantumNs);
  }

 private:
  void ReadKeys(pc::Machine& machine) {
    char buffer[64];
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    bool got = false;
    while (poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN)) {
      const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
      if (n <= 0) break;
      pending_.append(buffer, static_cast<size_t>(n));
      got = true;
    }
    for (const pc::Key& key : DecodeTerminalKeys(pending_, !got)) machine.PressKey(key);
  }

  TypedKeys& typed_;
  Pacer pacer_;
  pc::FrameSnapshot latest_;
  bool fresh_ = false;
  std::chrono::steady_clock::time_point last_draw_{};
  std::string pending_;
};

}  // namespace

int RunTerminal(const Options& options) {
  Session session(options);
  int code = 0;
  {
    RawTerminal raw(true);
    TerminalLink link(session.machine(), session.typed_keys());
    code = session.Run(link);
  }
  std::cout << FinalTextScreen(session.machine()) << std::flush;
  return code;
}

}  // namespace vurmat::host
