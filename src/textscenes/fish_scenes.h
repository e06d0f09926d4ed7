// The two fish interludes: fish and waves at random places on a blue screen, and a fish on
// a stick near the centre of the screen.
#pragma once

namespace vurmat::textscenes {

// Seeds the generator from the clock (the show's only seeding), clears the screen to blue
// and draws a fish and a wave at random places each DelayUnit, 54 times. A waiting key
// ends it after the current step and is left in the buffer.
void FishScene();

// Clears the screen in the current colours and draws the fish on a stick; returns at once
// with the cursor after the last character, at column 37 of row 16.
void FishOnStickScene();

}  // namespace vurmat::textscenes
