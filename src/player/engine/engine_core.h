// The engine's shared steps, and what its two outputs (the software mixer, the GUS) do
// differently. Everything in a tick not named in EngineOutput is the same for both.
#pragma once

#include <cstdint>

namespace vurmat::player {

// The points where the mixer and the GUS part ways; every function is set.
struct EngineOutput {
  void (*begin_tick)();                                    // mixer: reload tickCountdown
  void (*select_voice)(uint16_t channel);                  // GUS: before the channel's cell
  void (*set_pitch)(uint16_t channel, uint16_t period);    // period bounded to 0..1023
  void (*start_sample)(uint16_t channel);                  // the note start's sample and pitch
  void (*sample_offset)(uint16_t channel, uint8_t param);  // 9xx
  void (*set_tempo)(uint8_t param);                        // Fxx with xx >= 32
  void (*end_channel)(uint16_t channel);                   // after its mixVolume is computed
};

// Runs one tick of the song through out.
void RunTick(const EngineOutput& out);
// Starts curCell's note on channel 0..3 (TriggerNote's steps) through out.
void StartNote(uint16_t channel, const EngineOutput& out);
// The effect of curCell on a tick after the row start.
void LaterTickEffect(uint16_t channel, const EngineOutput& out);

// Returns the period the outputs play for p: 0..1023, the range of stepTable. Below 0 is 0 (no
// pitch: the mixer's step 0, no GUS write), above 1023 is 1023 (the lowest pitch).
uint16_t OutputPeriod(int16_t period);
// Sets channel's pitch to period through out.
void SetPitch(uint16_t channel, int16_t period, const EngineOutput& out);
// Returns the periodTable entry for a sample's finetune byte and a note column. Only the low
// nibble of finetune names a row (the format's signed 4 bits); columns beyond 35 play column 35,
// the highest note of the row.
int16_t NotePeriod(uint8_t finetune, uint16_t column);

}  // namespace vurmat::player
