// The local fighter's side of hits and damage: the contacts it hears (offline, or on the phone that
// owns it), its hit sequence in the fixed step and its defense skill. What differs from the opponent:
// it always applies damage and mana itself, clears its own parameters while dying, and a death here
// scores for the opponent and reads "LOSE!".
#include "fighters/player.h"

#include "fighters/fighter_hits.h"
#include "fighters/status_character.h"
#include "match/game_manager.h"
#include "platform/network_view.h"
#include "platform/collider.h"
#include "platform/game_object.h"
#include "platform/text.h"
#include "platform/world.h"

namespace kestrune {

namespace {

constexpr int kEloLoss = -7;

// The copy of this fighter on the other phone ignores contacts: the owning phone decides its hits.
bool HearsContacts(const Player& p) {
    GameManager* gm = p.world().GetInstance<GameManager>();
    bool online = gm && gm->statusNetwork == StatusNetwork::Online;
    return !online || (p.networkView && p.networkView->isMine);
}

bool IsStrike(const Collider& c) {
    const std::string& tag = c.gameObject().tag;
    return tag == "BoxDamagedEnemy" || tag == "ThrowWeaponEnemy";
}

}  // namespace

void Player::OnTriggerEnter(Collider& other) {
    if (!HearsContacts(*this) || !IsStrike(other) || !strikeContacts_.Enter(other)) return;
    hits::PlayReaction(*this, other, other.gameObject().tag == "ThrowWeaponEnemy");
}

void Player::OnTriggerExit(Collider& other) {
    if (IsStrike(other)) strikeContacts_.Exit(other);
}

void Player::OnTriggerStay(Collider& other) {
    if (HearsContacts(*this) && other.gameObject().tag == "BoxDefenderEnemy") hits::OpenGuardWindow(*this);
}

void Player::HandleDefenseSkill(int type) {
    if (typeController != TypeController::Player) return;
    hits::ApplyDefenseSkill(*this, type);
}

void Player::FixedUpdate() {
    if (typeController != TypeController::Player) return;
    GameManager* gm = world().GetInstance<GameManager>();
    StatusCharacter* stats = statusCharacter.Get();
    if (!gm || !stats) return;
    Fighter* attacker = hits::OpponentOf(*this);
    bool training = hits::IsTraining(*this);

    if (isStart) {
        if (onceTimeHit1 && attacker) {
            hits::BeginHitStart(*this, *attacker, gm->countHitEnemy.Get(), gm->countHitEnemyText.Get());
            hits::TakeHitDamage(*this, true);
            hits::GainHitMana(*this, *attacker);
            if (training) hits::KeepTrainingFloor(*this);
            hits::StartHitStop(*this, *attacker);
            onceTimeHit1 = false;
        }
        if (!training && stats->currentHP <= 0) {
            hits::ClearAllParameters(*this);
            hits::StartDeath(*this, attacker, "ScoreEnemy");
            hits::StartDeathSlowMotion(*this, kEloLoss);
            hits::ShowResultTitle(*this, "LOSE!");
        }
        if (stats->currentHP > 0) hits::ShakeDuringHitStop(*this);
        if (time >= maxTimeHit && onceTimeHit4) hits::EndHit(*this, attacker);
    }
    if (!training) {
        hits::StopWhenOpponentDown(*this);
        hits::StartLateDeath(*this);
    }
}

}  // namespace kestrune
