#include "host/terminal/raw_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/stop_signals.h"

namespace vurmat::host {

namespace {

// Terminal state for the signal handlers: plain values and file descriptors only.
struct TerminalGlobals {
  termios saved{};
  termios raw{};
  volatile sig_atomic_t active = 0;
  volatile sig_atomic_t redraw = 0;
  RawTerminal::Screen screen = RawTerminal::Screen::kInPlace;
  int output_fd = -1;        // a non-blocking descriptor of its own for the terminal, or -1
  int saved_stderr_fd = -1;  // standard error while it is held back
  int held_stderr_fd = -1;   // what was written to standard error meanwhile
};
TerminalGlobals terminal_globals;

// CAN ends an escape sequence that a partial write left open; the alternate screen is
// cleared (a terminal resized while on it may keep some of it: tmux does); then the pen,
// autowrap and cursor as a shell expects them, and back to the normal screen.
constexpr std::string_view kLeaveAlternate = "\x18\x1b[0m\x1b[2J\x1b[?7h\x1b[?25h\x1b[?1049l";
constexpr std::string_view kLeaveInPlace = "\x1b[0m\x1b[?25h\r\n";
constexpr std::string_view kEnterAlternate = "\x1b[?1049h";

// SIGINT, SIGTERM and SIGHUP stop the run first (see stop_signals.h); these end it at once.
constexpr std::array<int, 10> kEndingSignals = {SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                                                SIGSEGV, SIGABRT, SIGBUS,  SIGFPE,  SIGILL};

// Async-signal-safe: write, tcsetattr, dup2, lseek, read, close.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void RestoreNow() {
  TerminalGlobals& g = terminal_globals;
  if (!g.active) return;
  g.active = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &g.saved);
  WriteAll(STDOUT_FILENO,
           g.screen == RawTerminal::Screen::kAlternate ? kLeaveAlternate : kLeaveInPlace);
  if (g.saved_stderr_fd >= 0) {
    dup2(g.saved_stderr_fd, STDERR_FILENO);
    close(g.saved_stderr_fd);
    g.saved_stderr_fd = -1;
    // Show what standard error got during the show.
    char buffer[512];
    lseek(g.held_stderr_fd, 0, SEEK_SET);
    for (ssize_t n; (n = read(g.held_stderr_fd, buffer, sizeof buffer)) > 0;)
      WriteAll(STDERR_FILENO, std::string_view(buffer, static_cast<size_t>(n)));
    close(g.held_stderr_fd);
    g.held_stderr_fd = -1;
  }
  if (g.output_fd >= 0) {
    close(g.output_fd);
    g.output_fd = -1;
  }
}

void Enter() {
  TerminalGlobals& g = terminal_globals;
  tcsetattr(STDIN_FILENO, TCSANOW, &g.raw);
  if (g.screen == RawTerminal::Screen::kAlternate) WriteAll(STDOUT_FILENO, kEnterAlternate);
  g.active = 1;
}

void OnEndingSignal(int signal_number) {
  RestoreNow();
  // Then as if we had never caught it: the default action ends the process (a core where due).
  std::signal(signal_number, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal_number);
}

void OnResize(int) {
  terminal_globals.redraw = 1;
}

void OnStop(int) {
  const int saved_errno = errno;
  const bool was_active = terminal_globals.active;
  if (was_active) {
    terminal_globals.active = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &terminal_globals.saved);
    if (terminal_globals.screen == RawTerminal::Screen::kAlternate)
      WriteAll(STDOUT_FILENO, kLeaveAlternate);
  }
  std::signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);  // stops here until SIGCONT
  std::signal(SIGTSTP, OnStop);
  if (was_active) {
    Enter();
    terminal_globals.redraw = 1;
  }
  errno = saved_errno;
}

void Install(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

RawTerminal::RawTerminal(Screen screen) {
  TerminalGlobals& g = terminal_globals;
  if (g.active || tcgetattr(STDIN_FILENO, &g.saved) != 0) return;
  g.raw = g.saved;
  g.raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  g.raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IXON));
  // The show takes Ctrl+C and Ctrl+\ as keys; a status line leaves them to the terminal.
  if (screen == Screen::kAlternate) g.raw.c_lflag &= static_cast<tcflag_t>(~(ISIG | IEXTEN));
  g.raw.c_cc[VMIN] = 0;
  g.raw.c_cc[VTIME] = 0;
  g.screen = screen;
  static bool exit_hook = false;
  if (!exit_hook) exit_hook = std::atexit(RestoreNow) == 0;
  for (int s : kEndingSignals) Install(s, OnEndingSignal);
  CatchStopSignals();
  SetLastMomentRestore(RestoreNow);
  Install(SIGWINCH, OnResize);
  Install(SIGTSTP, OnStop);
  struct stat out {};
  const bool stream =
      fstat(STDOUT_FILENO, &out) == 0 && (S_ISFIFO(out.st_mode) || S_ISCHR(out.st_mode));
  if (screen == Screen::kAlternate && stream) {
    // A terminal or a pipe gets its own open file description, so that non-blocking output
    // leaves the shell's alone (a file is written in full).
    const std::string path = "/proc/self/fd/" + std::to_string(STDOUT_FILENO);
    g.output_fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  }
  if (screen == Screen::kAlternate && isatty(STDERR_FILENO)) {
    std::fflush(stderr);
    FILE* held = std::tmpfile();
    if (held) {
      g.held_stderr_fd = dup(fileno(held));
      std::fclose(held);
      g.saved_stderr_fd = dup(STDERR_FILENO);
      if (g.held_stderr_fd >= 0 && g.saved_stderr_fd >= 0) {
        dup2(g.held_stderr_fd, STDERR_FILENO);
      } else {
        if (g.held_stderr_fd >= 0) close(g.held_stderr_fd);
        if (g.saved_stderr_fd >= 0) close(g.saved_stderr_fd);
        g.held_stderr_fd = g.saved_stderr_fd = -1;
      }
    }
  }
  std::fflush(stdout);
  Enter();
}

RawTerminal::~RawTerminal() {
  Restore();
}

void RawTerminal::Restore() {
  std::fflush(stdout);
  std::fflush(stderr);
  RestoreNow();
}

bool RawTerminal::TakeRedraw() {
  if (!terminal_globals.redraw) return false;
  terminal_globals.redraw = 0;
  return true;
}

size_t RawTerminal::WriteSome(std::string_view bytes) {
  const int fd = terminal_globals.output_fd;
  if (fd < 0) {
    WriteAll(STDOUT_FILENO, bytes);
    return bytes.size();
  }
  const ssize_t n = write(fd, bytes.data(), bytes.size());
  return n > 0 ? static_cast<size_t>(n) : 0;
}

void RawTerminal::WaitWritable(int timeout_ms) {
  const int fd = terminal_globals.output_fd;
  if (fd < 0) return;
  pollfd p{fd, POLLOUT, 0};
  poll(&p, 1, timeout_ms);
}

TerminalSize RawTerminal::Size() {
  for (int fd : {STDOUT_FILENO, STDIN_FILENO}) {
    winsize ws{};
    if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0)
      return TerminalSize{ws.ws_col, ws.ws_row};
  }
  const char* columns = std::getenv("COLUMNS");
  const char* lines = std::getenv("LINES");
  if (columns && lines && std::atoi(columns) > 0 && std::atoi(lines) > 0)
    return TerminalSize{std::atoi(columns), std::atoi(lines)};
  return TerminalSize{};
}

}  // namespace vurmat::host
