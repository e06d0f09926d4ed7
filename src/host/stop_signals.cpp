/*
 * Turns the first stop signal into a number that the run polls through StopSignal, and lets a
 * second one end the process from inside the handler. CatchStopSignals installs that handler,
 * which shares its atomics with the normal code. A function set by SetLastMomentRestore runs just
 * before EndBySignal.
 */
#include "host/stop_signals.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>

namespace vurmat::host {

namespace {

constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};

// Read and written from signal handlers on any thread: lock-free atomics only.
struct StopSignalGlobals {
  std::atomic<int> pending{0};
  std::atomic<void (*)()> restore{nullptr};
  std::atomic<bool> installed{false};
};
StopSignalGlobals stop_signal_globals;
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<void (*)()>::is_always_lock_free);

void OnStopSignal(int signal_number) {
  int none = 0;
  // The exchange succeeds only from 0: after SIGINT, a SIGTERM leaves pending at SIGINT and goes
  // on to end the process.
  if (stop_signal_globals.pending.compare_exchange_strong(none, signal_number)) return;
  if (void (*restore)() = stop_signal_globals.restore.load()) restore();
  EndBySignal(signal_number);
}

}  // namespace

void CatchStopSignals() {
  if (stop_signal_globals.installed.exchange(true)) return;
  for (int s : kStopSignals) {
    struct sigaction old {};
    sigaction(s, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(s, &action, nullptr);
  }
}

int StopSignal() {
  return stop_signal_globals.pending.load();
}

void SetLastMomentRestore(void (*restore)()) {
  stop_signal_globals.restore.store(restore);
}

void EndBySignal(int signal_number) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  // A signal is blocked while its own handler runs; without this, raise would leave it pending and
  // the process would not end by it.
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);  // not reached for a signal that ends the process
}

}  // namespace vurmat::host
