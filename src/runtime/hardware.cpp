/*
 * Forwards port, interrupt and video memory access to the bound machine. DisableInterrupts and
 * RestoreInterrupts nest: an inner restore receives false and leaves interrupts off, and the outer
 * one turns them on again if they were on before. Vectors are read and set through DOS, not by
 * writing the vector table.
 */
#include "runtime/hardware.h"

#include <algorithm>

#include "runtime/context.h"

namespace vurmat::runtime {

uint16_t PortIn16(uint16_t port) {
  return CurrentMachine().In16(port);
}
void PortOut16(uint16_t port, uint16_t value) {
  CurrentMachine().Out16(port, value);
}

bool DisableInterrupts() {
  pc::Interrupts& cpu = CurrentMachine().interrupts();
  const bool previous = cpu.interrupt_flag();
  cpu.set_interrupt_flag(false);
  return previous;
}

void RestoreInterrupts(bool previous) {
  if (previous) EnableInterrupts();
}

void EnableInterrupts() {
  pc::Machine& machine = CurrentMachine();
  machine.interrupts().set_interrupt_flag(true);
  machine.AdvanceTo(machine.now_ns());  // a request held off meanwhile is taken now
}

void CallInterrupt(uint8_t n, RegisterImage& regs) {
  CurrentMachine().SoftwareInterrupt(n, regs);
}

FarPtr GetInterruptVector(uint8_t n) {
  RegisterImage regs;
  regs.set_ah(0x35);
  regs.set_al(n);
  CallInterrupt(0x21, regs);
  // DOS function 35h returns the vector in ES:BX, whereas 25h below takes it in DS:DX.
  return FarPtr{regs.es, regs.bx};
}

void SetInterruptVector(uint8_t n, FarPtr p) {
  RegisterImage regs;
  regs.set_ah(0x25);
  regs.set_al(n);
  regs.ds = p.segment;
  regs.dx = p.offset;
  CallInterrupt(0x21, regs);
}

FarPtr MakeInterruptHandler(std::function<void()> handler) {
  return CurrentMachine().interrupts().RegisterHandler(std::move(handler));
}

void MemoryWindow::CopyFrom(uint32_t offset, std::span<const uint8_t> source) {
  // Also keeps the subtraction below from wrapping around when offset lies past the end of the
  // window.
  if (offset >= bytes_.size()) return;
  const size_t n = std::min<size_t>(source.size(), bytes_.size() - offset);
  std::copy_n(source.begin(), n, bytes_.begin() + offset);
}

MemoryWindow GraphicsWindow() {
  return MemoryWindow(CurrentMachine().vga().graphics_memory());
}
MemoryWindow TextWindow() {
  return MemoryWindow(CurrentMachine().vga().text_memory());
}

}  // namespace vurmat::runtime
