// The local fighter's side of hits and damage: the contacts it hears (offline, or on the phone that
// owns it), its hit sequence in the fixed step and its defense skill. What differs from the opponent:
// it always applies damage and mana itself (online it tells the other phone the reaction, HP and
// mana), clears its own parameters while dying, and a death here scores for the opponent: "LOSE!".
#include "fighters/fight_rules.h"
#include "fighters/player.h"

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

bool IsOnline(const Player& p) {
    GameManager* gm = p.world().GetInstance<GameManager>();
    return gm && gm->statusNetwork == StatusNetwork::Online;
}

// A value of `fighter` for the other phone's copy of it, named by the fighter's view id.
void SendToOtherPhone(const Fighter& fighter, const char* call, Value value) {
    NetworkView* view = fighter.networkView.Get();
    if (!view) view = fighter.gameObject().GetComponent<NetworkView>();
    if (!view) {
        fighter.world().log.Error("\"" + fighter.gameObject().name + "\" has no network view for " + call);
        return;
    }
    view->RPC(call, RpcTarget::All, {Value::Int(view->viewID), value});
}

}  // namespace

void Player::OnTriggerEnter(Collider& other) {
    if (!HearsContacts(*this) || !IsStrike(other) || !strikeContacts_.Enter(other)) return;
    hits::PlayReaction(*this, other, other.gameObject().tag == "ThrowWeaponEnemy");
    if (IsOnline(*this)) SendToOtherPhone(*this, "SyncThuTuAnimationHit", Value::Int(thuTuAnimationHit));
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
    bool online = gm->statusNetwork == StatusNetwork::Online;

    if (isStart) {
        if (onceTimeHit1 && attacker) {
            hits::BeginHitStart(*this, *attacker, gm->countHitEnemy.Get(), gm->countHitEnemyText.Get());
            hits::TakeHitDamage(*this, true);
            if (online) SendToOtherPhone(*this, "SyncHP", Value::Float(stats->currentHP));
            hits::GainHitMana(*this, *attacker);
            if (online) {
                SendToOtherPhone(*this, "SyncMana", Value::Float(stats->currentMana));
                // The attacker is the other phone's fighter: its new mana goes through its own view.
                if (attacker->isInscreaseMana && attacker->statusCharacter) {
                    const Player* copy = attacker->gameObject().GetComponent<Player>();
                    SendToOtherPhone(copy ? static_cast<const Fighter&>(*copy) : *attacker, "SyncMana",
                                     Value::Float(attacker->statusCharacter->currentMana));
                }
            }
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
