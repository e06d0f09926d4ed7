// The 8259 interrupt controller, as far as IRQ 0 needs it: request, in-service, EOI, mask.
#pragma once

#include <cstdint>

namespace vurmat::pc {

class Pic {
 public:
  // A rising edge on IRQ 0. The request register holds one bit: an edge while it is set is lost.
  void RaiseIrq0() { irq0_requested_ = true; }

  // Whether IRQ 0 would be delivered now (interrupt flag aside).
  bool Irq0Deliverable() const { return irq0_requested_ && !irq0_in_service_ && !(mask_ & 1); }

  // The CPU acknowledges IRQ 0: the request moves to in-service.
  void AcknowledgeIrq0() {
    irq0_requested_ = false;
    irq0_in_service_ = true;
  }

  // Port 0x20: 0x20 is the non-specific EOI, 0x60 the specific EOI for IRQ 0.
  void WriteCommand(uint8_t value) {
    if (value == 0x20 || value == 0x60) irq0_in_service_ = false;
  }
  uint8_t ReadCommand() const { return irq0_requested_ ? 1 : 0; }  // IRR, the power-on read mode
  void WriteMask(uint8_t value) { mask_ = value; }
  uint8_t ReadMask() const { return mask_; }

  bool irq0_requested() const { return irq0_requested_; }
  bool irq0_in_service() const { return irq0_in_service_; }

 private:
  bool irq0_requested_ = false;
  bool irq0_in_service_ = false;
  uint8_t mask_ = 0xB8;  // the BIOS leaves timer, keyboard, cascade and serial ports enabled
};

}  // namespace vurmat::pc
