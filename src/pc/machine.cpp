/*
 * Joins the PC's devices to one virtual clock, now_ns_. The constructor claims the ports, sets the
 * event handlers and then arms the first events. Time passes in AdvanceSlow, which runs due events
 * in order, delivers the timer interrupt after them and calls the host link at safe points; delays
 * and port costs lead there. SoftwareInterrupt is the other way in: it serves BIOS and DOS calls
 * from the same devices, and a wait for a key hands control to the host link.
 */
#include "pc/machine.h"

#include <algorithm>
#include <stdexcept>

namespace vurmat::pc {

namespace {
// These four give a program an address to read from the vector table. SoftwareInterrupt serves
// their interrupt numbers itself, without going through the vector.
constexpr FarPtr kBiosVideoEntry{0xF000, 0xF065};
constexpr FarPtr kBiosKeyboardEntry{0xF000, 0xE82E};
constexpr FarPtr kBiosClockEntry{0xF000, 0xFE6E};
constexpr FarPtr kDosEntry{0x0070, 0x0400};
// Scan codes above this are enhanced-keyboard keys that INT 16h AH=00h/01h skip.
constexpr uint8_t kLastCompatibleScan = 0x84;
constexpr uint16_t kPicCommandPort = 0x20;  // the 8259's command port: EOIs
}  // namespace

Machine::Machine(MachineSettings settings)
    : settings_(std::move(settings)),
      rtc_(settings_.power_on),
      dos_clock_(time_of_day_, settings_.power_on),
      files_(settings_.dos_directory) {
  // The clock never runs back, so a negative bus cost is none.
  settings_.port_cost_ns = std::max<int64_t>(settings_.port_cost_ns, 0);
  const CivilTime t = settings_.power_on;
  time_of_day_.set_ticks(
      BiosTimeOfDay::TicksForSecondOfDay(t.hour * 3600 + t.minute * 60 + t.second));
  // Set before any port is claimed, so that the claims made while wiring are seen too.
  ports_.set_claims_changed([this] { ResolveDirectPorts(); });
  WireDevices();
  WireEvents();
  RearmPit();
  ArmRetrace(0);
  ArmAudioFlush(kAudioFlushPeriodNs);
}

void Machine::ResolveDirectPorts() {
  // Starts from nothing, so a shortcut whose port has since been claimed by something else
  // disappears. A port is recorded only if the bus really leads to this machine's own function
  // there.
  direct_ = DirectPorts{};
  if (ports_.WritesTo<&Machine::PicWriteCommand>(kPicCommandPort, this))
    direct_.pic_command = kPicCommandPort;
  // The port setting alone is not enough: the GF1's ports are claimed first, while sb_ is still
  // null.
  if (const auto base = settings_.cards.sb_port; base && sb_) {
    const auto port = static_cast<uint16_t>(*base + kSbWritePort);
    if (ports_.ReadsFrom<&Machine::SbWriteStatus>(port, this)) direct_.sb_status = port;
    if (ports_.WritesTo<&Machine::SbWrite>(port, this)) direct_.sb_write = port;
  }
  if (const auto port = settings_.cards.dac_port;
      port && port_dac_ && ports_.WritesTo<&Machine::DacWrite>(*port, this))
    direct_.dac = *port;
}

void Machine::WireDevices() {
  WireSoundCards();  // first: the board's own ports win over a card jumpered onto them
  ports_.ClaimDevice<&Machine::PicReadCommand, &Machine::PicWriteCommand>(kPicCommandPort, 1, this);
  ports_.Claim(
      0x21, 1, [this](uint16_t) { return pic_.ReadMask(); },
      [this](uint16_t, uint8_t v) {
        pic_.WriteMask(v);
        // A new mask can let a waiting request through or hold it back.
        NoteInterruptState();
      });
  ports_.Claim(
      0x40, 1, [this](uint16_t) { return pit_.ReadCounter(now_ns_); },
      [this](uint16_t, uint8_t v) {
        pit_.WriteCounter(v, now_ns_);
        // Writing the counter can move the next edge, so the event scheduled from the old count
        // must be replaced.
        RearmPit();
      });
  ports_.Claim(0x43, 1, nullptr, [this](uint16_t, uint8_t v) {
    pit_.WriteCommand(v, now_ns_);
    RearmPit();
  });
  ports_.Claim(
      0x3C6, 1, [this](uint16_t) { return vga_.dac().pel_mask(); },
      [this](uint16_t, uint8_t v) { vga_.dac().set_pel_mask(v); });
  ports_.Claim(
      0x3C7, 1, [](uint16_t) -> uint8_t { return 0; },
      [this](uint16_t, uint8_t v) { vga_.dac().WriteReadIndex(v); });
  ports_.Claim(
      0x3C8, 1, [this](uint16_t) { return vga_.dac().ReadWriteIndex(); },
      [this](uint16_t, uint8_t v) { vga_.dac().WriteIndex(v); });
  ports_.Claim(
      0x3C9, 1, [this](uint16_t) { return vga_.dac().ReadData(); },
      [this](uint16_t, uint8_t v) { vga_.dac().WriteData(v); });
  ports_.Claim(
      0x3DA, 1, [this](uint16_t) { return vga_.InputStatus(now_ns_); }, nullptr);

  // The BIOS's own timer handler counts the time of day and ends the interrupt.
  interrupts_.RegisterHandlerAt(kBiosTimerHandler, [this] {
    time_of_day_.Tick();
    pic_.WriteCommand(0x20);
    NoteInterruptState();
  });
  // Turning the flag on can make a waiting interrupt due. The ceiling is armed again only if the
  // answer differs from the one it was built on.
  interrupts_.set_flag_watcher([this] {
    if (due_in_ceiling_ != InterruptDue()) ArmCeiling();
  });
  interrupts_.SetVector(0x08, kBiosTimerHandler);
  interrupts_.SetVector(0x10, kBiosVideoEntry);
  interrupts_.SetVector(0x16, kBiosKeyboardEntry);
  interrupts_.SetVector(0x1A, kBiosClockEntry);
  interrupts_.SetVector(0x21, kDosEntry);
}

// Adds the card's offsets to base: with 0x240, register select is at 0x343 and 16-bit data at
// 0x344. The port functions and the audio tap hold plain pointers to the card, so gf1_ must not be
// replaced while they are in use.
void Machine::WireGf1(uint16_t base) {
  gf1_ = std::make_unique<Gf1>(settings_.cards.gus_memory_kb);
  for (const uint16_t offset : Gf1::kPorts) {
    Gf1* card = gf1_.get();
    PortBus::ReadFn read;
    if (offset != Gf1::kMixControlPort)  // write only: reads see the open bus
      read = [this, card, offset](uint16_t) { return card->Read8(offset, now_ns_); };
    ports_.Claim(static_cast<uint16_t>(base + offset), 1, read,
                 [this, card, offset](uint16_t, uint8_t v) { card->Write8(offset, v, now_ns_); });
  }
  ports_.Claim16(
      static_cast<uint16_t>(base + Gf1::kDataLowPort),
      [this](uint16_t) { return gf1_->ReadData16(now_ns_); },
      [this](uint16_t, uint16_t v) { gf1_->WriteData16(v, now_ns_); });
  audio_tap_.AddSource(gf1_.get());
}

void Machine::WireSoundCards() {
  if (settings_.cards.gus_port) WireGf1(*settings_.cards.gus_port);
  if (const auto base = settings_.cards.sb_port) {
    // Created before its ports are claimed, because ResolveDirectPorts passes over a card that
    // does not exist yet.
    sb_ = std::make_unique<SbDsp>(settings_.cards.sb_filter);
    const auto at = [b = *base](uint16_t offset) { return static_cast<uint16_t>(b + offset); };
    ports_.ClaimDevice<nullptr, &Machine::SbReset>(at(kSbResetPort), 1, this);
    ports_.ClaimDevice<&Machine::SbReadData, nullptr>(at(kSbReadDataPort), 1, this);
    ports_.ClaimDevice<&Machine::SbWriteStatus, &Machine::SbWrite>(at(kSbWritePort), 1, this);
    ports_.ClaimDevice<&Machine::SbReadStatus, nullptr>(at(kSbReadStatusPort), 1, this);
    audio_tap_.AddSource(sb_.get());
  }
  if (const auto port = settings_.cards.dac_port) {
    port_dac_ = std::make_unique<PortDac>();
    ports_.ClaimDevice<nullptr, &Machine::DacWrite>(*port, 1, this);
    audio_tap_.AddSource(port_dac_.get());
  }
}

void Machine::set_dac_dump(const std::function<void(uint8_t)>& dump) {
  if (sb_) sb_->set_byte_hook(dump);
  if (port_dac_) port_dac_->set_byte_hook(dump);
}

void Machine::WireEvents() {
  scheduler_.SetHandler(EventSource::kPit, [this](int64_t) { OnPitEdge(); });
  scheduler_.SetHandler(EventSource::kRetrace, [this](int64_t) {
    // Without a sink the snapshot is skipped, but the next retrace is still armed below.
    if (frame_tap_.has_sinks()) {
      vga_.TakeSnapshot(retrace_frame_, snapshot_);
      frame_tap_.Deliver(snapshot_);
    }
    ArmRetrace(retrace_frame_ + 1);
  });
  scheduler_.SetHandler(EventSource::kAudioFlush, [this](int64_t at) {
    audio_tap_.FlushUntil(at);
    // Counted from the due time, not from now_ns_, so a late flush does not shift the later ones.
    ArmAudioFlush(at + kAudioFlushPeriodNs);
  });
  scheduler_.SetHandler(EventSource::kScriptedKey, [this](int64_t at) {
    // One event stands for the whole list, so every key due by now is pressed before arming for
    // the next.
    while (!scheduled_keys_.empty() && scheduled_keys_.begin()->first <= at) {
      PressKey(scheduled_keys_.begin()->second);
      scheduled_keys_.erase(scheduled_keys_.begin());
    }
    ArmScriptedKeys();
  });
}

void Machine::RearmPit() {
  // A counter that is not counting has no next edge; cancelling keeps an old one from firing.
  if (pit_.counting())
    scheduler_.Schedule(EventSource::kPit, pit_.next_irq_ns());
  else
    scheduler_.Cancel(EventSource::kPit);
}

void Machine::ArmRetrace(int64_t frame) {
  retrace_frame_ = frame;
  scheduler_.Schedule(EventSource::kRetrace, RetraceStartNs(frame));
}

void Machine::ArmAudioFlush(int64_t at_ns) {
  scheduler_.Schedule(EventSource::kAudioFlush, at_ns);
}

void Machine::ArmScriptedKeys() {
  if (scheduled_keys_.empty())
    scheduler_.Cancel(EventSource::kScriptedKey);
  else
    scheduler_.Schedule(EventSource::kScriptedKey, scheduled_keys_.begin()->first);
}

// Callers check InterruptDue first, as the first pass delivers without asking. The loop repeats
// because time spent in the handler can bring the next tick due.
inline void Machine::DeliverPendingInterrupts() {
  do {
    pic_.AcknowledgeIrq0();
    interrupts_.EnterHandler();         // the CPU clears IF on entry; IRET restores it
    if (due_in_ceiling_) ArmCeiling();  // taken: the handler's accesses are quiet again
    ++handler_depth_;
    try {
      interrupts_.Dispatch(0x08);
    } catch (...) {
      // Without this, a handler that throws would leave the depth above 0, and AdvanceSlow would
      // not reach the host link again.
      --handler_depth_;
      throw;
    }
    --handler_depth_;
    interrupts_.ReturnFromHandler();
  } while (InterruptDue());
}

void Machine::AdvanceSlow(int64_t at_ns) {
  while (scheduler_.next_ns() <= at_ns) {
    const int64_t event_ns = scheduler_.next_ns();
    // The clock stands at the event's time while it runs, unless a handler has already gone past
    // it. With now 1000, target 5000 and an event at 3000 whose interrupt handler takes 2500, the
    // clock ends at 5500, and the max below keeps it there.
    now_ns_ = std::max(now_ns_, event_ns);
    if (scheduler_.IsNext(EventSource::kPit)) {  // the hot one: 22050 times a second
      OnPitEdge();                               // its re-arm replaces the event just due
    } else {
      const EventSource source = scheduler_.TakeNextDue(now_ns_);
      scheduler_.RunHandler(source, event_ns);
    }
    if (InterruptDue()) DeliverPendingInterrupts();
  }
  now_ns_ = std::max(now_ns_, at_ns);
  // Catches a request that became due without an event, for example by unmasking, even if no time
  // passes.
  if (InterruptDue()) DeliverPendingInterrupts();
  if (host_link_ && handler_depth_ == 0 && now_ns_ - last_paced_ns_ >= kPacingQuantumNs) {
    // Noted before the call, so that if the host link advances the machine from inside
    // AtSafePoint, the quantum counts as just begun.
    last_paced_ns_ = now_ns_;
    ArmCeiling();
    host_link_->AtSafePoint(*this);
  }
}

// Moves in steps of one pacing quantum so that the host link gets its turn during a long wait: two
// and a half quanta take three steps. A negative duration counts as 0. Time handlers take comes
// out of the delay, not on top of it, and delays made inside a handler are left out of
// delayed_ns_.
void Machine::Delay(int64_t duration_ns) {
  const int64_t end = now_ns_ + std::max<int64_t>(duration_ns, 0);
  if (handler_depth_ == 0) delayed_ns_ += end - now_ns_;
  while (now_ns_ < end) AdvanceTo(std::min(end, now_ns_ + kPacingQuantumNs));
  AdvanceTo(end);  // a zero delay is still a safe point
}

uint16_t Machine::In16(uint16_t port) {
  const uint16_t value = ports_.Read16(port);
  Bus(port, value, 16, PortDirection::kIn);
  return value;
}

void Machine::Out16(uint16_t port, uint16_t value) {
  ports_.Write16(port, value);
  Bus(port, value, 16, PortDirection::kOut);
}

// The trace gets the time at which the access was made; its cost passes afterwards, and interrupts
// may run during it.
void Machine::BusSlow(uint16_t port, uint16_t value, uint8_t width_bits, PortDirection direction) {
  if (trace_) trace_->Record(PortAccess{now_ns_, port, value, width_bits, direction});
  AdvanceSlow(now_ns_ + settings_.port_cost_ns);
}

// Advancing by nothing still runs what is due, so a program that only polls can receive scripted
// keys and interrupts. Keys with a scan code above 0x84 are removed on the way, even when the
// caller only wants to look.
bool Machine::KeyWaiting() {
  AdvanceTo(now_ns_);
  while (const auto key = keyboard_.Peek()) {
    if (key->scan <= kLastCompatibleScan) return true;
    keyboard_.Pop();
  }
  return false;
}

Key Machine::WaitKey() {
  for (;;) {
    if (KeyWaiting()) {
      Key key = *keyboard_.Pop();
      if (key.ascii == 0xE0) key.ascii = 0;  // grey cluster keys read as extended keys
      return key;
    }
    // This loop does not move the clock, so without a host link it would spin forever.
    if (!host_link_) throw std::logic_error("a key is awaited and nothing can press one");
    host_link_->WaitingForKey(*this);
  }
}

bool Machine::PressKey(Key key) {
  // Logged and announced before the push, so the log also has keys that the buffer does not
  // accept.
  key_log_.push_back(LoggedKey{now_ns_, key});
  if (key_listener_) key_listener_(key_log_.back());
  return keyboard_.Push(key);
}

void Machine::ScheduleKey(int64_t at_ns, Key key) {
  // A time already past becomes now, so the key is due at the next advance.
  scheduled_keys_.emplace(std::max(at_ns, now_ns_), key);
  ArmScriptedKeys();
}

std::optional<int64_t> Machine::NextScheduledKeyNs() const {
  if (scheduled_keys_.empty()) return std::nullopt;
  return scheduled_keys_.begin()->first;
}

void Machine::SoftwareInterrupt(uint8_t n, RegisterImage& regs) {
  switch (n) {
    case 0x10:
      vga_.BiosVideo(regs);
      return;
    case 0x16:
      Keyboard(regs);
      return;
    case 0x1A:
      TimeOfDayService(regs);
      return;
    case 0x21:
      Dos(regs);
      return;
    default:
      // Other numbers go through the vector, so a handler installed by the program runs.
      interrupts_.Dispatch(n);
  }
}

void Machine::Keyboard(RegisterImage& regs) {
  switch (regs.ah()) {
    case 0x00:
    case 0x10:
      regs.ax = WaitKey().word();
      return;
    case 0x01:
    case 0x11: {
      const bool waiting = KeyWaiting();
      // The zero flag set means no key, and AX is then left as it was. A waiting key is only
      // copied, so a later AH=00h still returns it.
      regs.set_flag(kZeroFlag, !waiting);
      if (waiting) {
        Key key = *keyboard_.Peek();
        if (key.ascii == 0xE0) key.ascii = 0;
        regs.ax = key.word();
      }
      return;
    }
    case 0x02:
      regs.set_al(0);  // no shift keys held
      return;
    default:
      return;
  }
}

void Machine::TimeOfDayService(RegisterImage& regs) {
  switch (regs.ah()) {
    case 0x00: {
      const uint32_t ticks = time_of_day_.ticks();
      // The count is split over two registers: 0x00123456 gives CX = 0x0012 and DX = 0x3456.
      regs.cx = static_cast<uint16_t>(ticks >> 16);
      regs.dx = static_cast<uint16_t>(ticks & 0xFFFF);
      regs.set_al(time_of_day_.TakeMidnightPassed() ? 1 : 0);
      return;
    }
    case 0x01:
      time_of_day_.set_ticks(static_cast<uint32_t>(regs.cx) << 16 | regs.dx);
      return;
    case 0x02:
      rtc_.ReadTime(regs, now_ns_);
      return;
    case 0x04:
      rtc_.ReadDate(regs, now_ns_);
      return;
    default:
      regs.set_flag(kCarryFlag, true);
  }
}

void Machine::Dos(RegisterImage& regs) {
  switch (regs.ah()) {
    case 0x25:
      // DS:DX becomes the vector, and AH=35h hands it back in ES:BX, so a program can save and
      // restore one. Vector 0x08 matters most: timer interrupts are dispatched through it.
      interrupts_.SetVector(regs.al(), FarPtr{regs.ds, regs.dx});
      return;
    case 0x35: {
      const FarPtr p = interrupts_.Vector(regs.al());
      regs.es = p.segment;
      regs.bx = p.offset;
      return;
    }
    case 0x2A:
      dos_clock_.GetDate(regs);
      return;
    case 0x2B:
      dos_clock_.SetDate(regs);
      return;
    case 0x2C:
      dos_clock_.GetTime(regs);
      return;
    case 0x2D:
      dos_clock_.SetTime(regs);
      return;
    // Other functions return with the registers unchanged and no error flag.
    default:
      return;
  }
}

}  // namespace vurmat::pc
