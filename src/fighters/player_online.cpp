// The fighter's remote calls: the seat announcement and the parameter mirror it sends, and the
// receivers that drive the other phone's copy (parameters, hit-reaction counter, HP, mana, scale).
// Every receiver checks the view id and the argument kinds; the seat goes to the room controller,
// which checks it against its seat list.
#include <cmath>
#include <initializer_list>

#include "fighters/enemy.h"
#include "fighters/player.h"
#include "fighters/status_character.h"
#include "online/online_room_manager.h"
#include "platform/animator.h"
#include "platform/game_object.h"
#include "platform/network_view.h"
#include "platform/string_hash.h"
#include "platform/transform.h"
#include "platform/world.h"

namespace kestrune {

namespace {

// Carries one fighter's state between phones. The two senders put this fighter's view id first in
// the argument list, and each receiver starts with CallIsForMe, which checks the list's shape
// before comparing that id, so code after it can index the arguments directly. What passes is then
// narrowed by value: animator ids against the table below, HP, mana and scale for being finite.
// The results land in the room manager, the animator, the status record, the transform or the hit
// counter shared with Enemy.
constexpr const char* kMirrored[16] = {"Run",     "Walk Back", "Attack1", "Attack2",     "Attack3", "Attack4",
                                       "Attack5", "Attack6",   "Attack7", "Attack8",     "Attack9", "Skill",
                                       "Evade",   "Step Back", "Gaurd",   "DefenseSkill"};

// The id travels as an int, so each name is hashed and cast the same way before comparing. The
// spelling in the table is therefore part of the key: "Gaurd" matches a parameter of exactly that
// name, and a corrected spelling would give a different id and be refused.
bool IsMirroredParameter(int id) {
    for (const char* name : kMirrored)
        if (int(StringToHash(name)) == id) return true;
    return false;
}

// True when `args` has the kinds expected (a Float also takes an Int) and names this fighter's view.
bool CallIsForMe(const Player& p, const char* call, const std::vector<Value>& args,
                 std::initializer_list<Value::Kind> kinds) {
    // The length is settled before the loop, because the loop walks `kinds` and indexes `args` in
    // step with it; a shorter list would be read past its end.
    bool fits = args.size() == kinds.size();
    size_t k = 0;
    for (Value::Kind kind : kinds) {
        if (!fits) break;
        const Value& v = args[k++];
        // The widening goes one way: an Int 1200 is accepted where SyncHP expects a Float, but a
        // Float is refused where an Int is expected.
        fits = v.kind == kind || (kind == Value::Kind::Float && v.IsNumber());
    }
    if (!fits) {
        p.world().log.Warning(std::string("Player: \"") + call + "\" with arguments " + ToText(Value::List(args)) +
                              " does not fit; ignored");
        return false;
    }
    // A foreign view id is an ordinary case and returns false without a log line, unlike a
    // misshapen call. Reading `.i` relies on the callers listing Int as the first kind.
    return p.networkView && args[0].i == p.networkView->viewID;
}

// NaN and infinity have the right kind and pass CallIsForMe, so they need this separate test
// before they reach the stats or the transform.
bool Finite(const Value& v) { return std::isfinite(v.AsFloat()); }

}  // namespace

void Player::SetIDStartPositionAndSkin_RPC(int idStart, const std::string& namePlayer) {
    if (!networkView) {
        world().log.Error("Player on \"" + gameObject().name + "\": no network view for the seat");
        return;
    }
    // The order and kinds here must stay in step with the list SetIDStartPositionAndSkin checks
    // (Int, Int, String); a changed argument on one side makes the receiver ignore the call.
    networkView->RPC("SetIDStartPositionAndSkin", RpcTarget::AllBuffered,
                     {Value::Int(networkView->viewID), Value::Int(idStart), Value::String(namePlayer)});
}

bool Player::SetBoolAnimator_RPC(int id, bool value) {
    // A missing view is reported through the return value rather than the log.
    if (!networkView) return false;
    return networkView->RPC("SetBoolAnimator", RpcTarget::All,
                            {Value::Int(networkView->viewID), Value::Int(id), Value::Bool(value)});
}

void Player::SetIDStartPositionAndSkin(const std::vector<Value>& args) {
    using K = Value::Kind;
    if (!CallIsForMe(*this, "SetIDStartPositionAndSkin", args, {K::Int, K::Int, K::String})) return;
    OnlineRoomManager* room = world().GetInstance<OnlineRoomManager>();
    if (!room) {
        world().log.Warning("Player: a seat arrived outside the online fight scene; ignored");
        return;
    }
    room->RegisterSeat(args[1].i, *this);
}

void Player::SetBoolAnimator(const std::vector<Value>& args) {
    using K = Value::Kind;
    if (!CallIsForMe(*this, "SetBoolAnimator", args, {K::Int, K::Int, K::Bool})) return;
    // The animator would be written by raw id, so the id is limited to the table first; a
    // parameter outside it cannot be changed through this call even if the animator has it.
    if (!IsMirroredParameter(args[1].i)) {
        world().log.Warning("Player: \"SetBoolAnimator\" for parameter id " + std::to_string(args[1].i) +
                            ", not one of the mirrored ones; ignored");
        return;
    }
    if (Animator* a = animator.Get()) a->SetBool(args[1].i, args[2].b);
}

void Player::SyncThuTuAnimationHit(const std::vector<Value>& args) {
    using K = Value::Kind;
    if (!CallIsForMe(*this, "SyncThuTuAnimationHit", args, {K::Int, K::Int})) return;
    // Player and Enemy each hold a copy of this counter. When the object carries both components
    // they are written together, so neither reads an older step of the hit reaction.
    thuTuAnimationHit = args[1].i;
    if (Enemy* enemy = GetComponent<Enemy>()) enemy->thuTuAnimationHit = args[1].i;
}

void Player::SyncHP(const std::vector<Value>& args) {
    using K = Value::Kind;
    // The order of the two tests matters: CallIsForMe proves args[1] exists before Finite reads
    // it.
    if (!CallIsForMe(*this, "SyncHP", args, {K::Int, K::Float}) || !Finite(args[1])) return;
    if (statusCharacter) statusCharacter->currentHP = args[1].AsFloat();
}

void Player::SyncMana(const std::vector<Value>& args) {
    using K = Value::Kind;
    if (!CallIsForMe(*this, "SyncMana", args, {K::Int, K::Float}) || !Finite(args[1])) return;
    if (statusCharacter) statusCharacter->currentMana = args[1].AsFloat();
}

void Player::SetScale(const std::vector<Value>& args) {
    using K = Value::Kind;
    if (!CallIsForMe(*this, "SetScale", args, {K::Int, K::Float, K::Float, K::Float})) return;
    // The three components are tested before the scale is touched, so (1, NaN, 1) leaves the old
    // scale whole instead of half replaced. The sign of z carries the facing, so this call can
    // also turn the fighter.
    if (!Finite(args[1]) || !Finite(args[2]) || !Finite(args[3])) return;
    transform().localScale = {args[1].AsFloat(), args[2].AsFloat(), args[3].AsFloat()};
}

}  // namespace kestrune
