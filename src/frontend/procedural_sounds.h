// The interface and footstep sounds, synthesised as 16-bit PCM in code: two clicks (a bright one and
// a low "wrong" buzz), three one-shots (jump, gun hit, coin) and a looping footstep pattern. Each
// call builds a new shared clip; the noise comes from a fixed seed, so the samples are the same on
// every run. A null clip would mean a wrong constant in the synthesis (callers log it).
// Depends on audio_clip.h.
#pragma once

#include "platform/audio_clip.h"

namespace kestrune {

AudioClipPtr MakeClickRightSound();
AudioClipPtr MakeClickWrongSound();
AudioClipPtr MakeJumpSound();
AudioClipPtr MakeGunHitSound();
AudioClipPtr MakeCoinSound();
AudioClipPtr MakeFootstepsSound();  // one second, made to loop

}  // namespace kestrune
