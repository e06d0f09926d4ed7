// The two BIOS video mode switches of the show.
#pragma once

namespace vurmat::intro {

void SetTextMode();  // INT 10h AX=0003h: 80x25 colour text, screen cleared
void SetMode13();    // INT 10h AX=0013h: 320x200, 256 colours at A000:0000

}  // namespace vurmat::intro
