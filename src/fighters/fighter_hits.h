// The steps a fighter's hit sequence is made of, shared by Player and Enemy: the reaction to a
// contact, the hit start (push-back, combo counter, damage, mana, hit-stop), the shake, the hit end,
// the death branch with the fight's end, and the defense skill. Each controller calls them in its own
// fixed step in the order the game needs, with its own differences spelled out there.
// Depends on fighter.h and the match controller.
#pragma once

#include <string_view>

namespace kestrune {

class Collider;
class Fighter;
class GameManager;
class GameObject;
class Text;

namespace hits {

// The other fighter of the match: for the side this phone steers the match controller's `enemy`,
// for the other side its `player`. Null outside a fight scene.
Fighter* OpponentOf(const Fighter& fighter);
// True while the fighter's animation state machine is in `state` on layer 0.
// The mode under "ModeGame" is "Training".
bool IsTraining(const Fighter& fighter);

// ---- guard window and reaction ----
// Trigger stay of the opponent's defender box: guard is possible.
void OpenGuardWindow(Fighter& fighter);
// Trigger enter of the opponent's damage box or thrown weapon (`isWeapon`): plays "Block", "Hit
// Knockdown" or the next light reaction, and destroys a weapon. Changes no numbers.
void PlayReaction(Fighter& fighter, Collider& other, bool isWeapon);

// ---- the hit start, in its order ----
// Field of view 52, the victim stopped, the attacker pushed back (its counter grows on a blocked
// hit), the attacker's combo counter shown on `counter` / `counterText`.
void BeginHitStart(Fighter& victim, Fighter& attacker, GameObject* counter, Text* counterText);
// Blocked damage reduced by the victim's defense, or a clean hit with its effect and sound.
// `applyToHP` false: only the effect and sound (the HP comes from the phone that owns the fighter).
void TakeHitDamage(Fighter& victim, bool applyToHP);
// Mana for the victim (a twentieth of the damage) and for the attacker (a tenth, while it earns).
void GainHitMana(Fighter& victim, Fighter& attacker);
// Training: the victim never falls below 10 HP.
void KeepTrainingFloor(Fighter& victim);
// Still standing: the victim freezes, the attacker keeps moving.
void StartHitStop(Fighter& victim, Fighter& attacker);

// ---- shake and hit end ----
void ShakeDuringHitStop(Fighter& victim);
// Speeds, camera, time scale and the stage look back to normal, then the knock-back away from the
// attacker.
void EndHit(Fighter& victim, Fighter* attacker);

// ---- death and the fight's end ----
// The sixteen parameters of the fighter's own animation state machine cleared.
void ClearAllParameters(Fighter& fighter);
// Once: "Die", the match at End, the round counted once for `winnerScoreKey`, the marks and the
// skill look.
void StartDeath(Fighter& victim, Fighter* attacker, const char* winnerScoreKey);
// Once "Die" is current: the slow motion; online the rating changes by `eloChange` once.
void StartDeathSlowMotion(Fighter& victim, int eloChange);
// 0.5 s of fixed-step time into the slow motion: the result `title`, normal camera and time.
void ShowResultTitle(Fighter& victim, const char* title);

// ---- after the hit sequence, every fixed step outside Training ----
// The opponent is down: this fighter stops acting.
void StopWhenOpponentDown(Fighter& fighter);
// HP reached zero without a hit sequence here (the HP came from the other phone): start the death
// branch once.
void StartLateDeath(Fighter& fighter);

// ---- the defense skill, on the fighter that performs it ----
// Type 0: pays 60 mana, clears its own "DefenseSkill" and staggers the opponent (pushed back unless
// in its Skill); any other type ends the opponent's stagger.
void ApplyDefenseSkill(Fighter& performer, int type);

}  // namespace hits
}  // namespace kestrune
