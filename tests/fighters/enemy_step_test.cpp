// The computer-driven opponent's per-frame step: the hit values it hands the local fighter per
// attack, its triggers withdrawn at the match end, the test keys, the requests of the computer
// opponent and the double tap of its held directions.
#include "platform/input.h"
#include "support/fight_world.h"

namespace kestrune::test {
namespace {

TEST(EnemyStep, OpponentRecordPerAttack) {
    struct Case {
        const char* state;
        KnockdownAtAttack knockdownAt;
        float force;  // -1: left as it was
        float hitStop;
        bool clearsKnockdown;
        int order;
    };
    const Case cases[] = {
        {"Attack1", KnockdownAtAttack::Attack8, 100, 0.15f, true, 1},
        {"Attack4", KnockdownAtAttack::Attack8, 400, 0.15f, true, 4},  // the computer's Attack4 pushes
        {"Attack7", KnockdownAtAttack::Attack8, 700, 0.15f, true, 7},
        {"Attack8", KnockdownAtAttack::Attack8, -1, 0.05f, false, 8},  // the knockdown move
        {"Attack7", KnockdownAtAttack::Attack7, -1, 0.05f, false, 7},
        {"Attack8", KnockdownAtAttack::Attack7, 800, 0.15f, true, 8},
        {"Attack10", KnockdownAtAttack::Attack8, 1000, 0.15f, true, 9},
    };
    for (const Case& c : cases) {
        FightWorld h{FightKind::Hits};
        h.ReleaseFight();
        Player& p = h.player();
        Enemy& e = h.enemy();
        for (int n = 1; n <= 10; ++n) {
            *h.stats(e).DamagedAttack(n) = float(10 * n);
            *h.stats(e).ForceHitAttack(n) = float(100 * n);
        }
        e.knockdownAtAttack = c.knockdownAt;
        e.animator->Play(c.state);
        p.forceHitX = -1;
        p.maxTimeHit = -1;
        p.isKnockdown = true;
        h.Frames(1);
        int n = std::string(c.state) == "Attack10" ? 10 : c.order;
        EXPECT_FLOAT_EQ(p.damaged, float(10 * n)) << c.state;
        EXPECT_FLOAT_EQ(p.forceHitX, c.force) << c.state;
        EXPECT_FLOAT_EQ(p.maxTimeHit, c.hitStop) << c.state;
        EXPECT_EQ(p.isKnockdown, !c.clearsKnockdown) << c.state;
        EXPECT_EQ(e.thuTuAttack, c.order) << c.state;
        EXPECT_FALSE(e.isAttack10Animation) << c.state;
    }
}

TEST(EnemyStep, SkillPaysOncePerEntryAndHandsItsValuesOnce) {
    FightWorld h{FightKind::Hits};
    h.ReleaseFight();
    Player& p = h.player();
    Enemy& e = h.enemy();
    h.stats(e).currentMana = 150;
    e.animator->Play("Skill");
    h.Frames(1);
    EXPECT_FLOAT_EQ(h.stats(e).currentMana, 50);
    EXPECT_FLOAT_EQ(p.damaged, h.stats(e).damagedSkillNormal);
    EXPECT_FLOAT_EQ(p.forceHitX, h.stats(e).forceHitSkill);
    p.damaged = 1;  // a later hit of the Skill's own events (the knockdown) keeps its values
    h.Frames(10);
    EXPECT_FLOAT_EQ(h.stats(e).currentMana, 50);
    EXPECT_FLOAT_EQ(p.damaged, 1);
    EXPECT_FLOAT_EQ(p.maxTimeHit, 0.05f);
    EXPECT_EQ(e.thuTuAttack, 10);
    EXPECT_FALSE(e.isInscreaseMana);
}

TEST(EnemyStep, MatchEndWithdrawsTriggersAndStopsMoving) {
    FightWorld h{FightKind::Hits};
    h.ReleaseFight();
    Enemy& e = h.enemy();
    AI& ai = *e.GetComponent<AI>();
    ai.SetEnabled(true);
    h.Frames(1);
    h.gm().statusGame = StatusGame::End;
    for (int n = 1; n <= 9; ++n) e.animator->SetTrigger("Attack" + std::to_string(n));
    e.animator->SetTrigger("Skill");
    e.animator->SetBool(e.idRun, true);
    e.animator->SetBool(e.idWalkBack, true);
    h.world->Step(kFrame);
    for (int n = 1; n <= 9; ++n) EXPECT_FALSE(e.animator->GetBool("Attack" + std::to_string(n))) << n;
    EXPECT_FALSE(e.animator->GetBool("Skill"));
    EXPECT_FALSE(e.animator->GetBool(e.idRun));
    EXPECT_FALSE(e.animator->GetBool(e.idWalkBack));
    EXPECT_FALSE(ai.enabled());
}

TEST(EnemyStep, TestKeysFireTheFirstFourAttacks) {
    FightWorld h{FightKind::Hits};
    h.ReleaseFight();
    Enemy& e = h.enemy();
    const KeyCode keys[4] = {KeyCode::B, KeyCode::V, KeyCode::C, KeyCode::X};
    for (int n = 1; n <= 4; ++n) {
        h.Seconds(1);  // back in Idle
        h.world->input.QueueKey(keys[n - 1], true);
        h.Frames(1);
        h.world->input.QueueKey(keys[n - 1], false);
        EXPECT_EQ(h.State(e), "Attack" + std::to_string(n));
    }
}

TEST(EnemyStep, ComputerRequestsLastOneFrame) {
    FightWorld h{FightKind::Hits};
    h.ReleaseFight();
    Enemy& e = h.enemy();
    e.isStepBack = true;
    h.Frames(2);
    EXPECT_EQ(h.State(e), "Step Back");
    EXPECT_FALSE(e.isStepBack);
    h.Seconds(1);

    // A double tap of a held direction fires a trigger that the same frame's request step withdraws.
    e.isPressDAI = true;  // +x, away from the local fighter: walks back
    h.Frames(1);
    e.isPressDAI = false;
    h.Frames(1);
    e.isPressDAI = true;
    h.Frames(1);
    EXPECT_FALSE(e.animator->GetBool(e.idStepBack));
    EXPECT_NE(h.State(e), "Step Back");
    e.isPressDAI = false;
    h.Frames(1);

    e.isEvade = true;
    h.Frames(1);
    EXPECT_EQ(h.State(e), "Evade");
}

}  // namespace
}  // namespace kestrune::test
