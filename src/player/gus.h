// The GF1 primitives: register and voice access, card memory, reset and detection, and the
// conversions from the player's units to GF1 register values. Everything goes through gusPort.
#pragma once

#include <cstdint>
#include <span>

namespace vurmat::player {

// Card addresses have 20 bits: at most 1 MB of card memory.
inline constexpr uint32_t kGusAddressLimit = 0x100000;

// Writes an 8-bit GF1 register (register select, then the data-high port).
void GusWriteByte(uint8_t reg, uint8_t value);
// Writes a 16-bit GF1 register (register select, then one 16-bit write to data low).
void GusWriteWord(uint8_t reg, uint16_t value);
// Chooses the voice (0..31) that registers 0x00..0x0D act on.
void GusSelectVoice(uint16_t voice);
// Writes one byte of card memory at a 20-bit address (bits 19..16 through register 0x44).
void GusPoke(uint32_t address, uint8_t value);
// Returns the card-memory byte at a 20-bit address; 0xFF where no card answers.
uint8_t GusPeek(uint32_t address);
// Copies count bytes of source to card memory from address on (never past the end of
// source), with interrupts off; the interrupt flag is put back as found.
void GusUpload(std::span<const uint8_t> source, uint32_t address, uint16_t count);
// Writes a 20-bit card address into the register pair reg, reg + 1 (0x02, 0x04 or 0x0A).
void GusSetAddress(uint8_t reg, uint32_t address);
// Sets the selected voice's frequency control for an Amiga period at gusRate; a period of 0
// (or gusRate still 0) writes nothing.
void GusSetPeriod(uint16_t period);
// Sets the selected voice's current volume from 0..64 on the player's curve.
void GusSetVolume(uint16_t volume);
// Returns the value GusSetVolume writes for volume (0xAA00 above 64).
uint16_t GusVolumeValue(uint16_t volume);
// Holds the GF1 in reset for at least 15 ms, runs it again and stops all 32 voices and
// their ramps. Leaves PIT channel 0 at about 25.8 Hz (GusDelay): the caller sets it again.
void GusReset();
// Returns the card's memory in bytes, 256 KB to 1 MB: the 256 KB banks from address 0 on
// whose first byte holds a written value while the banks below keep theirs. Leaves the banks'
// first bytes 0. Expects a card found by GusDetect.
uint32_t GusMemoryBytes();
// Returns 1 when a card answers at base (its memory holds a written byte), else 0. Sets
// gusPort, resets the card, puts back the 18.2065 Hz timer and stops every voice.
uint16_t GusDetect(uint16_t base);

}  // namespace vurmat::player
