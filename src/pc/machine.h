// The stand-in PC: owns every device, wires their lines, and runs the one virtual timeline.
//
// The program runs on one thread. Time advances only at safe points: a port access (which
// costs bus time), a delay, a keyboard check or a wait for a key. Events that fall due on the
// way run at their own time, and IRQ 0 is delivered when the PIC has it pending, the interrupt
// flag is set and no IRQ 0 is in service.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "pc/bios_keyboard.h"
#include "pc/calendar.h"
#include "pc/dos_clock.h"
#include "pc/dos_files.h"
#include "pc/gf1/gf1.h"
#include "pc/interrupts.h"
#include "pc/pic.h"
#include "pc/pit.h"
#include "pc/port_bus.h"
#include "pc/port_dac.h"
#include "pc/registers.h"
#include "pc/rtc.h"
#include "pc/sb_dsp.h"
#include "pc/scheduler.h"
#include "pc/taps/audio_tap.h"
#include "pc/taps/frame_tap.h"
#include "pc/taps/io_trace.h"
#include "pc/vga/vga.h"

namespace vurmat::pc {

class Machine;

// The sound cards plugged in, and where. A card left out answers nowhere (open bus).
struct SoundCards {
  std::optional<uint16_t> gus_port = 0x240;  // the usual jumper setting
  uint32_t gus_memory_kb = 1024;             // 256, 512, 768 or 1024
  std::optional<uint16_t> sb_port = 0x220;
  std::optional<uint16_t> dac_port;  // an 8-bit DAC at one I/O port; none by default
  bool sb_filter = false;            // the SB 2.0-style 4.8 kHz output low-pass
};

struct MachineSettings {
  int64_t port_cost_ns = 1'000;  // one ISA bus access; a negative cost counts as none
  SoundCards cards;
  CivilTime power_on;  // handed to the real-time clock once
  std::filesystem::path dos_directory = ".";
};

// What the front-end does at the machine's safe points.
class HostLink {
 public:
  virtual ~HostLink() = default;
  // The machine has advanced; called at most once per pacing quantum of virtual time, never
  // from inside an interrupt handler. Pacing, input and presentation happen here.
  virtual void AtSafePoint(Machine& machine) { (void)machine; }
  // The program waits for a key and the buffer is empty: press one, let time pass, or throw.
  virtual void WaitingForKey(Machine& machine) = 0;
};

struct LoggedKey {
  int64_t at_ns = 0;
  Key key;
};

class Machine {
 public:
  static constexpr int64_t kPacingQuantumNs = 1'000'000;
  static constexpr int64_t kAudioFlushPeriodNs = 10'000'000;
  static constexpr FarPtr kBiosTimerHandler{0xF000, 0xFEA5};

  explicit Machine(MachineSettings settings = {});
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  int64_t now_ns() const { return now_ns_; }

  // Port I/O at the current time; each access then costs port_cost_ns of bus time.
  uint8_t In8(uint16_t port) {
    const uint8_t value = port == direct_.sb_status ? SbWriteStatus(port) : ports_.Read8(port);
    Bus(port, value, 8, PortDirection::kIn);
    return value;
  }
  void Out8(uint16_t port, uint8_t value) {
    if (port == direct_.sb_write)
      SbWrite(port, value);
    else if (port == direct_.pic_command)
      PicWriteCommand(port, value);
    else if (port == direct_.dac)
      DacWrite(port, value);
    else
      ports_.Write8(port, value);
    Bus(port, value, 8, PortDirection::kOut);
  }
  uint16_t In16(uint16_t port);
  void Out16(uint16_t port, uint16_t value);

  // Lets duration_ns pass, running every event that falls due on the way.
  void Delay(int64_t duration_ns);
  // Moves the clock to at_ns (never back), running the events due on the way; a safe point.
  void AdvanceTo(int64_t at_ns) {
    const int64_t to_ns = std::max(now_ns_, at_ns);
    if (QuietTo(to_ns))
      now_ns_ = to_ns;
    else
      AdvanceSlow(at_ns);
  }

  // A software interrupt: INT 10h, 16h, 1Ah and 21h are served by the BIOS and DOS here;
  // any other vector runs the handler it points at.
  void SoftwareInterrupt(uint8_t n, RegisterImage& regs);

  // A keyboard check (INT 16h AH=01h) as a safe point: true while a key waits.
  bool KeyWaiting();
  // Waits for a key and removes it (INT 16h AH=00h).
  Key WaitKey();
  // A key from the keyboard enters the BIOS buffer now; logged. Returns false if dropped.
  bool PressKey(Key key);
  // A key that will be pressed at at_ns, whatever the program is doing then.
  void ScheduleKey(int64_t at_ns, Key key);
  std::optional<int64_t> NextScheduledKeyNs() const;
  const std::vector<LoggedKey>& key_log() const { return key_log_; }
  // Calls listener with every key as PressKey logs it (a front-end keeps its log on disk).
  void set_key_listener(std::function<void(const LoggedKey&)> listener) {
    key_listener_ = std::move(listener);
  }

  // What virtual time was spent on: delays asked for, and port accesses made.
  int64_t delayed_ns() const { return delayed_ns_; }
  uint64_t port_accesses() const { return port_accesses_; }

  // Renders sound up to now for the audio sinks (the flush event does it every 10 ms).
  void FlushAudio() { audio_tap_.FlushUntil(now_ns_); }

  void set_host_link(HostLink* link) {
    host_link_ = link;
    ArmCeiling();
  }
  void set_trace(IoTrace* trace) {
    trace_ = trace;
    ArmCeiling();
  }

  PortBus& ports() { return ports_; }
  Interrupts& interrupts() { return interrupts_; }
  // Read only: the PIC changes through its ports, where the machine sees each change.
  const Pic& pic() const { return pic_; }
  Pit& pit() { return pit_; }
  Vga& vga() { return vga_; }
  const Vga& vga() const { return vga_; }
  BiosKeyboard& keyboard() { return keyboard_; }
  Rtc& rtc() { return rtc_; }
  BiosTimeOfDay& time_of_day() { return time_of_day_; }
  DosClock& dos_clock() { return dos_clock_; }
  DosFiles& files() { return files_; }
  FrameTap& frame_tap() { return frame_tap_; }
  AudioTap& audio_tap() { return audio_tap_; }
  Scheduler& scheduler() { return scheduler_; }
  // The sound cards plugged in; nullptr when the settings leave one out.
  SbDsp* sb() { return sb_.get(); }
  PortDac* port_dac() { return port_dac_.get(); }
  // Calls dump with every byte a DAC puts out (the SB's after command 0x10), in order.
  void set_dac_dump(const std::function<void(uint8_t)>& dump);
  // The GF1 card, or nullptr when the machine has none.
  Gf1* gf1() { return gf1_.get(); }

 private:
  // True when moving the clock to to_ns (not before now) runs no event, delivers no interrupt,
  // owes the host nothing and records no access: then advancing is only setting the clock. The
  // scheduler's horizon holds the next event and the machine's ceiling (which a handler, never
  // paced, may pass: then AdvanceSlow finds nothing to do).
  bool QuietTo(int64_t to_ns) const { return to_ns < scheduler_.horizon_ns(); }
  // The ceiling: the host is owed a safe point once a pacing quantum has passed since the last;
  // while a trace records or an interrupt is due, every access takes the slow path, where the
  // access is recorded and the interrupt delivered.
  void ArmCeiling() {
    due_in_ceiling_ = InterruptDue();
    if (trace_ || due_in_ceiling_)
      scheduler_.set_ceiling(std::numeric_limits<int64_t>::min());
    else
      scheduler_.set_ceiling(host_link_ ? last_paced_ns_ + kPacingQuantumNs : Scheduler::kNever);
  }
  // After a change that may have made an interrupt due (STI, an EOI, a mask): a due one lowers
  // the ceiling. The CPU's own delivery looks for due interrupts itself. A ceiling left low
  // after the interrupt is taken costs one slow access, which raises it again.
  void NoteInterruptState() {
    if (InterruptDue() && !due_in_ceiling_) ArmCeiling();
  }
  bool InterruptDue() const { return interrupts_.interrupt_flag() && pic_.Irq0Deliverable(); }
  void AdvanceSlow(int64_t at_ns);
  // The ports of the mixer interrupt's accesses (the SB's write port, the port DAC, the PIC's
  // EOI) whose claims are still the machine's own handlers: those are called directly, and
  // inline, rather than through the bus's table. -1: none. Resolved after every claim, so a
  // later claim of one of these ports by another device still wins.
  struct DirectPorts {
    int32_t sb_status = -1;  // reads
    int32_t sb_write = -1;
    int32_t pic_command = -1;
    int32_t dac = -1;
  };
  void ResolveDirectPorts();
  void WireDevices();
  void WireSoundCards();
  void WireEvents();
  uint8_t PicReadCommand(uint16_t) { return pic_.ReadCommand(); }
  void PicWriteCommand(uint16_t, uint8_t v) {
    pic_.WriteCommand(v);
    NoteInterruptState();
  }
  // Port handlers that hand the devices the time.
  void SbReset(uint16_t, uint8_t v) { sb_->WriteReset(v, now_ns_); }
  uint8_t SbReadData(uint16_t) { return sb_->ReadData(); }
  uint8_t SbWriteStatus(uint16_t) { return sb_->ReadWriteStatus(); }
  void SbWrite(uint16_t, uint8_t v) { sb_->WriteByte(v, now_ns_); }
  uint8_t SbReadStatus(uint16_t) { return sb_->ReadReadStatus(); }
  void DacWrite(uint16_t, uint8_t v) { port_dac_->Write(v, now_ns_); }
  void WireGf1(uint16_t base);
  void RearmPit();
  // Channel 0's output edge: IRQ 0, and the next edge armed in place of the PIT's event. The
  // channel counts here: stopping it cancels its event.
  void OnPitEdge() {
    pit_.OnIrqEdge();
    pic_.RaiseIrq0();
    scheduler_.Schedule(EventSource::kPit, pit_.next_irq_ns());
  }
  void ArmRetrace(int64_t frame);
  void ArmAudioFlush(int64_t at_ns);
  void ArmScriptedKeys();
  void DeliverPendingInterrupts();  // expects InterruptDue()
  // Ends a port access made at now: the bus time passes. The trace lies past the horizon.
  void Bus(uint16_t port, uint16_t value, uint8_t width_bits, PortDirection direction) {
    ++port_accesses_;
    const int64_t to_ns = now_ns_ + settings_.port_cost_ns;
    if (QuietTo(to_ns)) [[likely]]
      now_ns_ = to_ns;
    else
      BusSlow(port, value, width_bits, direction);
  }
  // The rest of an access that is not quiet: its record, then the events on the way.
  void BusSlow(uint16_t port, uint16_t value, uint8_t width_bits, PortDirection direction);
  void Keyboard(RegisterImage& regs);
  void TimeOfDayService(RegisterImage& regs);
  void Dos(RegisterImage& regs);

  MachineSettings settings_;
  int64_t now_ns_ = 0;
  int64_t last_paced_ns_ = 0;
  int64_t retrace_frame_ = 0;  // the frame whose retrace is armed
  int handler_depth_ = 0;
  int64_t delayed_ns_ = 0;
  uint64_t port_accesses_ = 0;
  HostLink* host_link_ = nullptr;
  IoTrace* trace_ = nullptr;
  bool due_in_ceiling_ = false;  // the ceiling is held low for a due interrupt

  Scheduler scheduler_;
  PortBus ports_;
  DirectPorts direct_;
  Interrupts interrupts_;
  Pic pic_;
  Pit pit_;
  Vga vga_;
  BiosKeyboard keyboard_;
  Rtc rtc_;
  BiosTimeOfDay time_of_day_;
  DosClock dos_clock_;
  DosFiles files_;
  FrameTap frame_tap_;
  AudioTap audio_tap_;
  std::unique_ptr<Gf1> gf1_;
  FrameSnapshot snapshot_;
  std::unique_ptr<SbDsp> sb_;
  std::unique_ptr<PortDac> port_dac_;

  std::multimap<int64_t, Key> scheduled_keys_;
  std::vector<LoggedKey> key_log_;
  std::function<void(const LoggedKey&)> key_listener_;
};

}  // namespace vurmat::pc
