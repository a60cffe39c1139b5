// SideConvention: the fixed facts in which the local fighter and the opponent differ for movement.
// The opponent's template is the mirror image of the local fighter's (so the sign of scale z that
// faces +x is opposite), each side switches its own two collision-layer pairs when it passes through
// the other, and online each side hears its body's contacts on a different phone.
// Depends on nothing.
#pragma once

namespace kestrune {

struct SideConvention {
    float scaleZFacingPlusX;      // the sign of local scale z while the fighter faces +x
    int collisionPairs[2][2];     // the layer pairs SetLayerCollisionPlayerEnemy switches
    bool hearsContactsWhenOwned;  // online: true on the owning phone, false on the remote copy
};

// Layers: 9 the local fighter's attack box, 10 its body, 11 the opponent's attack box, 12 the
// opponent's body, damage box and defender box.
inline constexpr SideConvention kLocalSide{+1.0f, {{10, 12}, {10, 11}}, true};
inline constexpr SideConvention kOpponentSide{-1.0f, {{10, 12}, {9, 12}}, false};
// Online both phones build the same template, the local fighter's: the copy of the other player's
// fighter plays the opponent's side with the local fighter's facing, so it faces where its owner
// shows it.
inline constexpr SideConvention kOnlineCopySide{+1.0f, {{10, 12}, {9, 12}}, false};

}  // namespace kestrune
