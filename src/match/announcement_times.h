// When the round's announcements come, in seconds after the fight scene started: the offline and
// the online match flow show the same "READY" and "FIGHT!!!". Header only.
#pragma once

#include "platform/game_object.h"

namespace kestrune {

inline constexpr float kReadyAt = 2.6f;
inline constexpr float kFightAt = 4.1f;
inline constexpr float kHideTitleAt = 4.7f;
inline constexpr float kAnnouncementsOver = 5.0f;

// Shows or hides an announcement element, touching it only on a change.
inline void SetShown(GameObject* object, bool shown) {
    if (object && object->activeSelf() != shown) object->SetActive(shown);
}

}  // namespace kestrune
