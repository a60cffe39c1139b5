// The shared fighter data: reflection table, set-up steps and the common animation events.
#include "fighters/fighter.h"

#include "fighters/list_combo.h"
#include "fighters/status_character.h"
#include "platform/animator.h"
#include "platform/game_object.h"
#include "platform/network_view.h"
#include "platform/reflect.h"
#include "platform/rigidbody.h"
#include "platform/string_hash.h"
#include "platform/transform.h"
#include "platform/world.h"

namespace kestrune {

namespace {

// The id fields are plain int, so the hash is converted here once for them. The result serves as
// an identifier only, so nothing should depend on its sign or size.
int Hash(std::string_view name) { return int(StringToHash(name)); }

// A named child of the fighter; the templates put them directly below the root, deeper is accepted.
GameObject* FindFighterChild(GameObject& self, std::string_view name) {
    // The direct lookup goes first so that a child right below the root wins over an object of the
    // same name deeper down. The deep search runs only when that lookup finds nothing, and its
    // result is returned unchecked, so callers test for null.
    if (GameObject* child = self.FindChild(name)) return child;
    return self.FindDeep(name);
}

// Bad content: the fighter goes on without the piece, the log says which template lacks it.
void ReportMissing(const GameObject& self, const char* what) {
    // Logging is the only effect: nothing is thrown and no substitute is created. The reference
    // the caller has just bound stays null, so later users of it have to test it first, as
    // SetFalseAllAttackAnimator does with the animator.
    self.world().log.Error("Fighter \"" + self.name + "\" has no " + what);
}

}  // namespace

// The table is a function-local static: the first call builds it and later calls return a
// reference to the same object, so callers may keep that reference. Fields are listed under their
// member names, and operations pair a string with a method. Renaming a method therefore leaves its
// string as it was unless the string is changed too, and whoever looks the operation up by name
// depends on that string.
const TypeInfo& Fighter::StaticType() {
    using ReadOnlyLists = void (Fighter::*)(std::vector<std::vector<int>>);
    // listFromAll holds pointers into the ListCombo component, so it is not listed as a plain
    // field. It appears as a property whose getter builds copies, with a null member pointer of
    // the setter's type in the setter's place, so the pointers cannot be replaced through
    // reflection.
    static const TypeInfo t = DefineType<Fighter, Behaviour>(
        "Fighter",
        {
            KESTRUNE_FIELD(Fighter, typeController),
            KESTRUNE_FIELD(Fighter, animator),
            KESTRUNE_FIELD(Fighter, rigidbody),
            KESTRUNE_FIELD(Fighter, myTransform),
            KESTRUNE_FIELD(Fighter, rootPosition),
            KESTRUNE_FIELD(Fighter, boxAttack),
            KESTRUNE_FIELD(Fighter, boxDefender),
            KESTRUNE_FIELD(Fighter, statusCharacter),
            KESTRUNE_FIELD(Fighter, listCombo),
            KESTRUNE_FIELD(Fighter, networkView),
            KESTRUNE_FIELD(Fighter, knockdownAtAttack),
            KESTRUNE_FIELD(Fighter, idRun),
            KESTRUNE_FIELD(Fighter, idWalkBack),
            KESTRUNE_FIELD(Fighter, idAttack1),
            KESTRUNE_FIELD(Fighter, idAttack2),
            KESTRUNE_FIELD(Fighter, idAttack3),
            KESTRUNE_FIELD(Fighter, idAttack4),
            KESTRUNE_FIELD(Fighter, idAttack5),
            KESTRUNE_FIELD(Fighter, idAttack6),
            KESTRUNE_FIELD(Fighter, idAttack7),
            KESTRUNE_FIELD(Fighter, idAttack8),
            KESTRUNE_FIELD(Fighter, idAttack9),
            KESTRUNE_FIELD(Fighter, idSkill),
            KESTRUNE_FIELD(Fighter, idEvade),
            KESTRUNE_FIELD(Fighter, idStepBack),
            KESTRUNE_FIELD(Fighter, idGaurd),
            KESTRUNE_FIELD(Fighter, idDefenseSkill),
            KESTRUNE_FIELD(Fighter, isIdleAnimation),
            KESTRUNE_FIELD(Fighter, isRunAnimation),
            KESTRUNE_FIELD(Fighter, isWalkBackAnimation),
            KESTRUNE_FIELD(Fighter, isAttack1Animation),
            KESTRUNE_FIELD(Fighter, isAttack2Animation),
            KESTRUNE_FIELD(Fighter, isAttack3Animation),
            KESTRUNE_FIELD(Fighter, isAttack4Animation),
            KESTRUNE_FIELD(Fighter, isAttack5Animation),
            KESTRUNE_FIELD(Fighter, isAttack6Animation),
            KESTRUNE_FIELD(Fighter, isAttack7Animation),
            KESTRUNE_FIELD(Fighter, isAttack8Animation),
            KESTRUNE_FIELD(Fighter, isAttack9Animation),
            KESTRUNE_FIELD(Fighter, isAttack10Animation),
            KESTRUNE_FIELD(Fighter, isSkillAnimation),
            KESTRUNE_FIELD(Fighter, isEvadeAnimation),
            KESTRUNE_FIELD(Fighter, isStepBackAnimation),
            KESTRUNE_FIELD(Fighter, isGaurdAnimation),
            KESTRUNE_FIELD(Fighter, isBlockAnimation),
            KESTRUNE_FIELD(Fighter, isDefenseSkillAnimation),
            KESTRUNE_FIELD(Fighter, isHit01Animation),
            KESTRUNE_FIELD(Fighter, isHit02Animation),
            KESTRUNE_FIELD(Fighter, isHit03Animation),
            KESTRUNE_FIELD(Fighter, isHitKnockdownAnimation),
            KESTRUNE_FIELD(Fighter, isGetUpAnimation),
            KESTRUNE_FIELD(Fighter, thuTuAttack),
            KESTRUNE_FIELD(Fighter, countAttack1),
            KESTRUNE_FIELD(Fighter, countAttack2),
            KESTRUNE_FIELD(Fighter, countAttack3),
            KESTRUNE_FIELD(Fighter, countAttack4),
            KESTRUNE_FIELD(Fighter, countAttack5),
            KESTRUNE_FIELD(Fighter, countAttack6),
            KESTRUNE_FIELD(Fighter, countAttack7),
            KESTRUNE_FIELD(Fighter, countAttack8),
            KESTRUNE_FIELD(Fighter, countAttack9),
            KESTRUNE_FIELD(Fighter, onceTimeAttack1),
            KESTRUNE_FIELD(Fighter, onceTimeAttack2),
            KESTRUNE_FIELD(Fighter, onceTimeAttack3),
            KESTRUNE_FIELD(Fighter, onceTimeAttack4),
            KESTRUNE_FIELD(Fighter, onceTimeAttack5),
            KESTRUNE_FIELD(Fighter, onceTimeAttack6),
            KESTRUNE_FIELD(Fighter, onceTimeAttack7),
            KESTRUNE_FIELD(Fighter, onceTimeAttack8),
            KESTRUNE_FIELD(Fighter, onceTimeAttack9),
            KESTRUNE_FIELD(Fighter, onceTime1),
            KESTRUNE_FIELD(Fighter, onceTimeIdle),
            KESTRUNE_FIELD(Fighter, isInscreaseMana),
            KESTRUNE_FIELD(Fighter, isPressD),
            KESTRUNE_FIELD(Fighter, isPressA),
            KESTRUNE_FIELD(Fighter, onceTimePressUpD),
            KESTRUNE_FIELD(Fighter, onceTimePressUpA),
            KESTRUNE_FIELD(Fighter, countPressD),
            KESTRUNE_FIELD(Fighter, countPressA),
            KESTRUNE_FIELD(Fighter, timePressD),
            KESTRUNE_FIELD(Fighter, timePressA),
            KESTRUNE_FIELD(Fighter, onceTimePressD),
            KESTRUNE_FIELD(Fighter, onceTimePressA),
            KESTRUNE_FIELD(Fighter, speedRun),
            KESTRUNE_FIELD(Fighter, speedWalkBack),
            KESTRUNE_FIELD(Fighter, direction),
            KESTRUNE_FIELD(Fighter, tempDirection),
            KESTRUNE_FIELD(Fighter, beforeDirection),
            KESTRUNE_FIELD(Fighter, positionEnemy),
            KESTRUNE_FIELD(Fighter, firstPosition),
            KESTRUNE_FIELD(Fighter, firstScaleZ),
            KESTRUNE_FIELD(Fighter, isSwapDirectionNormal),
            KESTRUNE_FIELD(Fighter, isStartRun),
            KESTRUNE_FIELD(Fighter, isStartWalkBack),
            KESTRUNE_FIELD(Fighter, isAllowStartRun),
            KESTRUNE_FIELD(Fighter, isAllowStartWalkBack),
            KESTRUNE_FIELD(Fighter, onceTimeStartRun),
            KESTRUNE_FIELD(Fighter, onceTimeStartWalkBack),
            KESTRUNE_FIELD(Fighter, isMove),
            KESTRUNE_FIELD(Fighter, isHandleStopVelocity),
            KESTRUNE_FIELD(Fighter, isCanGaurd),
            KESTRUNE_FIELD(Fighter, timeGaurdGetup),
            KESTRUNE_FIELD(Fighter, forceHitX),
            KESTRUNE_FIELD(Fighter, damaged),
            KESTRUNE_FIELD(Fighter, maxTimeHit),
            KESTRUNE_FIELD(Fighter, isKnockdown),
            KESTRUNE_FIELD(Fighter, extraForce),
            KESTRUNE_FIELD(Fighter, thuTuAnimationHit),
            KESTRUNE_FIELD(Fighter, idHit),
            KESTRUNE_FIELD(Fighter, onceTimeHit1),
            KESTRUNE_FIELD(Fighter, onceTimeHit2),
            KESTRUNE_FIELD(Fighter, onceTimeHit3),
            KESTRUNE_FIELD(Fighter, onceTimeHit4),
            KESTRUNE_FIELD(Fighter, onceTimeHit5),
            KESTRUNE_FIELD(Fighter, isStart),
            KESTRUNE_FIELD(Fighter, time),
            KESTRUNE_FIELD(Fighter, temp),
            KESTRUNE_FIELD(Fighter, timeDie),
            KESTRUNE_FIELD(Fighter, isStartHandleDie),
            KESTRUNE_FIELD(Fighter, onceTimeIsStart),
            KESTRUNE_FIELD(Fighter, valueCamera),
            KESTRUNE_FIELD(Fighter, isEffectDefense),
            KESTRUNE_FIELD(Fighter, onceTimeEffectDefense),
            KESTRUNE_FIELD(Fighter, timeEffectDefense),
            KESTRUNE_FIELD(Fighter, tempHP),
            KESTRUNE_FIELD(Fighter, tempMana),
            KESTRUNE_FIELD(Fighter, countCombo),
            KESTRUNE_FIELD(Fighter, timeCombo),
            KESTRUNE_FIELD(Fighter, isPauseTimeCombo),
            KESTRUNE_FIELD(Fighter, slashVFX),
            KESTRUNE_FIELD(Fighter, positionSlashVFX1),
            KESTRUNE_FIELD(Fighter, positionSlashVFX2),
            KESTRUNE_FIELD(Fighter, hitVFX),
            KESTRUNE_FIELD(Fighter, positionHitVFXTrai),
            KESTRUNE_FIELD(Fighter, positionHitVFXPhai),
            KESTRUNE_FIELD(Fighter, cinematicCameraLeft),
            KESTRUNE_FIELD(Fighter, cinematicCameraRight),
            KESTRUNE_FIELD(Fighter, throwWeaponGO),
            KESTRUNE_FIELD(Fighter, positionThrowWeapon1),
            KESTRUNE_FIELD(Fighter, positionThrowWeapon2),
            Property("listFromAll", &Fighter::listFromAllValues, ReadOnlyLists(nullptr)),
        },
        {Operation("SetFalseAllAttackAnimator", &Fighter::SetFalseAllAttackAnimator),
         Operation("SetIsStartRun", &Fighter::SetIsStartRun),
         Operation("SetIsStartWalkBack", &Fighter::SetIsStartWalkBack),
         // movement and physics
         Operation("SetSwapDirection", &Fighter::SetSwapDirection),
         Operation("SetLayerCollisionPlayerEnemy", &Fighter::SetLayerCollisionPlayerEnemy),
         Operation("AddForceAttackX", &Fighter::AddForceAttackX),
         Operation("AddForceAttackXNguoc", &Fighter::AddForceAttackXNguoc),
         Operation("AddForceAttackY", &Fighter::AddForceAttackY), Operation("AddForceEvade", &Fighter::AddForceEvade),
         Operation("Stop", &Fighter::Stop),
         // hits and damage
         Operation("Hit", &Fighter::Hit), Operation("SetKnockdown", &Fighter::SetKnockdown),
         Operation("SetTimeScale", &Fighter::SetTimeScale), Operation("CreateHitVFX", &Fighter::CreateHitVFX),
         Operation("PlayHitSound", &Fighter::PlayHitSound),
         // sounds
         Operation("PlayBlockSound", &Fighter::PlayBlockSound),
         Operation("PlayWalkBackSound", &Fighter::PlayWalkBackSound)});
    return t;
}

// Clears only the animator's parameters; the is...Animation flags, the counters and the Skill
// parameter keep their values. The ids come from AttackId, so HashParameterIds has to run first:
// until then they are 0 and the loop would write to id 0 nine times. Without an animator the call
// does nothing.
void Fighter::SetFalseAllAttackAnimator() {
    Animator* a = animator.Get();
    if (!a) return;
    // AttackId counts from 1, so the loop includes 9; starting at 0 would fetch the id 0 that
    // stands for no attack.
    for (int n = 1; n <= 9; ++n) a->SetBool(AttackId(n), false);
}

// Looks everything up on the fighter's own object and stores whatever is found, null included, so
// a template with a missing piece still gets the rest. myTransform has no check because it is the
// address of a reference and cannot be null.
void Fighter::BindOwnComponents() {
    GameObject& self = gameObject();
    animator = self.GetComponent<Animator>();
    rigidbody = self.GetComponent<Rigidbody>();
    statusCharacter = self.GetComponent<StatusCharacter>();
    myTransform = &transform();
    GameObject* root = FindFighterChild(self, "RootPosition");
    // The child itself may be missing, so its transform is taken only after the test. rootPosition
    // is then null, and code that wants the fighter's x needs another source for it.
    rootPosition = root ? &root->transform() : nullptr;
    // The checks come after the last lookup, so a single run logs each missing piece instead of
    // ending at the first one.
    if (!animator) ReportMissing(self, "an Animator");
    if (!rigidbody) ReportMissing(self, "a Rigidbody");
    if (!statusCharacter) ReportMissing(self, "a StatusCharacter");
    if (!root) ReportMissing(self, "the child \"RootPosition\"");
}

// The strings are the keys shared with the animator's parameters and have to match them exactly,
// including the spaces in "Walk Back" and "Step Back". The ids are 0 before this runs, so it has
// to come before anything that sets a parameter through them.
void Fighter::HashParameterIds() {
    idRun = Hash("Run");
    idWalkBack = Hash("Walk Back");
    idAttack1 = Hash("Attack1");
    idAttack2 = Hash("Attack2");
    idAttack3 = Hash("Attack3");
    idAttack4 = Hash("Attack4");
    idAttack5 = Hash("Attack5");
    idAttack6 = Hash("Attack6");
    idAttack7 = Hash("Attack7");
    idAttack8 = Hash("Attack8");
    idAttack9 = Hash("Attack9");
    idSkill = Hash("Skill");
    idEvade = Hash("Evade");
    idStepBack = Hash("Step Back");
    // The spelling is part of the key: another spelling gives another hash, which would no longer
    // select the same parameter.
    idGaurd = Hash("Gaurd");
    idDefenseSkill = Hash("DefenseSkill");
}

// Fills what the attack chain reads. ListInForce finds no list until this has run with a ListCombo
// present; without that component the list table stays empty and the attack chain has no
// follow-ups to read.
void Fighter::BindChainData() {
    GameObject& self = gameObject();
    boxAttack = FindFighterChild(self, "BoxAttack");
    boxDefender = FindFighterChild(self, "BoxDefender");
    listCombo = self.GetComponent<ListCombo>();
    // Cleared before the component is tested, so binding again without a ListCombo leaves no
    // pointers to the lists of an earlier one.
    listFromAll.clear();
    if (ListCombo* c = listCombo.Get()) {
        // The order is the index: slot k must point to from-k, because thuTuAttack picks the slot
        // directly, so 3 selects from3. The entries are addresses, not copies. Changes to the
        // component's lists show at once, and the pointers are valid only as long as that
        // component lives.
        listFromAll = {&c->from0, &c->from1, &c->from2, &c->from3, &c->from4,
                       &c->from5, &c->from6, &c->from7, &c->from8, &c->from9};
    }
    if (!boxAttack) ReportMissing(self, "the child \"BoxAttack\"");
    if (!boxDefender) ReportMissing(self, "the child \"BoxDefender\"");
    if (!listCombo) ReportMissing(self, "a ListCombo");
}

// The local array is rebuilt from the fields on each call, so it follows the ids as
// HashParameterIds sets them. n = 1 reads ids[0] and n = 9 reads ids[8], while 0 or 10 gives 0
// without touching the array.
int Fighter::AttackId(int n) const {
    const int ids[9] = {idAttack1, idAttack2, idAttack3, idAttack4, idAttack5,
                        idAttack6, idAttack7, idAttack8, idAttack9};
    return n >= 1 && n <= 9 ? ids[n - 1] : 0;
}

// The array holds addresses, so the returned reference is to the member itself and stays valid
// after the local array is gone. A reference cannot say "none", hence the clamp: 0 lands on
// countAttack1 and 12 on countAttack9. Callers who must not touch a neighbour's counter check n
// first.
int& Fighter::CountAttack(int n) {
    int* counts[9] = {&countAttack1, &countAttack2, &countAttack3, &countAttack4, &countAttack5,
                      &countAttack6, &countAttack7, &countAttack8, &countAttack9};
    return *counts[Mathf::Clamp(n, 1, 9) - 1];
}

// The range test stands before the index, and && stops there, so flags is never read out of
// bounds. isAttack10Animation is not in the array: n = 10 gives false even while that flag is set.
bool Fighter::IsAttackAnimation(int n) const {
    const bool flags[9] = {isAttack1Animation, isAttack2Animation, isAttack3Animation,
                           isAttack4Animation, isAttack5Animation, isAttack6Animation,
                           isAttack7Animation, isAttack8Animation, isAttack9Animation};
    return n >= 1 && n <= 9 && flags[n - 1];
}

// Differs from IsAttackAnimation outside the range: there 10 reads as false, here it yields
// isAttack9Animation for writing. Use the other one for questions and this one only with a known
// n.
bool& Fighter::AttackFlag(int n) {
    bool* flags[9] = {&isAttack1Animation, &isAttack2Animation, &isAttack3Animation,
                      &isAttack4Animation, &isAttack5Animation, &isAttack6Animation,
                      &isAttack7Animation, &isAttack8Animation, &isAttack9Animation};
    return *flags[Mathf::Clamp(n, 1, 9) - 1];
}

// Works like CountAttack and AttackFlag with the same 1-based order, so one n addresses the
// counter, the flag and the onceTime member of the same attack.
bool& Fighter::AttackEdge(int n) {
    bool* edges[9] = {&onceTimeAttack1, &onceTimeAttack2, &onceTimeAttack3, &onceTimeAttack4, &onceTimeAttack5,
                      &onceTimeAttack6, &onceTimeAttack7, &onceTimeAttack8, &onceTimeAttack9};
    return *edges[Mathf::Clamp(n, 1, 9) - 1];
}

// The pointer returned leads into the ListCombo component, so it should be used at once rather
// than stored, and null has to be handled.
const std::vector<int>* Fighter::ListInForce() const {
    // The size is converted to int so that the comparison stays signed. With ten lists bound, 9 is
    // the last index that passes and 10 gives null; with no lists bound, even 0 fails because 0 >=
    // 0.
    if (thuTuAttack < 0 || thuTuAttack >= int(listFromAll.size())) return nullptr;
    return listFromAll[size_t(thuTuAttack)];
}

// Copies the numbers out, so changing the result leaves the chain data untouched. The outer vector
// is empty while no lists are bound.
std::vector<std::vector<int>> Fighter::listFromAllValues() const {
    std::vector<std::vector<int>> out;
    out.reserve(listFromAll.size());
    // A null entry becomes an empty list instead of being skipped, so index k in the copy still
    // matches index k in listFromAll.
    for (const std::vector<int>* list : listFromAll) out.push_back(list ? *list : std::vector<int>{});
    return out;
}

// Only the width follows the value; the height stays 32. With hp 50 and maxHP 200 the ratio is
// 0.25 and the width 222.5. maxHP is the divisor, so it must not be zero.
Vector2 HPBarSize(float hp, float maxHP) { return {Mathf::Lerp(0, 890, hp / maxHP), 32}; }
// Same scheme with its own full width and height: mana 30 of 120 gives 0.25 and a width of 90.
// maxMana must not be zero either.
Vector2 ManaBarSize(float mana, float maxMana) { return {Mathf::Lerp(0, 360, mana / maxMana), 23}; }

}  // namespace kestrune
