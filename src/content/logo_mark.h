// The game's mark, drawn by code: a kestrel's head and wing folded into a rune inside a ring, in
// the game's navy and ember colours on a transparent ground, anti-aliased. The logo screen shows it
// above the game's name. Depends on picture.h.
#pragma once

#include "platform/picture.h"

namespace kestrune {

// A square picture `size` pixels wide (at least 16).
PicturePtr MakeLogoMark(int size);

}  // namespace kestrune
