/*
 * Builds a machine from the options, runs the intro or the module player on it and writes the
 * outputs asked for. The constructor settles clock, folder, cards and scheduled keys; Run then
 * attaches the logs, the dump and the WAV, calls RunProgram and finishes the files. A front-end or
 * a stop signal ends the run early by throwing HostStop through the machine's calls, and Run turns
 * that into an exit code. recording_ decides which audio frames reach the WAV: from power-on for
 * the intro, only between PlayHooks' Starting and Stopping for a module.
 */
#include "host/session.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>

#include "base/cp437.h"
#include "base/exact_time.h"
#include "host/key_script.h"
#include "host/stop_signals.h"
#include "intro/main_line.h"
#include "player/player_globals.h"
#include "runtime/event_log.h"

#ifndef VURMAT_DATA_DIR
#define VURMAT_DATA_DIR "data"
#endif

namespace vurmat::host {

namespace {

pc::CivilTime HostLocalTime() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  pc::CivilTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  // tm_sec can be 60 in a leap second, which is clipped to 59.
  t.second = std::min(local.tm_sec, 59);
  return t;
}

// Hands the machine's calls on to the front-end's link; once a stop signal came, ends the run
// at the next of them instead.
class StoppableLink final : public pc::HostLink {
 public:
  explicit StoppableLink(pc::HostLink& link) : link_(link) {}
  void AtSafePoint(pc::Machine& machine) override {
    StopIfSignalled();
    link_.AtSafePoint(machine);
  }
  void WaitingForKey(pc::Machine& machine) override {
    StopIfSignalled();
    link_.WaitingForKey(machine);
  }

 private:
  // Throws from inside the machine's call, so the program unwinds up to the catch in Run. SIGINT,
  // number 2, gives exit code 130.
  static void StopIfSignalled() {
    if (const int signal_number = StopSignal()) throw HostStop{128 + signal_number, ""};
  }
  pc::HostLink& link_;
};

}  // namespace

Session::Session(const Options& options) : options_(options) {
  pc::MachineSettings settings;
  KeyScript script;
  if (options_.keys) script = ParseKeyScript(*options_.keys).script;
  if (script.clock)
    settings.power_on = *script.clock;
  else if (options_.clock)
    settings.power_on = *ParseCivilTime(*options_.clock);
  else
    settings.power_on = HostLocalTime();
  power_on_ = settings.power_on;
  settings.dos_directory = options_.data_dir.empty() ? VURMAT_DATA_DIR : options_.data_dir;
  if (play_mode()) {
    module_ = std::make_unique<ModuleFile>(options_.play_path);
    // A module that did not load leaves the data folder in place here; RunPlay reports the error
    // before any playing starts.
    if (module_->ok()) settings.dos_directory = module_->folder();
  }
  settings.cards.gus_port = options_.gus_port;
  settings.cards.gus_memory_kb = options_.gus_memory_kb;
  settings.cards.sb_port = options_.sb_port;
  settings.cards.dac_port = options_.dac_port;
  settings.cards.sb_filter = options_.sb_filter;
  machine_ = std::make_unique<pc::Machine>(settings);
  if (!options_.trace_io_path.empty()) {
    trace_ = std::make_unique<pc::IoTrace>();
    machine_->set_trace(trace_.get());
  }
  // Keys with a time are queued in the machine now; the rest wait in typed_keys_ for the
  // front-end.
  for (const TimedKey& k : script.timed) machine_->ScheduleKey(k.at_ns, k.key);
  typed_keys_ = TypedKeys(script.typed);
}

Session::~Session() = default;

int Session::Run(pc::HostLink& link) {
  StoppableLink stoppable(link);
  machine_->set_host_link(&stoppable);
  // Each hook below writes into a stream of this function: it is undone before the stream
  // goes, whatever ends the run.
  struct Unhook {
    std::function<void()> undo;
    ~Unhook() {
      if (undo) undo();
    }
  };
  std::ofstream events;
  // Locals are destroyed in reverse order, so an Unhook must be declared after the stream it
  // protects.
  Unhook events_hook;
  if (!options_.trace_events_path.empty()) {
    events.open(options_.trace_events_path, std::ios::binary);
    if (events) {
      runtime::SetShowEventSink(
          [&events](const runtime::ShowEvent& e) { events << FormatShowEvent(e) << '\n'; });
      events_hook.undo = [] { runtime::SetShowEventSink(nullptr); };
    } else {
      // The run goes on without the trace. The stream stays closed, so the check after the run
      // does not report it a second time.
      std::cerr << "vurmat: cannot write " << options_.trace_events_path << '\n';
    }
  }
  std::ofstream dac_dump;
  Unhook dump_hook;
  if (!options_.dac_dump_path.empty()) {
    dac_dump.open(options_.dac_dump_path, std::ios::binary);
    if (dac_dump) {
      machine_->set_dac_dump([&dac_dump](uint8_t b) { dac_dump.put(static_cast<char>(b)); });
      dump_hook.undo = [this] { machine_->set_dac_dump(nullptr); };
    } else {
      std::cerr << "vurmat: cannot write " << options_.dac_dump_path << '\n';
    }
  }
  // The key log is written as the keys come, each flushed: however the run ends, what was
  // typed until then is on disk.
  std::ofstream key_log;
  Unhook key_log_hook;
  if (!options_.key_log_path.empty()) {
    key_log.open(options_.key_log_path, std::ios::binary);  // a failure is told at the end
    key_log << FormatKeyLogStart(power_on_) << std::flush;
    machine_->set_key_listener([&key_log](const pc::LoggedKey& logged) {
      key_log << FormatKeyLogEntry(logged) << std::flush;
    });
    key_log_hook.undo = [this] { machine_->set_key_listener(nullptr); };
  }
  StartWav();
  int code = 0;
  // HostStop is an ordinary way to end: everything below still runs, so the files are also
  // completed after a closed window or a signal.
  try {
    code = RunProgram();
  } catch (const HostStop& stop) {
    if (!stop.message.empty()) std::cerr << stop.message << '\n';
    code = stop.exit_code;
  }
  // stoppable is a local of this function, so the machine must let go of it before Run returns.
  machine_->set_host_link(nullptr);
  // Has to precede FinishWav: the last frames still go through the sink, which writes only to an
  // open WAV.
  machine_->FlushAudio();
  if (dac_dump.is_open() && !dac_dump.flush())
    std::cerr << "vurmat: cannot write " << options_.dac_dump_path << '\n';
  FinishWav();
  if (events.is_open() && !events.flush())
    std::cerr << "vurmat: cannot write " << options_.trace_events_path << '\n';
  if (trace_ && !WriteTrace())
    std::cerr << "vurmat: cannot write " << options_.trace_io_path << '\n';
  // A stream's failure state sticks, so this one test also covers a failed open and a failed entry
  // during the run.
  if (!options_.key_log_path.empty() && !(key_log << '\n' << std::flush))
    std::cerr << "vurmat: cannot write " << options_.key_log_path << '\n';
  return code;
}

// Keeps the WAV to the stretch between PlayerStart and PlayerStop, and tells the links.
class Session::PlayHooks final : public PlayObserver {
 public:
  explicit PlayHooks(Session& session) : session_(session) {}
  void Starting(pc::Machine& machine) override {
    // Flushed while recording_ is still false, so the sink drops the sound from before the start.
    machine.FlushAudio();
    session_.recording_ = true;
    session_.play_status_.started = true;
    session_.play_status_.playing = true;
    session_.play_status_.start_ns = machine.now_ns();
  }
  void Stopping(pc::Machine& machine) override {
    // Flushed while recording_ is still true, so the sound up to the stop gets written.
    machine.FlushAudio();
    session_.recording_ = false;
    session_.play_status_.playing = false;
    session_.play_status_.stop_ns = machine.now_ns();
  }

 private:
  Session& session_;
};

int Session::RunProgram() {
  if (play_mode()) return RunPlay();
  recording_ = true;  // the show's sound from power-on
  return intro::RunIntro(*machine_, runtime::RuntimeSettings{options_.heap_bytes});
}

// Returns 1 without starting the player when the module did not load or its length cannot be
// measured; otherwise the player's own code.
int Session::RunPlay() {
  if (!module_->ok()) {
    std::cerr << "vurmat: " << module_->error() << '\n';
    return 1;
  }
  const auto [device_code, port] = PlayDeviceAndPort(options_);
  ModulePlay play;
  play.dos_name = module_->dos_name();
  play.shown_name = std::filesystem::path(options_.play_path).filename().string();
  play.device_code = device_code;
  play.port = port;
  play.rate_hz = device_code == player::kDeviceGus ? 44'100 : 22'050;
  std::string error;
  if (options_.play_seconds) {
    // The cast truncates, so 0.5 is added to round to the nearest nanosecond: 1.5 s becomes
    // 1500000000.
    play.duration_ns = static_cast<int64_t>(*options_.play_seconds * 1e9 + 0.5);
  } else {
    const auto summary = MeasureModule(module_->folder(), module_->dos_name(), options_.heap_bytes,
                                       &error, play.shown_name);
    if (!summary) {
      std::cerr << "vurmat: " << error << "; --seconds N plays it for N seconds\n";
      return 1;
    }
    // Multiplied before dividing to keep the part of a second: samples worth 1.5 times the rate
    // give 1.5 s, not 1 s.
    play.duration_ns = summary->length.samples * base::kNsPerSecond / kSongLengthRateHz;
  }
  // Set before the run, so that a front-end can show the length while the module plays.
  play_status_.duration_ns = play.duration_ns;
  PlayHooks hooks(*this);
  const int code =
      RunModulePlay(*machine_, runtime::RuntimeSettings{options_.heap_bytes}, play, hooks, &error);
  if (!error.empty()) std::cerr << "vurmat: " << error << '\n';
  if (code > 1) std::cerr << FinalTextScreen(*machine_);  // the run-time error's line
  return code;
}

void Session::StartWav() {
  if (options_.wav_path.empty()) return;
  if (!wav_.Open(options_.wav_path, static_cast<int>(pc::kAudioTapRateHz), 2)) {
    std::cerr << "vurmat: " << wav_.error() << '\n';
    // No sink is added in this case, and the run goes on without a WAV.
    return;
  }
  machine_->FlushAudio();  // frames before the run are not the run's
  machine_->audio_tap().AddSink([this](int64_t, std::span<const int16_t> stereo) {
    if (recording_ && wav_.is_open()) wav_.Write(stereo);
  });
}

void Session::FinishWav() {
  if (!wav_.is_open()) return;
  if (!wav_.Finish()) std::cerr << "vurmat: " << wav_.error() << '\n';
}

std::pair<uint16_t, uint16_t> PlayDeviceAndPort(const Options& options) {
  // A card left out of the machine is asked for at its usual port, where nothing answers.
  const Options usual;
  switch (options.device) {
    case PlayDevice::kSoundBlaster:
      return {player::kDeviceSoundBlaster, options.sb_port.value_or(*usual.sb_port)};
    case PlayDevice::kPortDac:
      return {player::kDevicePortDac, options.dac_port.value_or(0)};
    case PlayDevice::kGus:
      break;
  }
  return {player::kDeviceGus, options.gus_port.value_or(*usual.gus_port)};
}

// Needs trace_ to be set, which Run checks first. The accesses are collected in memory and written
// in one go after the run.
bool Session::WriteTrace() const {
  std::ofstream out(options_.trace_io_path, std::ios::binary);
  for (const pc::PortAccess& a : trace_->accesses()) out << pc::FormatPortAccess(a) << '\n';
  return static_cast<bool>(out);
}

std::string FormatShowEvent(const runtime::ShowEvent& event) {
  const int64_t ns = event.at_ns;
  char seconds[32];
  // Padding the fraction to nine digits keeps its value: 1005000000 ns prints as 1.005000000.
  std::snprintf(seconds, sizeof seconds, "%lld.%09lld", static_cast<long long>(ns / 1'000'000'000),
                static_cast<long long>(ns % 1'000'000'000));
  std::string line = std::string(seconds) + " " + event.kind;
  if (!event.detail.empty()) line += " " + event.detail;
  return line;
}

void TakeNextFrame(const pc::Machine& machine, pc::FrameSnapshot& frame) {
  const int64_t now = machine.now_ns();
  // A first guess from the elapsed lines; the loops then move it to the smallest n, at least 0,
  // whose retrace starts after now. A retrace starting exactly at now counts as past.
  int64_t n = base::NsToCycles(pc::kVgaLineClock, now) / pc::kVgaLinesPerFrame;
  while (pc::RetraceStartNs(n) <= now) ++n;
  while (n > 0 && pc::RetraceStartNs(n - 1) > now) --n;
  machine.vga().TakeSnapshot(n, frame);
}

std::string FinalTextScreen(const pc::Machine& machine) {
  const auto cells = machine.vga().text_memory();
  std::vector<std::string> rows;
  for (int row = 0; row < pc::kTextRows; ++row) {
    std::string bytes;
    // A cell is two bytes and only the first, the character, is taken: with 80 columns, row 1
    // starts at byte 160.
    for (int col = 0; col < pc::kTextColumns; ++col)
      bytes.push_back(static_cast<char>(cells[(row * pc::kTextColumns + col) * 2]));
    // The length is given because the set contains a NUL, which would end a plain literal.
    // Trimming comes before the UTF-8 conversion, while a blank 0xFF is still a single byte.
    const size_t end = bytes.find_last_not_of(std::string_view("\x20\x00\xFF", 3));
    // npos means a row of blanks only, which becomes empty.
    bytes.resize(end == std::string::npos ? 0 : end + 1);
    rows.push_back(base::Cp437ToUtf8(bytes));
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::string out;
  for (const std::string& r : rows) out += r + "\n";
  return out;
}

}  // namespace vurmat::host
