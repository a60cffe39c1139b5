// The computer opponent: its level table, close range by level, the guard reaction, when it asks
// for the skill, and the evade out of a corner. The driven fighter's own step is switched off so
// the fighters stay where a test puts them and every request stays visible.
#include "ai/ai.h"
#include "support/fight_world.h"

namespace kestrune::test {
namespace {

// The fight released, the opponent standing at `enemyX` (the local fighter at `playerX`), its own
// step off, its computer opponent at `level` and started.
struct AIWorld {
    explicit AIWorld(LevelAI level, float enemyX, float playerX = -3) {
        h.ReleaseFight();
        Enemy& e = h.enemy();
        e.SetEnabled(false);
        e.transform().SetPosition({enemyX, 0, 0});
        Player& p = h.player();
        p.SetEnabled(false);
        p.transform().SetPosition({playerX, 0, 0});
        ai = e.GetComponent<AI>();
        ai->levelAI = level;
        ai->ApplyLevelTable();  // it started at the stored level when the match controller enabled it
        ai->SetEnabled(true);
        h.Frames(1);
    }
    Enemy& enemy() { return h.enemy(); }
    FightWorld h{FightKind::Hits};
    AI* ai = nullptr;
};

TEST(AI, LevelTable) {
    struct Row {
        LevelAI level;
        float maxTimeIdle, distanceTanCong;
        int maxCountAttack;
        float maxDelayGaurd, maxCooldownIdle;
    };
    for (const Row& r : {Row{LevelAI::Level1, 2.5f, 4, 1, 1, 1.875f}, Row{LevelAI::Level2, 2, 4.5f, 3, 0.7f, 1.5f},
                         Row{LevelAI::Level3, 1.2f, 5, 5, 0.4f, 0.9f}, Row{LevelAI::Level4, 0.5f, 6, 7, 0.2f, 0.375f},
                         Row{LevelAI::Level5, 0.2f, 7, 11, 0, 0.15f}}) {
        AI ai;
        ai.levelAI = r.level;
        ai.ApplyLevelTable();
        EXPECT_FLOAT_EQ(ai.maxTimeIdle, r.maxTimeIdle) << int(r.level);
        EXPECT_FLOAT_EQ(ai.distanceTanCong, r.distanceTanCong) << int(r.level);
        EXPECT_EQ(ai.maxCountAttack, r.maxCountAttack) << int(r.level);
        EXPECT_FLOAT_EQ(ai.maxDelayGaurd, r.maxDelayGaurd) << int(r.level);
        EXPECT_FLOAT_EQ(ai.maxCooldownIdle, r.maxCooldownIdle) << int(r.level);
    }
    // Outside the table the template's values stay; only the cooldown follows its idle time.
    AI ai;
    ai.levelAI = LevelAI(7);
    ai.maxTimeIdle = 3;
    ai.ApplyLevelTable();
    EXPECT_FLOAT_EQ(ai.maxCooldownIdle, 2.25f);
    EXPECT_FLOAT_EQ(ai.distanceTanCong, 2.8f);
    EXPECT_EQ(ai.maxCountAttack, 5);
}

TEST(AI, StartDrawsItsFirstTimesWithinTheirRanges) {
    AIWorld w(LevelAI::Level3, 3);  // started by the match controller at the stored "LevelAI" 3
    EXPECT_FLOAT_EQ(w.ai->distanceTanCong, 5);
    EXPECT_GE(w.ai->maxTimeTanCong, 0.1f);
    EXPECT_LE(w.ai->maxTimeTanCong, 0.5f);
    EXPECT_GE(w.ai->maxTimePhongThu, 0.3f);
    EXPECT_LE(w.ai->maxTimePhongThu, 0.9f);
    EXPECT_EQ(w.ai->player.Get(), &w.h.player());
}

TEST(AI, CloseInOnlyLevelThreeAndAboveAttack) {
    for (LevelAI level : {LevelAI::Level1, LevelAI::Level2, LevelAI::Level3}) {
        AIWorld w(level, -1);  // 2 from the local fighter
        bool attacked = false;
        for (int frame = 0; frame < 300; ++frame) {
            w.h.Frames(1);
            attacked = attacked || w.h.State(w.enemy()).rfind("Attack", 0) == 0;
            if (level != LevelAI::Level3) {
                ASSERT_EQ(w.ai->status, AI::Status::Nothing) << "frame " << frame;
                ASSERT_FALSE(w.enemy().isPressAAI || w.enemy().isPressDAI);
            }
        }
        EXPECT_EQ(attacked, level == LevelAI::Level3) << int(level);
    }
}

TEST(AI, GuardZoneSendsItToDefendAfterItsDelay) {
    for (LevelAI level : {LevelAI::Level5, LevelAI::Level4}) {
        AIWorld w(level, 1);  // 4 away: no close-range rule
        w.ai->status = AI::Status::TanCong;
        w.enemy().isCanGaurd = true;
        w.h.Frames(1);
        EXPECT_FALSE(w.ai->isAttack);
        if (level == LevelAI::Level5) {
            EXPECT_EQ(w.ai->status, AI::Status::PhongThu);
            continue;
        }
        EXPECT_NE(w.ai->status, AI::Status::PhongThu);
        w.h.Frames(12);  // 0.2 s in the zone
        EXPECT_EQ(w.ai->status, AI::Status::PhongThu);
    }
}

TEST(AI, SkillOnlyAtFullManaAndNotAsAnOpenerFromLevelThree) {
    struct Case {
        LevelAI level;
        float mana;
        int order;  // the driven fighter's attack order
        bool asks;
    };
    for (const Case& c :
         {Case{LevelAI::Level1, 100, 0, true}, Case{LevelAI::Level2, 100, 0, true}, Case{LevelAI::Level1, 99, 0, false},
          Case{LevelAI::Level3, 100, 0, false}, Case{LevelAI::Level5, 100, 0, false},
          Case{LevelAI::Level3, 100, 1, true}, Case{LevelAI::Level5, 99, 1, false}}) {
        AIWorld w(LevelAI(c.level), 0);  // 3 away: inside every level's attack range
        Enemy& e = w.enemy();
        e.listCombo->from0 = {10};
        e.listCombo->from1 = {10};
        e.thuTuAttack = c.order;
        e.statusCharacter->currentMana = c.mana;
        w.ai->status = AI::Status::TanCong;
        w.ai->isAttack = true;
        w.ai->tempThuTuAttack = -1;
        w.ai->timeTanCong = 0;
        w.h.Frames(1);
        bool asked = w.h.State(e) == "Skill" || e.animator->GetBool(e.idSkill);
        EXPECT_EQ(asked, c.asks) << "level " << int(c.level) << " mana " << c.mana << " order " << c.order;
    }
}

// One frame of the attack status inside the range: a follow-up is chosen when the driven fighter's
// attack order has changed, the string ends when it was chosen from neutral or its count is spent,
// and an attack already used twice since Idle is not asked for again.
TEST(AI, AttackStringsCountTheirFollowUpsAndEndInDefence) {
    struct Case {
        const char* what;
        LevelAI level;
        int order;      // the driven fighter's thuTuAttack
        int lastOrder;  // tempThuTuAttack before the frame
        int usedTwice;  // an attack entered twice since Idle (0: none)
        bool asksAttack2;
        int countAfter;
        AI::Status statusAfter;
    };
    for (const Case& c : {
             Case{"from neutral the string ends at once", LevelAI::Level5, 0, -1, 0, true, 0, AI::Status::PhongThu},
             Case{"one follow-up at Level1 spends it", LevelAI::Level1, 1, -1, 0, true, 0, AI::Status::PhongThu},
             Case{"Level5 goes on", LevelAI::Level5, 1, -1, 0, true, 10, AI::Status::TanCong},
             Case{"a twice-used attack is not asked for", LevelAI::Level5, 1, -1, 2, false, 10, AI::Status::TanCong},
             Case{"the same order chooses nothing new", LevelAI::Level5, 1, 1, 0, false, 11, AI::Status::TanCong},
         }) {
        SCOPED_TRACE(c.what);
        AIWorld w(c.level, 0);  // 3 away: inside every level's attack range, outside the close one
        Enemy& e = w.enemy();
        e.listCombo->from0 = {2};
        e.listCombo->from1 = {2};
        e.thuTuAttack = c.order;
        e.countAttack2 = c.usedTwice;
        w.ai->status = AI::Status::TanCong;
        w.ai->isAttack = true;
        w.ai->countAttack = w.ai->maxCountAttack;
        w.ai->tempThuTuAttack = c.lastOrder;
        w.ai->timeTanCong = 0;
        w.ai->maxTimeTanCong = 10;
        w.ai->cooldownIdle = -10;  // no idle due
        w.h.Frames(1);
        bool asked = w.h.State(e) == "Attack2" || e.animator->GetBool(e.idAttack2);
        EXPECT_EQ(asked, c.asksAttack2);
        EXPECT_EQ(w.ai->countAttack, c.countAfter);
        EXPECT_EQ(w.ai->status, c.statusAfter);
        if (c.statusAfter == AI::Status::PhongThu) {
            EXPECT_FALSE(w.ai->isAttack);
            EXPECT_EQ(w.ai->tempThuTuAttack, -1);
        } else {
            EXPECT_FLOAT_EQ(w.ai->timeTanCong, 0.1f) << "a running string keeps the attack status";
            EXPECT_EQ(w.ai->tempThuTuAttack, c.order);
        }
    }
}

// The status times: the attack status gives way to defence after its time, defence to attack, an
// idle to attack; beyond 6 the computer closes in unless an idle is due; at End it stops for good.
TEST(AI, StatusTimesAndRanges) {
    {
        AIWorld w(LevelAI::Level3, 3, -1);  // 4 away: no close-range rule, and no string (isAttack off)
        w.ai->status = AI::Status::TanCong;
        w.ai->isAttack = false;
        w.ai->timeTanCong = 0;
        w.ai->maxTimeTanCong = 0.05f;
        w.ai->cooldownIdle = -10;
        w.h.Frames(4);
        EXPECT_EQ(w.ai->status, AI::Status::PhongThu);
        EXPECT_GE(w.ai->maxTimePhongThu, 0.2f);
        EXPECT_LE(w.ai->maxTimePhongThu, 0.7f);
        w.h.Frames(1);
        EXPECT_TRUE(w.ai->isAttack) << "defence makes attacks possible again";
        w.ai->maxTimePhongThu = 0.05f;
        for (int frame = 0; frame < 5 && w.ai->status == AI::Status::PhongThu; ++frame) w.h.Frames(1);
        EXPECT_EQ(w.ai->status, AI::Status::TanCong);
        EXPECT_GE(w.ai->maxTimeTanCong, 0.35f);
        EXPECT_LE(w.ai->maxTimeTanCong, 0.95f);
    }
    {
        AIWorld w(LevelAI::Level3, 5, -3);  // 8 away
        w.ai->status = AI::Status::PhongThu;
        w.ai->cooldownIdle = 0;
        w.h.Frames(1);
        EXPECT_EQ(w.ai->status, AI::Status::TanCong) << "far away it closes in";
        w.ai->cooldownIdle = w.ai->maxCooldownIdle + 1;
        w.h.Frames(1);
        EXPECT_EQ(w.ai->status, AI::Status::Idle) << "unless an idle is due";
        w.ai->timeIdle = w.ai->maxTimeIdle + 0.001f;
        w.h.Frames(1);
        EXPECT_EQ(w.ai->status, AI::Status::TanCong);
        EXPECT_FLOAT_EQ(w.ai->cooldownIdle, w.h.world->time.deltaTime) << "the idle's end restarts the cooldown";
    }
    {
        AIWorld w(LevelAI::Level3, 0);
        w.h.gm().statusGame = StatusGame::End;
        w.enemy().animator->SetTrigger(w.enemy().idAttack1);
        w.h.Frames(1);
        EXPECT_FALSE(w.ai->enabled());
        EXPECT_FALSE(w.enemy().animator->GetBool(w.enemy().idAttack1));
    }
}

TEST(AI, NearTheArenaEdgeNothingMeansEvade) {
    for (float x : {7.5f, -7.5f}) {
        AIWorld w(LevelAI::Level3, x, x > 0 ? 5.5f : -5.5f);
        for (int frame = 0; frame < 60; ++frame) {
            w.ai->status = AI::Status::Nothing;
            w.enemy().isEvade = w.enemy().isStepBack = false;
            w.h.Frames(1);
            ASSERT_TRUE(w.enemy().isEvade) << x << " frame " << frame;
            ASSERT_FALSE(w.enemy().isStepBack);
        }
    }
    // Away from the edges the same draws also step back.
    AIWorld w(LevelAI::Level3, 1, -1);
    bool steppedBack = false;
    for (int frame = 0; frame < 120 && !steppedBack; ++frame) {
        w.ai->status = AI::Status::Nothing;
        w.enemy().isEvade = w.enemy().isStepBack = false;
        w.h.Frames(1);
        steppedBack = w.enemy().isStepBack;
    }
    EXPECT_TRUE(steppedBack);
}

TEST(AI, HeldDirectionFollowsTheWishAndTheSide) {
    AIWorld w(LevelAI::Level3, 4, -3);  // 7 away: beyond every short range, the fight on its right
    Enemy& e = w.enemy();
    e.direction = -1;  // the local fighter is to the left
    w.ai->status = AI::Status::TanCong;
    w.ai->cooldownIdle = 0;
    w.h.Frames(1);
    EXPECT_TRUE(w.ai->isRunForward);
    EXPECT_TRUE(e.isPressAAI);
    EXPECT_FALSE(e.isPressDAI);
}

}  // namespace
}  // namespace kestrune::test
