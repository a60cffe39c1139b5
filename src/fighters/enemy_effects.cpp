// The opponent's slashes, skill cinematic and thrown weapon. Its template is the local fighter's
// mirror image, so its slash is mirrored while the local fighter is to its right and its weapon
// flies toward +x while its scale z is negative. Online its copy holds this phone's fighter still
// during the other player's cinematic; the weapon is thrown by the copy's Player side instead.
#include "fighters/enemy.h"

#include "match/game_manager.h"
#include "platform/animator.h"
#include "platform/game_object.h"
#include "platform/transform.h"
#include "platform/world.h"

namespace kestrune {

// Mirrored while the local fighter lies on the side this template does not face by construction:
// +x for the opponent's mirrored template, -x for the online template the copy stands on.
bool Enemy::SlashMirrored() const { return direction == (side_->scaleZFacingPlusX > 0 ? -1 : 1); }
void Enemy::CreateSlashVFX1() { SpawnSlash(positionSlashVFX1.Get(), SlashMirrored()); }
void Enemy::CreateSlashVFX2() { SpawnSlash(positionSlashVFX2.Get(), SlashMirrored()); }

void Enemy::SetActiveCameraMain(int value) {
    valueCamera = value;
    GameManager* gm = world().GetInstance<GameManager>();
    if (!gm) return;
    // Online only the copy of the other player's fighter plays the cinematic here.
    if (IsOnlineMatch() && IsDrivenHere()) return;
    if (value != 0) {
        StartCinematic(gm->animatorPlayer.Get(), true);
    } else {
        EndCinematic(gm->animatorPlayer.Get());
    }
}

void Enemy::CreateThrowWeapon(int id) {
    if (IsOnlineMatch()) return;
    Transform* anchor = id == 1 ? positionThrowWeapon2.Get() : positionThrowWeapon1.Get();
    float scaleZ = transform().localScale.z;
    SpawnThrowWeapon(throwWeaponGO, anchor, scaleZ < 0 ? 1 : -1, scaleZ < 0, Owner::Enemy, "ThrowWeaponEnemy");
}

}  // namespace kestrune
