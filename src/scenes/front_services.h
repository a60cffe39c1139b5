// What every scene of the game carries beside its menu controller: the run's interface texts
// (LocalizeText, the first copy survives) and the readouts in the top corner (frame rate while the
// settings ask for it, the render scale readout on F3, its keys F7 / F8). Depends on the front-end
// components and the UI builders.
#pragma once

namespace kestrune {

class World;

void AddFrontServices(World& world);

}  // namespace kestrune
