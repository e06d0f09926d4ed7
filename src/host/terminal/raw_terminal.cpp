#include "host/terminal/raw_terminal.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace vurmat::host {

namespace {

termios saved_termios{};
bool raw_mode = false;

void RestoreTerminal() {
  if (!raw_mode) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios);
  const char reset[] = "\x1b[0m\x1b[?25h\r\n";
  [[maybe_unused]] const auto n = write(STDOUT_FILENO, reset, sizeof reset - 1);
  raw_mode = false;
}

void OnSignal(int signal_number) {
  RestoreTerminal();
  std::_Exit(128 + signal_number);
}

}  // namespace

RawTerminal::RawTerminal(bool clear_screen) {
  if (tcgetattr(STDIN_FILENO, &saved_termios) != 0) return;
  termios raw = saved_termios;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | IXON));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return;
  raw_mode = true;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGHUP, OnSignal);
  if (clear_screen) std::fputs("\x1b[2J", stdout);
}

RawTerminal::~RawTerminal() {
  RestoreTerminal();
}

}  // namespace vurmat::host
