// The computer opponent's level table and decision step.
#include "ai/ai.h"

#include <cmath>

#include "ai/fighter_reading.h"
#include "fighters/animation_names.h"
#include "fighters/enemy.h"
#include "fighters/fight_rules.h"
#include "fighters/player.h"
#include "fighters/status_character.h"
#include "match/camera_follow.h"
#include "match/game_manager.h"
#include "platform/animator.h"
#include "platform/game_object.h"
#include "platform/reflect.h"
#include "platform/string_hash.h"
#include "platform/transform.h"
#include "platform/world.h"

namespace kestrune {

namespace {

// Tuning for one level. Down the table the idle gets shorter, the attack distance longer, the
// strings longer and the guard delay smaller, reaching zero in the last row.
struct LevelRow {
    float maxTimeIdle;
    float distanceTanCong;
    int maxCountAttack;
    float maxDelayGaurd;
};

// Level1 .. Level5.
constexpr LevelRow kLevelTable[5] = {
    {2.5f, 4.0f, 1, 1.0f}, {2.0f, 4.5f, 3, 0.7f}, {1.2f, 5.0f, 5, 0.4f}, {0.5f, 6.0f, 7, 0.2f}, {0.2f, 7.0f, 11, 0.0f},
};

constexpr float kCloseRange = 2.5f;  // closer than this the computer does not stand and trade
constexpr float kFarRange = 6.0f;    // farther than this it closes in unless an idle is due

// Entry 0 holds attack 1, so attack n is looked up at n - 1.
constexpr int kAttackIds[9] = {int(anim::kAttack[1]), int(anim::kAttack[2]), int(anim::kAttack[3]),
                               int(anim::kAttack[4]), int(anim::kAttack[5]), int(anim::kAttack[6]),
                               int(anim::kAttack[7]), int(anim::kAttack[8]), int(anim::kAttack[9])};
constexpr int kSkillId = int(anim::kSkill);
constexpr int kDefenseSkillId = int(anim::kDefenseSkill);

// n must be 1 to 9 and is not checked here; ChooseFollowUp tests the range before calling.
bool InAttack(const Fighter& f, int n) {
    const bool flags[9] = {f.isAttack1Animation, f.isAttack2Animation, f.isAttack3Animation,
                           f.isAttack4Animation, f.isAttack5Animation, f.isAttack6Animation,
                           f.isAttack7Animation, f.isAttack8Animation, f.isAttack9Animation};
    return flags[n - 1];
}

}  // namespace

// The names must stay in the order of the enumerators in AI::Status.
const EnumInfo& ReflectEnum(AI::Status) {
    static const EnumInfo e{"Status", {"Nothing", "TanCong", "PhongThu", "Idle"}};
    return e;
}

const TypeInfo& AI::StaticType() {
    static const TypeInfo t = DefineType<AI, Behaviour>(
        "AI",
        {KESTRUNE_FIELD(AI, levelAI),         KESTRUNE_FIELD(AI, enemy),           KESTRUNE_FIELD(AI, player),
         KESTRUNE_FIELD(AI, distance),        KESTRUNE_FIELD(AI, distanceTanCong), KESTRUNE_FIELD(AI, timeTanCong),
         KESTRUNE_FIELD(AI, maxTimeTanCong),  KESTRUNE_FIELD(AI, timePhongThu),    KESTRUNE_FIELD(AI, maxTimePhongThu),
         KESTRUNE_FIELD(AI, timeIdle),        KESTRUNE_FIELD(AI, maxTimeIdle),     KESTRUNE_FIELD(AI, cooldownIdle),
         KESTRUNE_FIELD(AI, maxCooldownIdle), KESTRUNE_FIELD(AI, isRunForward),    KESTRUNE_FIELD(AI, isWalkBack),
         KESTRUNE_FIELD(AI, isAttack),        KESTRUNE_FIELD(AI, status),          KESTRUNE_FIELD(AI, delayGaurd),
         KESTRUNE_FIELD(AI, maxDelayGaurd),   KESTRUNE_FIELD(AI, countAttack),     KESTRUNE_FIELD(AI, maxCountAttack),
         KESTRUNE_FIELD(AI, tempThuTuAttack)});
    return t;
}

void AI::ApplyLevelTable() {
    int level = int(levelAI);
    if (level >= 0 && level < 5) {
        const LevelRow& row = kLevelTable[level];
        maxTimeIdle = row.maxTimeIdle;
        distanceTanCong = row.distanceTanCong;
        maxCountAttack = row.maxCountAttack;
        maxDelayGaurd = row.maxDelayGaurd;
    }
    // Derived after the row is copied so that it follows the new idle time: 1.2 s in the third row
    // gives a cooldown of 0.9 s.
    maxCooldownIdle = 0.75f * maxTimeIdle;
}

// The player may still be unset after this; Update asks the manager again until it has one. The
// first attack and defend windows are drawn here, later ones when the status changes.
void AI::Start() {
    enemy = GetComponent<Enemy>();
    if (!enemy) world().log.Error("AI on \"" + gameObject().name + "\" has no Enemy beside it");
    if (GameManager* gm = world().GetInstance<GameManager>()) player = gm->player;
    maxTimeTanCong = world().random.Range(0.1f, 0.5f);
    maxTimePhongThu = world().random.Range(0.3f, 0.9f);
    ApplyLevelTable();
}

float AI::FrameTime() const { return world().time.deltaTime; }

bool AI::AtLeastLevel3() const {
    return levelAI == LevelAI::Level3 || levelAI == LevelAI::Level4 || levelAI == LevelAI::Level5;
}

// Drops attack and skill requests that are still pending. The defense skill is a bool parameter,
// not a trigger, and is left as it is.
void AI::ResetAttackTriggers() {
    Animator* a = enemy ? enemy->animator.Get() : nullptr;
    if (!a) return;
    for (int id : kAttackIds) a->ResetTrigger(id);
    a->ResetTrigger(kSkillId);
}

// The order matters: the status step updates the timers, WishMovement turns them into a wish, and
// only then may the range and guard rules replace the status. A status set by those later rules is
// therefore acted on by the switch in the next frame.
void AI::Update() {
    GameManager* gm = world().GetInstance<GameManager>();
    if (!gm) return;
    if (CameraFollow* camera = gm->FightCamera(); camera && camera->isReadyCamera) return;
    if (gm->statusGame == StatusGame::End) {
        ResetAttackTriggers();
        // Nothing in this class enables it again, so a new fight needs that done from outside.
        SetEnabled(false);
        return;
    }
    if (!player) player = gm->player;
    Enemy* self = enemy.Get();
    Player* other = player.Get();
    if (!self || !other) return;

    distance = std::fabs(pilot::RootX(*self) - pilot::RootX(*other));
    switch (status) {
        case Status::Nothing: StepNothing(); break;
        case Status::TanCong: StepTanCong(); break;
        case Status::PhongThu: StepPhongThu(); break;
        case Status::Idle: StepIdle(); break;
    }

    // Hurt or guarding with mana to spare: answer with the defense skill.
    if ((self->isHit01Animation || self->isHit02Animation || self->isHit03Animation || self->isGaurdAnimation ||
         self->isBlockAnimation) &&
        self->statusCharacter && self->statusCharacter->currentMana >= kDefenseSkillCost) {
        if (Animator* a = self->animator.Get()) a->SetBool(kDefenseSkillId, true);
    }

    WishMovement();
    ApplyRangeRules();
    PressByDirection();
    ReactToGuardZone();
}

// Picks the next action at close range. Of the seven equally likely rolls, 1 and 2 evade, 0 steps
// back, and 3 to 6 go on to attack.
void AI::StepNothing() {
    Enemy& self = *enemy;
    countAttack = maxCountAttack;
    tempThuTuAttack = -1;
    int a = world().random.Range(0, 7);
    ResetAttackTriggers();

    float x = pilot::RootX(self);
    // At either arena edge the roll is ignored and the fighter evades.
    if (x <= -kArenaEdge || x >= kArenaEdge) {
        self.isEvade = true;
        self.isStepBack = false;
        isAttack = false;
    } else if (a == 1 || a == 2) {
        self.isEvade = true;
        self.isStepBack = false;
        isAttack = false;
    } else if (a == 0) {
        self.isStepBack = true;
        self.isEvade = false;
        isAttack = false;
    } else {
        status = Status::TanCong;
        isAttack = true;
    }
    // Out of attack distance, the evade or step back chosen above is withdrawn and a coin flip
    // decides between attacking and defending.
    if (distance > distanceTanCong) {
        status = world().random.Range(0, 2) == 0 ? Status::TanCong : Status::PhongThu;
        self.isEvade = false;
        self.isStepBack = false;
    }
    timeTanCong = 0;
    timePhongThu = 0;
}

void AI::StepTanCong() {
    timeTanCong += FrameTime();
    timePhongThu = 0;
    // Switching to defence does not end the step: the code below can still choose a move in this
    // same frame.
    if (timeTanCong > maxTimeTanCong) {
        status = Status::PhongThu;
        timeTanCong = 0;
        maxTimePhongThu = world().random.Range(0.2f, 0.7f);
    }
    if (distance > distanceTanCong || !isAttack) return;

    // Chooses once per attack order: tempThuTuAttack remembers the order already answered, and
    // resetting it to -1 allows a fresh choice. Order 10 gets no follow-up.
    if (enemy->thuTuAttack != tempThuTuAttack && enemy->thuTuAttack != 10) ChooseFollowUp();
    // With maxCountAttack 3, a running string gets three choices, counting 3, 2, 1, 0, and the
    // third ends it. isAttack then stays off until StepPhongThu or another step sets it again.
    if (tempThuTuAttack == 0 || countAttack < 1) {
        // Nothing was running when the move was chosen, or the string is spent.
        countAttack = 0;
        status = Status::PhongThu;
        tempThuTuAttack = -1;
        isAttack = false;
    } else {
        timeTanCong = 0.1f;  // a running string keeps the attack status alive
    }
}

// Looks up the moves that may follow the current attack order and requests one. Entries 1 to 9 are
// attacks, 10 is the skill, and other values request nothing. An order outside listFromAll, or an
// empty list, also requests nothing.
void AI::ChooseFollowUp() {
    Enemy& self = *enemy;
    Animator* a = self.animator.Get();
    int order = self.thuTuAttack;
    const std::vector<int>* list =
        order >= 0 && order < int(self.listFromAll.size()) ? self.listFromAll[size_t(order)] : nullptr;
    if (a && list && !list->empty()) {
        // The pick is uniform over positions, so a move listed twice is twice as likely.
        int f = (*list)[size_t(world().random.Range(0, int(list->size())))];
        if (f >= 1 && f <= 9) {
            if (pilot::AttackCount(self, f) <= 1) {
                if (InAttack(self, f)) ResetAttackTriggers();
                else a->SetTrigger(kAttackIds[f - 1]);
            }
        } else if (f == 10) {
            StatusCharacter* stats = self.statusCharacter.Get();
            // With order 0 only the two lowest levels may use the skill; the others need an attack
            // order other than 0. Full mana is required in either case.
            bool mayOpen = levelAI == LevelAI::Level1 || levelAI == LevelAI::Level2 || order != 0;
            if (self.isSkillAnimation) ResetAttackTriggers();
            else if (mayOpen && stats && stats->currentMana >= stats->maxMana) a->SetTrigger(kSkillId);
        }
    }
    // The choice is charged even when no trigger was set, and recording the order prevents another
    // try on the next frame.
    countAttack -= 1;
    tempThuTuAttack = self.thuTuAttack;
}

// Rearms the attack with a full count for the next string. The running timePhongThu is also what
// makes WishMovement ask to walk back.
void AI::StepPhongThu() {
    isAttack = true;
    countAttack = maxCountAttack;
    tempThuTuAttack = -1;
    timePhongThu += FrameTime();
    timeTanCong = 0;
    if (timePhongThu > maxTimePhongThu) {
        timePhongThu = 0;
        status = Status::TanCong;
        maxTimeTanCong = world().random.Range(0.35f, 0.95f);
    }
}

// Both status timers are held at zero, so WishMovement asks for no movement while idling.
// cooldownIdle is cleared only when the idle ends; until then ApplyRangeRules keeps finding an
// idle due and renews the status.
void AI::StepIdle() {
    timeIdle += FrameTime();
    if (timeIdle > maxTimeIdle) {
        status = Status::TanCong;
        cooldownIdle = 0;
        timeIdle = 0;
        maxTimePhongThu = world().random.Range(0.2f, 0.7f);
        maxTimeTanCong = world().random.Range(0.35f, 0.95f);
    } else {
        isAttack = true;
        countAttack = maxCountAttack;
        tempThuTuAttack = -1;
        enemy->isEvade = false;
        enemy->isStepBack = false;
        timeTanCong = 0;
        timePhongThu = 0;
    }
}

void AI::WishMovement() {
    if (status == Status::TanCong) {
        // Within attack distance isRunForward keeps its previous value rather than being cleared.
        if (distance > distanceTanCong) isRunForward = timeTanCong > 0;
    } else {
        isRunForward = false;
    }
    isWalkBack = timePhongThu > 0;
}

// Splits the distance into three bands: up to 2.5, up to 6, and beyond. The idle cooldown advances
// only outside the closest band.
void AI::ApplyRangeRules() {
    if (distance <= kCloseRange) {
        enemy->isPressAAI = false;
        enemy->isPressDAI = false;
        // From level 3 up, a fighter with isAttack set keeps its status here and can continue its
        // string at close range.
        if (!(AtLeastLevel3() && isAttack)) status = Status::Nothing;
        return;
    }
    cooldownIdle += FrameTime();
    bool idleDue = cooldownIdle > maxCooldownIdle;
    // Beyond 6 the status is overwritten each frame, so defending lasts there only if
    // ReactToGuardZone sets it afterwards.
    if (distance > kFarRange) status = idleDue ? Status::Idle : Status::TanCong;
    else if (idleDue) status = Status::Idle;
}

// Running forward wins if both wishes are set. With neither set, the held directions stay as they
// were; ApplyRangeRules releases them at close range.
void AI::PressByDirection() {
    Enemy& self = *enemy;
    // Toward the local fighter is -x when it stands to the left (direction -1).
    if (self.direction == -1) {
        if (isRunForward) {
            self.isPressAAI = true;
            self.isPressDAI = false;
        } else if (isWalkBack) {
            self.isPressAAI = false;
            self.isPressDAI = true;
        }
    } else if (self.direction == 1) {
        if (isRunForward) {
            self.isPressDAI = true;
            self.isPressAAI = false;
        } else if (isWalkBack) {
            self.isPressDAI = false;
            self.isPressAAI = true;
        }
    }
}

// Runs last so that its defend status overrides the range rules. Clearing isAttack stops
// StepTanCong from choosing moves. With a delay of 0 the defence starts on the first frame in the
// zone; with 1.0 it takes about 60 frames at 60 per second.
void AI::ReactToGuardZone() {
    Enemy& self = *enemy;
    if (self.isCanGaurd) {
        isAttack = false;
        delayGaurd += FrameTime();
        // Defending makes the computer walk back, which raises its guard inside the zone.
        if (delayGaurd >= maxDelayGaurd) status = Status::PhongThu;
    }
    // Leaving the zone does not clear the delay; only a block animation without the guard
    // animation does, so time from separate visits adds up.
    if (self.isBlockAnimation && !self.isGaurdAnimation) delayGaurd = 0;
}

}  // namespace kestrune
