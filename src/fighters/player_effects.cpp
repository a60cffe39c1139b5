// The local fighter's slashes, skill cinematic and thrown weapon. Its slash is mirrored while the
// opponent is to its left; its cinematic freezes the opponent's animator. Online the copy of it on
// the other phone freezes that phone's own fighter and throws with the opponent side's weapon.
#include "fighters/player.h"

#include "fighters/enemy.h"
#include "match/game_manager.h"
#include "platform/animator.h"
#include "platform/game_object.h"
#include "platform/transform.h"
#include "platform/world.h"

namespace kestrune {

// On the copy of the other player's fighter its Enemy side, which keeps the copy's facing, draws
// the slash.
void Player::CreateSlashVFX1() {
    if (!LeavesEffectsToCopy()) SpawnSlash(positionSlashVFX1.Get(), direction == -1);
}
void Player::CreateSlashVFX2() {
    if (!LeavesEffectsToCopy()) SpawnSlash(positionSlashVFX2.Get(), direction == -1);
}

void Player::SetActiveCameraMain(int value) {
    valueCamera = value;
    GameManager* gm = world().GetInstance<GameManager>();
    if (!gm) return;
    // On the copy the frozen one is this phone's fighter, and the copy's Enemy holds it.
    bool here = IsDrivenHere();
    Animator* frozen = here ? gm->animatorEnemy.Get() : gm->animatorPlayer.Get();
    if (value != 0) {
        StartCinematic(frozen, here);
    } else {
        EndCinematic(frozen);
    }
}

void Player::CreateThrowWeapon(int id) {
    Transform* anchor = id == 1 ? positionThrowWeapon2.Get() : positionThrowWeapon1.Get();
    float scaleZ = transform().localScale.z;
    if (IsDrivenHere()) {
        SpawnThrowWeapon(throwWeaponGO, anchor, scaleZ > 0 ? 1 : -1, scaleZ <= 0, Owner::Player, "ThrowWeaponPlayer");
        return;
    }
    // The copy's weapon belongs to the opponent's side on this phone.
    const Enemy* copy = gameObject().GetComponent<Enemy>();
    SpawnThrowWeapon(copy ? copy->throwWeaponGO : TemplateRef{}, anchor, scaleZ < 0 ? -1 : 1, scaleZ < 0, Owner::Enemy,
                     "ThrowWeaponEnemy");
}

}  // namespace kestrune
