// The GF1 primitives: register and voice access, card memory, reset and detection, and the
// conversions from the player's units to GF1 register values. Everything goes through gusPort.
#pragma once

#include <cstdint>
#include <span>

namespace vurmat::player {

void GusWriteByte(uint8_t reg, uint8_t value);
void GusWriteWord(uint8_t reg, uint16_t value);
void GusSelectVoice(uint16_t voice);
void GusPoke(uint32_t address, uint8_t value);
uint8_t GusPeek(uint32_t address);
// Copies count bytes of source (count <= source.size()) to card memory from address on,
// with interrupts off; the interrupt flag is put back as found.
void GusUpload(std::span<const uint8_t> source, uint32_t address, uint16_t count);
// Writes a 20-bit card address into the register pair reg, reg + 1 (0x02, 0x04 or 0x0A).
void GusSetAddress(uint8_t reg, uint32_t address);
// Sets the selected voice's frequency control for an Amiga period; 0 writes nothing.
void GusSetPeriod(uint16_t period);
// Sets the selected voice's current volume from 0..64 on the player's curve.
void GusSetVolume(uint16_t volume);
// Returns the value GusSetVolume writes for volume.
uint16_t GusVolumeValue(uint16_t volume);
void GusReset();
// Returns 1 when a card answers at base (its memory holds a written byte), else 0.
uint16_t GusDetect(uint16_t base);

}  // namespace vurmat::player
