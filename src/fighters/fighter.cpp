// The shared fighter data: reflection table, set-up steps and the common animation events.
#include "fighters/fighter.h"

#include "fighters/list_combo.h"
#include "fighters/status_character.h"
#include "platform/network_view.h"
#include "platform/animator.h"
#include "platform/game_object.h"
#include "platform/reflect.h"
#include "platform/rigidbody.h"
#include "platform/string_hash.h"
#include "platform/transform.h"
#include "platform/world.h"

namespace kestrune {

namespace {

int Hash(std::string_view name) { return int(StringToHash(name)); }

// A named child of the fighter; the templates put them directly below the root, deeper is accepted.
GameObject* FindFighterChild(GameObject& self, std::string_view name) {
    if (GameObject* child = self.FindChild(name)) return child;
    return self.FindDeep(name);
}

// Bad content: the fighter goes on without the piece, the log says which template lacks it.
void ReportMissing(const GameObject& self, const char* what) {
    self.world().log.Error("Fighter \"" + self.name + "\" has no " + what);
}

}  // namespace

const TypeInfo& Fighter::StaticType() {
    using ReadOnlyLists = void (Fighter::*)(std::vector<std::vector<int>>);
    static const TypeInfo t = DefineType<Fighter, Behaviour>(
        "Fighter",
        {
        Field("typeController", &Fighter::typeController), Field("animator", &Fighter::animator),
        Field("rigidbody", &Fighter::rigidbody), Field("myTransform", &Fighter::myTransform),
        Field("rootPosition", &Fighter::rootPosition), Field("boxAttack", &Fighter::boxAttack),
        Field("boxDefender", &Fighter::boxDefender), Field("statusCharacter", &Fighter::statusCharacter),
        Field("listCombo", &Fighter::listCombo),
        Field("networkView", &Fighter::networkView), Field("knockdownAtAttack", &Fighter::knockdownAtAttack),
        Field("idRun", &Fighter::idRun), Field("idWalkBack", &Fighter::idWalkBack),
        Field("idAttack1", &Fighter::idAttack1), Field("idAttack2", &Fighter::idAttack2),
        Field("idAttack3", &Fighter::idAttack3), Field("idAttack4", &Fighter::idAttack4),
        Field("idAttack5", &Fighter::idAttack5), Field("idAttack6", &Fighter::idAttack6),
        Field("idAttack7", &Fighter::idAttack7), Field("idAttack8", &Fighter::idAttack8),
        Field("idAttack9", &Fighter::idAttack9), Field("idSkill", &Fighter::idSkill),
        Field("idEvade", &Fighter::idEvade), Field("idStepBack", &Fighter::idStepBack),
        Field("idGaurd", &Fighter::idGaurd), Field("idDefenseSkill", &Fighter::idDefenseSkill),
        Field("isIdleAnimation", &Fighter::isIdleAnimation), Field("isRunAnimation", &Fighter::isRunAnimation),
        Field("isWalkBackAnimation", &Fighter::isWalkBackAnimation),
        Field("isAttack1Animation", &Fighter::isAttack1Animation),
        Field("isAttack2Animation", &Fighter::isAttack2Animation),
        Field("isAttack3Animation", &Fighter::isAttack3Animation),
        Field("isAttack4Animation", &Fighter::isAttack4Animation),
        Field("isAttack5Animation", &Fighter::isAttack5Animation),
        Field("isAttack6Animation", &Fighter::isAttack6Animation),
        Field("isAttack7Animation", &Fighter::isAttack7Animation),
        Field("isAttack8Animation", &Fighter::isAttack8Animation),
        Field("isAttack9Animation", &Fighter::isAttack9Animation),
        Field("isAttack10Animation", &Fighter::isAttack10Animation),
        Field("isSkillAnimation", &Fighter::isSkillAnimation),
        Field("isEvadeAnimation", &Fighter::isEvadeAnimation),
        Field("isStepBackAnimation", &Fighter::isStepBackAnimation),
        Field("isGaurdAnimation", &Fighter::isGaurdAnimation),
        Field("isBlockAnimation", &Fighter::isBlockAnimation),
        Field("isDefenseSkillAnimation", &Fighter::isDefenseSkillAnimation),
        Field("isHit01Animation", &Fighter::isHit01Animation),
        Field("isHit02Animation", &Fighter::isHit02Animation),
        Field("isHit03Animation", &Fighter::isHit03Animation),
        Field("isHitKnockdownAnimation", &Fighter::isHitKnockdownAnimation),
        Field("isGetUpAnimation", &Fighter::isGetUpAnimation),
        Field("thuTuAttack", &Fighter::thuTuAttack), Field("countAttack1", &Fighter::countAttack1),
        Field("countAttack2", &Fighter::countAttack2), Field("countAttack3", &Fighter::countAttack3),
        Field("countAttack4", &Fighter::countAttack4), Field("countAttack5", &Fighter::countAttack5),
        Field("countAttack6", &Fighter::countAttack6), Field("countAttack7", &Fighter::countAttack7),
        Field("countAttack8", &Fighter::countAttack8), Field("countAttack9", &Fighter::countAttack9),
        Field("onceTimeAttack1", &Fighter::onceTimeAttack1),
        Field("onceTimeAttack2", &Fighter::onceTimeAttack2),
        Field("onceTimeAttack3", &Fighter::onceTimeAttack3),
        Field("onceTimeAttack4", &Fighter::onceTimeAttack4),
        Field("onceTimeAttack5", &Fighter::onceTimeAttack5),
        Field("onceTimeAttack6", &Fighter::onceTimeAttack6),
        Field("onceTimeAttack7", &Fighter::onceTimeAttack7),
        Field("onceTimeAttack8", &Fighter::onceTimeAttack8),
        Field("onceTimeAttack9", &Fighter::onceTimeAttack9), Field("onceTime1", &Fighter::onceTime1),
        Field("onceTimeIdle", &Fighter::onceTimeIdle), Field("isInscreaseMana", &Fighter::isInscreaseMana),
        Field("isPressD", &Fighter::isPressD), Field("isPressA", &Fighter::isPressA),
        Field("onceTimePressUpD", &Fighter::onceTimePressUpD),
        Field("onceTimePressUpA", &Fighter::onceTimePressUpA), Field("countPressD", &Fighter::countPressD),
        Field("countPressA", &Fighter::countPressA), Field("timePressD", &Fighter::timePressD),
        Field("timePressA", &Fighter::timePressA), Field("onceTimePressD", &Fighter::onceTimePressD),
        Field("onceTimePressA", &Fighter::onceTimePressA),
        Field("speedRun", &Fighter::speedRun), Field("speedWalkBack", &Fighter::speedWalkBack),
        Field("direction", &Fighter::direction), Field("tempDirection", &Fighter::tempDirection),
        Field("beforeDirection", &Fighter::beforeDirection), Field("positionEnemy", &Fighter::positionEnemy),
        Field("firstPosition", &Fighter::firstPosition), Field("firstScaleZ", &Fighter::firstScaleZ),
        Field("isSwapDirectionNormal", &Fighter::isSwapDirectionNormal),
        Field("isStartRun", &Fighter::isStartRun), Field("isStartWalkBack", &Fighter::isStartWalkBack),
        Field("isAllowStartRun", &Fighter::isAllowStartRun),
        Field("isAllowStartWalkBack", &Fighter::isAllowStartWalkBack),
        Field("onceTimeStartRun", &Fighter::onceTimeStartRun),
        Field("onceTimeStartWalkBack", &Fighter::onceTimeStartWalkBack), Field("isMove", &Fighter::isMove),
        Field("isHandleStopVelocity", &Fighter::isHandleStopVelocity),
        Field("isCanGaurd", &Fighter::isCanGaurd), Field("timeGaurdGetup", &Fighter::timeGaurdGetup),
        Field("forceHitX", &Fighter::forceHitX), Field("damaged", &Fighter::damaged),
        Field("maxTimeHit", &Fighter::maxTimeHit), Field("isKnockdown", &Fighter::isKnockdown),
        Field("extraForce", &Fighter::extraForce), Field("thuTuAnimationHit", &Fighter::thuTuAnimationHit),
        Field("idHit", &Fighter::idHit), Field("onceTimeHit1", &Fighter::onceTimeHit1),
        Field("onceTimeHit2", &Fighter::onceTimeHit2), Field("onceTimeHit3", &Fighter::onceTimeHit3),
        Field("onceTimeHit4", &Fighter::onceTimeHit4), Field("onceTimeHit5", &Fighter::onceTimeHit5),
        Field("isStart", &Fighter::isStart), Field("time", &Fighter::time), Field("temp", &Fighter::temp),
        Field("timeDie", &Fighter::timeDie), Field("isStartHandleDie", &Fighter::isStartHandleDie),
        Field("onceTimeIsStart", &Fighter::onceTimeIsStart), Field("valueCamera", &Fighter::valueCamera),
        Field("isEffectDefense", &Fighter::isEffectDefense),
        Field("onceTimeEffectDefense", &Fighter::onceTimeEffectDefense),
        Field("timeEffectDefense", &Fighter::timeEffectDefense),
        Field("tempHP", &Fighter::tempHP), Field("tempMana", &Fighter::tempMana),
        Field("countCombo", &Fighter::countCombo), Field("timeCombo", &Fighter::timeCombo),
        Field("isPauseTimeCombo", &Fighter::isPauseTimeCombo),
        Field("slashVFX", &Fighter::slashVFX), Field("positionSlashVFX1", &Fighter::positionSlashVFX1),
        Field("positionSlashVFX2", &Fighter::positionSlashVFX2), Field("hitVFX", &Fighter::hitVFX),
        Field("positionHitVFXTrai", &Fighter::positionHitVFXTrai),
        Field("positionHitVFXPhai", &Fighter::positionHitVFXPhai),
        Field("cinematicCameraLeft", &Fighter::cinematicCameraLeft),
        Field("cinematicCameraRight", &Fighter::cinematicCameraRight),
        Field("throwWeaponGO", &Fighter::throwWeaponGO),
        Field("positionThrowWeapon1", &Fighter::positionThrowWeapon1),
        Field("positionThrowWeapon2", &Fighter::positionThrowWeapon2),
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
         Operation("AddForceAttackY", &Fighter::AddForceAttackY),
         Operation("AddForceEvade", &Fighter::AddForceEvade), Operation("Stop", &Fighter::Stop),
         // hits and damage
         Operation("Hit", &Fighter::Hit), Operation("SetKnockdown", &Fighter::SetKnockdown),
         Operation("SetTimeScale", &Fighter::SetTimeScale), Operation("CreateHitVFX", &Fighter::CreateHitVFX),
         Operation("PlayHitSound", &Fighter::PlayHitSound)});
    return t;
}

void Fighter::SetFalseAllAttackAnimator() {
    Animator* a = animator.Get();
    if (!a) return;
    for (int n = 1; n <= 9; ++n) a->SetBool(AttackId(n), false);
}

void Fighter::BindOwnComponents() {
    GameObject& self = gameObject();
    animator = self.GetComponent<Animator>();
    rigidbody = self.GetComponent<Rigidbody>();
    statusCharacter = self.GetComponent<StatusCharacter>();
    myTransform = &transform();
    GameObject* root = FindFighterChild(self, "RootPosition");
    rootPosition = root ? &root->transform() : nullptr;
    if (!animator) ReportMissing(self, "an Animator");
    if (!rigidbody) ReportMissing(self, "a Rigidbody");
    if (!statusCharacter) ReportMissing(self, "a StatusCharacter");
    if (!root) ReportMissing(self, "the child \"RootPosition\"");
}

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
    idGaurd = Hash("Gaurd");
    idDefenseSkill = Hash("DefenseSkill");
}

void Fighter::BindChainData() {
    GameObject& self = gameObject();
    boxAttack = FindFighterChild(self, "BoxAttack");
    boxDefender = FindFighterChild(self, "BoxDefender");
    listCombo = self.GetComponent<ListCombo>();
    listFromAll.clear();
    if (ListCombo* c = listCombo.Get()) {
        listFromAll = {&c->from0, &c->from1, &c->from2, &c->from3, &c->from4,
                       &c->from5, &c->from6, &c->from7, &c->from8, &c->from9};
    }
    if (!boxAttack) ReportMissing(self, "the child \"BoxAttack\"");
    if (!boxDefender) ReportMissing(self, "the child \"BoxDefender\"");
    if (!listCombo) ReportMissing(self, "a ListCombo");
}

int Fighter::AttackId(int n) const {
    const int ids[9] = {idAttack1, idAttack2, idAttack3, idAttack4, idAttack5, idAttack6, idAttack7, idAttack8, idAttack9};
    return n >= 1 && n <= 9 ? ids[n - 1] : 0;
}

int& Fighter::CountAttack(int n) {
    int* counts[9] = {&countAttack1, &countAttack2, &countAttack3, &countAttack4, &countAttack5,
                      &countAttack6, &countAttack7, &countAttack8, &countAttack9};
    return *counts[Mathf::Clamp(n, 1, 9) - 1];
}

bool Fighter::IsAttackAnimation(int n) const {
    const bool flags[9] = {isAttack1Animation, isAttack2Animation, isAttack3Animation, isAttack4Animation,
                           isAttack5Animation, isAttack6Animation, isAttack7Animation, isAttack8Animation,
                           isAttack9Animation};
    return n >= 1 && n <= 9 && flags[n - 1];
}

bool& Fighter::AttackFlag(int n) {
    bool* flags[9] = {&isAttack1Animation, &isAttack2Animation, &isAttack3Animation,
                      &isAttack4Animation, &isAttack5Animation, &isAttack6Animation,
                      &isAttack7Animation, &isAttack8Animation, &isAttack9Animation};
    return *flags[Mathf::Clamp(n, 1, 9) - 1];
}

bool& Fighter::AttackEdge(int n) {
    bool* edges[9] = {&onceTimeAttack1, &onceTimeAttack2, &onceTimeAttack3, &onceTimeAttack4, &onceTimeAttack5,
                      &onceTimeAttack6, &onceTimeAttack7, &onceTimeAttack8, &onceTimeAttack9};
    return *edges[Mathf::Clamp(n, 1, 9) - 1];
}

const std::vector<int>* Fighter::ListInForce() const {
    if (thuTuAttack < 0 || thuTuAttack >= int(listFromAll.size())) return nullptr;
    return listFromAll[size_t(thuTuAttack)];
}

std::vector<std::vector<int>> Fighter::listFromAllValues() const {
    std::vector<std::vector<int>> out;
    out.reserve(listFromAll.size());
    for (const std::vector<int>* list : listFromAll) out.push_back(list ? *list : std::vector<int>{});
    return out;
}

Vector2 HPBarSize(float hp, float maxHP) { return {Mathf::Lerp(0, 890, hp / maxHP), 32}; }
Vector2 ManaBarSize(float mana, float maxMana) { return {Mathf::Lerp(0, 360, mana / maxMana), 23}; }

}  // namespace kestrune
