// The opponent fighter's side of hits and damage: the contacts it hears (offline, or on the copy of
// the other player's fighter), its hit sequence in the fixed step and its defense skill. What differs
// from the local fighter: online its HP and mana come from the phone that owns it (the effect and
// sound still play here), it keeps its parameters while dying, and a death here scores for the local
// side and reads "WIN!".
#include "fighters/enemy.h"
#include "fighters/fight_rules.h"

#include "fighters/fighter_hits.h"
#include "fighters/status_character.h"
#include "match/game_manager.h"
#include "platform/collider.h"
#include "platform/game_object.h"
#include "platform/network_view.h"
#include "platform/text.h"
#include "platform/world.h"

namespace kestrune {

namespace {

// Offline the opponent hears its contacts; online only the copy of the other player's fighter does.
bool HearsContacts(const Enemy& e) {
    GameManager* gm = e.world().GetInstance<GameManager>();
    if (!gm || gm->statusNetwork != StatusNetwork::Online) return true;
    return e.typeController == TypeController::Enemy && !(e.networkView && e.networkView->isMine);
}

bool IsStrike(const Collider& c) {
    const std::string& tag = c.gameObject().tag;
    return tag == "BoxDamagedPlayer" || tag == "ThrowWeaponPlayer";
}

}  // namespace

void Enemy::OnTriggerEnter(Collider& other) {
    if (!HearsContacts(*this) || !IsStrike(other) || !strikeContacts_.Enter(other)) return;
    hits::PlayReaction(*this, other, other.gameObject().tag == "ThrowWeaponPlayer");
}

void Enemy::OnTriggerExit(Collider& other) {
    if (IsStrike(other)) strikeContacts_.Exit(other);
}

void Enemy::OnTriggerStay(Collider& other) {
    if (HearsContacts(*this) && other.gameObject().tag == "BoxDefenderPlayer") hits::OpenGuardWindow(*this);
}

void Enemy::HandleDefenseSkill(int type) {
    if (typeController != TypeController::Enemy) return;
    hits::ApplyDefenseSkill(*this, type);
}

void Enemy::FixedUpdate() {
    if (typeController != TypeController::Enemy) return;
    GameManager* gm = world().GetInstance<GameManager>();
    StatusCharacter* stats = statusCharacter.Get();
    if (!gm || !stats) return;
    Fighter* attacker = hits::OpponentOf(*this);
    bool training = hits::IsTraining(*this);
    bool offline = gm->statusNetwork == StatusNetwork::Offline;

    if (isStart) {
        if (onceTimeHit1 && attacker) {
            hits::BeginHitStart(*this, *attacker, gm->countHitPlayer.Get(), gm->countHitPlayerText.Get());
            hits::TakeHitDamage(*this, offline);
            if (offline) hits::GainHitMana(*this, *attacker);
            if (training) hits::KeepTrainingFloor(*this);
            hits::StartHitStop(*this, *attacker);
            onceTimeHit1 = false;
        }
        if (!training && stats->currentHP <= 0) {
            hits::StartDeath(*this, attacker, "ScorePlayer");
            hits::StartDeathSlowMotion(*this, kEloWin);
            hits::ShowResultTitle(*this, "WIN!");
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
