// vurmat: the intro on a stand-in PC, shown in a window, a terminal, or headless.
#include <unistd.h>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "host/headless/headless_front_end.h"
#include "host/module/info_command.h"
#include "host/options.h"
#include "host/stop_signals.h"
#include "host/terminal/play_terminal.h"
#include "host/terminal/terminal_front_end.h"
#include "host/window/window_loader.h"

#ifndef VURMAT_VERSION
#define VURMAT_VERSION "0"
#endif

namespace {

// The window module missing or broken, as a window that cannot be opened.
constexpr int kNoModuleExitCode = 2;

int Run(int argc, char** argv) {
  using namespace vurmat::host;
  const ParseResult parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::cerr << "vurmat: " << parsed.error << '\n';
    return 2;
  }
  const Options& options = parsed.options;
  if (options.help) {
    std::cout << HelpText();
    return 0;
  }
  if (options.version) {
    std::cout << "vurmat " VURMAT_VERSION "\n";
    return 0;
  }
  if (!options.info_path.empty()) return RunInfo(options);
  // The window and the sound device come from the window module, loaded only here.
  std::string module_error;
  const auto module = [&module_error](const char* cannot) -> const window::WindowModule* {
    const window::WindowModule* loaded = window::LoadWindowModule(&module_error);
    if (!loaded) std::cerr << "vurmat: " << cannot << ": " << module_error << '\n';
    return loaded;
  };
  const auto terminal = [&options, &module] {
    const window::WindowModule* loaded = module("cannot open the sound device");
    if (!loaded) return kNoModuleExitCode;
    return options.play_path.empty() ? RunTerminal(options, loaded->open_sound_device)
                                     : RunTerminalPlay(options, loaded->open_sound_device);
  };
  const auto run_window = [&options, &module] {
    const window::WindowModule* loaded = module("cannot open a window");
    return loaded ? loaded->run_window(options) : kNoModuleExitCode;
  };
  switch (options.front_end) {
    case FrontEnd::kHeadless:
      return RunHeadless(options);
    case FrontEnd::kTerminal:
      return terminal();
    case FrontEnd::kWindow:
      return run_window();
    case FrontEnd::kAuto:
      break;
  }
  // Nothing chose: a window on a display, else this terminal; never headless unasked.
  bool display = false;
  if (window::DisplayNamed()) {
    const window::WindowModule* loaded = module("cannot open a window");
    if (!loaded) return kNoModuleExitCode;
    display = loaded->display_available();
  }
  if (display || (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO))) {
    const FrontEndMismatch mismatch =
        MismatchedOption(options, display ? FrontEnd::kWindow : FrontEnd::kTerminal);
    if (!mismatch.option.empty()) {
      std::cerr << "vurmat: " << mismatch.option << " is for " << mismatch.used_by
                << (display ? "; a display is present, so the machine would be shown in a window"
                            : "; with no display the machine would be shown in this terminal")
                << '\n';
      return 2;
    }
    return display ? run_window() : terminal();
  }
  std::cerr << "vurmat: no display for a window, and standard input and output are not both a "
               "terminal; --headless runs without them"
            << (options.play_path.empty() ? " (--keys 0 answers the dialog)" : "") << '\n';
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  vurmat::host::CatchStopSignals();
  try {
    const int code = Run(argc, argv);
    // The run has cleaned up after the signal; now it ends the program as it would have.
    if (const int signal_number = vurmat::host::StopSignal())
      vurmat::host::EndBySignal(signal_number);
    return code;
  } catch (const std::exception& e) {  // unwinds, so front-ends restore the terminal and devices
    std::cerr << "vurmat: internal error: " << e.what() << '\n';
    return 70;
  }
}
