// The online room start and match flow with two phones: seats and positions, the stage of seat 0,
// the HUD mirror, the seat race, a late joiner's history, the ready handshake, a leaver, the quit
// penalty, the searching clock and the matchmaking key.
#include <cmath>
#include <functional>
#include <set>

#include "frontend/desktop_settings.h"
#include "frontend/menu.h"
#include "frontend/interface_texts.h"
#include "frontend/setup_localize.h"
#include "frontend/ui_navigation.h"
#include "online/network_status_label.h"
#include "online/random_match_connector.h"
#include "platform/network_state.h"
#include "platform/button.h"
#include "online_fixture.h"
#include "support/pointer_reach.h"
#include "platform/game_object.h"
#include "platform/internal/event_system.h"
#include "platform/pointer_handlers.h"
#include "platform/rect_transform.h"
#include "platform/text.h"
#include "state/settings_keys.h"
#include "platform/transform.h"

namespace kestrune::test {
namespace {

// The seat this phone's own fighter holds (its `currentID` moves on when the other phone's seat
// call arrives, with no further effect).
int SeatOf(const Phone& p) {
    const auto& seats = p.room()->listPlayer;
    for (size_t i = 0; i < seats.size(); ++i)
        if (seats[i] && seats[i].Get() == p.mine()) return int(i);
    return -1;
}

// Each phone names its own side "YOU", on seat 1 the right-hand label; a language chosen later on
// the fight's settings renames the sides where they stand.
TEST(RoomStart, TheSideNamesFollowTheSeatAndALanguageSwitch) {
    OnlineRig rig;
    auto [a, b] = rig.Meet({0, 0, 2}, {1, 0, 5});
    for (Phone* p : {a, b}) {
        const bool seat1 = p == b;
        GameManager& gm = *p->gm();
        for (int language : {0, 1, 0}) {
            p->world->prefs.SetInt(pref::kLanguage, language);
            RefreshLocalizedLabels(*p->world);
            const std::string you = Localized(*p->world, TextId::You);
            const std::string opponent = Localized(*p->world, TextId::Opponent);
            EXPECT_EQ(gm.namePlayerText->text, seat1 ? opponent : you) << "seat " << seat1 << ", language " << language;
            EXPECT_EQ(gm.nameEnemyText->text, seat1 ? you : opponent) << "seat " << seat1 << ", language " << language;
        }
    }
}

TEST(RoomStart, SeatsPositionsStageAndHudMirror) {
    OnlineRig rig;
    auto [a, b] = rig.Meet({0, 0, 2}, {1, 0, 5});
    EXPECT_EQ(SeatOf(*a), 0);
    EXPECT_EQ(SeatOf(*b), 1);
    EXPECT_EQ(a->prefs().ModeGame2(), "KestruneTypeGame0SizeRoom2");
    // Seat 0 stands at the template's place (x -3), seat 1 at its mirror, on both phones.
    ASSERT_TRUE(a->mine() && a->copy() && b->mine() && b->copy());
    EXPECT_FLOAT_EQ(a->mine()->transform().position().x, -3);
    EXPECT_FLOAT_EQ(b->mine()->transform().position().x, 3);
    EXPECT_NEAR(b->copy()->transform().position().x, -3, 0.05);
    EXPECT_NEAR(a->copy()->transform().position().x, 3, 0.05);
    // Each phone keeps Player alone on its own fighter, both controllers on the copy.
    EXPECT_EQ(a->mine()->gameObject().GetComponent<Enemy>(), nullptr);
    EXPECT_NE(a->copy()->gameObject().GetComponent<Player>(), nullptr);
    // The first player's stage on both phones; the others destroyed once it is decided.
    for (Phone* p : {a, b}) {
        EXPECT_EQ(p->gm()->idStage, 2);
        ASSERT_TRUE(p->gm()->listStage[2]);
        EXPECT_TRUE(p->gm()->listStage[2]->activeSelf());
        EXPECT_FALSE(p->gm()->listStage[5]) << "stage 5 is destroyed";
    }
    // Seat 1 sees its bars on its fighter's side; seat 0 keeps the scene layout.
    EXPECT_FLOAT_EQ(a->room()->hpBarPlayer->transform().localScale.x, 1);
    EXPECT_FLOAT_EQ(b->room()->hpBarPlayer->transform().localScale.x, -1);
    EXPECT_FLOAT_EQ(b->room()->manaBarEnemy->transform().localScale.x, -1);
    EXPECT_FLOAT_EQ(b->room()->countHitPlayer->anchoredPosition.x, -a->room()->countHitPlayer->anchoredPosition.x);
    // On the screen each side's bars and round-win marks stand together, mirrored on seat 1.
    auto centreX = [](Phone& p, GameObject& o) {
        p.world->input.SetScreenSize(1920, 1080);
        Rect r = p.world->events().ScreenRect(*o.GetComponent<RectTransform>());
        return r.x + r.width / 2;
    };
    for (GameObject* (*of)(Phone&) : {+[](Phone& p) { return &p.gm()->hpBarPlayer->gameObject(); },
                                      +[](Phone& p) { return p.gm()->listScorePlayer[0].Get(); },
                                      +[](Phone& p) { return p.gm()->listScoreEnemy[1].Get(); }})
        EXPECT_NEAR(centreX(*b, *of(*b)), 1920 - centreX(*a, *of(*a)), 1) << of(*a)->name;
    // The counters' numbers keep to the outer edge, as the other side's do.
    auto numberAlignment = [](RectTransform* counter) {
        return counter->gameObject().GetChild(1)->GetComponent<Text>()->alignment;
    };
    EXPECT_EQ(numberAlignment(b->room()->countHitPlayer.Get()), numberAlignment(a->room()->countHitEnemy.Get()));
    EXPECT_EQ(numberAlignment(b->room()->countHitEnemy.Get()), numberAlignment(a->room()->countHitPlayer.Get()));
    EXPECT_FALSE(a->gm()->buttonBackGO->activeInHierarchy()) << "hidden once the round starts";
    EXPECT_EQ(a->gm()->namePlayerText->text, "YOU");
    EXPECT_EQ(b->gm()->nameEnemyText->text, "YOU");
    EXPECT_EQ(b->gm()->namePlayerText->text, "OPPONENT");
    // One round decides: both counters at 1.
    EXPECT_EQ(a->prefs().ScorePlayer(), 1);
    EXPECT_EQ(b->prefs().ScoreEnemy(), 1);
}

// Phones that enter the room within a few frames of each other, also with a slow link, always end
// in seats 0 and 1 and start the round.
TEST(RoomStart, NearSimultaneousEntriesTakeBothSeats) {
    struct Case {
        int framesBetween;
        std::uint32_t delayMs;
    };
    for (Case c : {Case{0, 0}, Case{1, 0}, Case{2, 40}, Case{5, 100}, Case{20, 150}}) {
        SCOPED_TRACE("entries " + std::to_string(c.framesBetween) + " frames apart, delay " +
                     std::to_string(c.delayMs) + " ms");
        rooms::MemoryNetwork network;
        network.one_way_delay_ms = c.delayMs;
        OnlineRig rig(network);
        Phone& a = rig.Add({0, 0, 1});
        ASSERT_TRUE(rig.RunUntil([&] { return a.net().InRoom(); }));
        rig.Run(c.framesBetween);
        Phone& b = rig.Add({2, 0, 4});
        ASSERT_TRUE(rig.RunUntil([&] { return OnlineRig::Playing(a) && OnlineRig::Playing(b); }));
        EXPECT_EQ(SeatOf(a) + SeatOf(b), 1) << "seats " << SeatOf(a) << " and " << SeatOf(b);
        EXPECT_EQ(a.gm()->idStage, b.gm()->idStage);
    }
}

// Two phones that ask for a room in the same frame: both random joins fail and both create, and
// the relay seats the second in the first one's room, so they still meet.
TEST(RoomStart, PhonesAskingForARoomInTheSameFrameMeet) {
    OnlineRig rig;
    Phone& a = rig.Add({0, 0, 1});
    Phone& b = rig.Add({2, 0, 4});
    ASSERT_TRUE(rig.RunUntil([&] { return OnlineRig::Playing(a) && OnlineRig::Playing(b); }));
    EXPECT_EQ(a.net().PlayerCount(), 2);
    EXPECT_EQ(SeatOf(a) + SeatOf(b), 1) << "seats " << SeatOf(a) << " and " << SeatOf(b);
}

// A phone that leaves the room before its fighter is seated: the first phone keeps searching, and
// the next one to come takes the free seat and starts the round.
TEST(RoomStart, ALeaverBeforeTheStartLeavesItsSeatToTheNextPhone) {
    OnlineRig rig;
    Phone& a = rig.Add({0, 0, 1});
    ASSERT_TRUE(rig.RunUntil([&] { return a.mine() != nullptr; }));
    Phone& b = rig.Add({1, 0, 2});
    ASSERT_TRUE(rig.RunUntil([&] { return b.net().InRoom(); }));
    b.net().Disconnect();
    rig.Run(90);
    EXPECT_EQ(a.gm()->statusGame, StatusGame::SearchingForPlayer);
    EXPECT_EQ(a.room()->countPlayer, 1);
    Phone& c = rig.Add({2, 0, 3});
    ASSERT_TRUE(rig.RunUntil([&] { return OnlineRig::Playing(a) && OnlineRig::Playing(c); }));
    EXPECT_EQ(SeatOf(a), 0);
    EXPECT_EQ(SeatOf(c), 1);
    EXPECT_EQ(c.gm()->idStage, 1);
}

TEST(RoomStart, LateJoinerGetsTheHistoryButNoPassingCalls) {
    OnlineRig rig;
    Phone& a = rig.Add({0, 0, 6});
    ASSERT_TRUE(rig.RunUntil([&] { return a.mine() != nullptr; }));
    rig.Run(10);
    // Calls that reach only the phones present: a hurt fighter, a ready message, a parameter.
    NetworkView& view = *a.mine()->networkView;
    view.RPC("SyncHP", RpcTarget::All, {Value::Int(view.viewID), Value::Float(40)});
    view.RPC("SetBoolAnimator", RpcTarget::All,
             {Value::Int(view.viewID), Value::Int(a.mine()->idGaurd), Value::Bool(true)});
    a.gm()->SetCountReady_RPC();
    EXPECT_EQ(a.gm()->countReady, 1);
    rig.Run(5);

    Phone& b = rig.Add({3, 0, 0});
    ASSERT_TRUE(rig.RunUntil([&] { return b.room() && b.room()->listPlayer.size() == 2 && b.room()->listPlayer[0]; }));
    // The buffered history in order: the copy existed when its seat call came, then the stage.
    Player* seat0 = b.room()->listPlayer[0].Get();
    EXPECT_EQ(seat0->networkView->viewID, view.viewID);
    EXPECT_EQ(seat0->typeController, TypeController::Enemy) << "the copy's own set-up stands";
    EXPECT_EQ(b.gm()->idStage, 6);
    // Not the passing ones.
    EXPECT_EQ(b.gm()->countReady, 0);
    EXPECT_FLOAT_EQ(seat0->statusCharacter->currentHP, seat0->statusCharacter->maxHP);
    EXPECT_FALSE(seat0->animator->GetBool("Gaurd"));
}

// From the start of Playing, by the announcement clock: the status panel goes, "READY" at 2.6 s,
// "FIGHT!!!" at 4.1 s on the second title element, hidden at 4.7 s, the ready message at 5.0 s; the
// round clock runs from the start and the fighters wait for both ready messages.
TEST(MatchFlow, TheRoundsOpeningByTheAnnouncementClock) {
    OnlineRig rig;
    auto [a, b] = rig.Meet();
    GameManager& gm = *a->gm();
    GameObject* first = a->world->FindIncludingInactive("Title");
    ASSERT_TRUE(first && gm.titleGO2 && gm.titleGO.Get() == gm.titleGO2.Get());
    EXPECT_TRUE(gm.hudGO->activeSelf());
    EXPECT_FALSE(gm.timeSearchingForPlayer->activeSelf());
    ASSERT_TRUE(gm.FightCamera()->animator);
    EXPECT_TRUE(gm.FightCamera()->animator->enabled()) << "the opening plays from the start";
    float clockAtStart = gm.timeGameplay;
    bool readySent = false;
    while (gm.timeStart < 5.3f) {
        rig.Step();
        float t = gm.timeStart;
        SCOPED_TRACE("t " + std::to_string(t));
        EXPECT_FALSE(first->activeSelf());
        if (t < 2.6f) {
            EXPECT_FALSE(gm.statusNetworkText->gameObject().parent()->activeSelf());
            EXPECT_FALSE(gm.titleGO->activeSelf());
        } else if (t < 4.1f) {
            EXPECT_TRUE(gm.titleGO->activeSelf());
            EXPECT_EQ(gm.titleText->text, "READY");
        } else if (t < 4.7f) {
            EXPECT_TRUE(gm.titleGO->activeSelf());
            EXPECT_EQ(gm.titleText->text, "FIGHT!!!");
        } else {
            EXPECT_FALSE(gm.titleGO->activeSelf());
        }
        EXPECT_EQ(!gm.onceTime3, t >= 5.0f) << "the ready message goes at 5.0 s";
        if (!gm.onceTime3 && !readySent) {
            readySent = true;
            EXPECT_GE(gm.countReady, 1) << "its own message counts at once";
        }
        if (gm.countReady < 2) {
            EXPECT_TRUE(gm.FightCamera()->isReadyCamera);
        }
    }
    EXPECT_NEAR(clockAtStart - gm.timeGameplay, gm.timeStart, 0.05f) << "the clock runs from the start of Playing";
    ASSERT_TRUE(rig.RunUntilFighting(*a, *b));
}

TEST(MatchFlow, ReadyHandshakeReleasesOnlyOnTheSecondMessage) {
    OnlineRig rig;
    auto [a, b] = rig.Meet();
    for (Phone* p : {a, b}) p->gm()->onceTime3 = false;  // the test sends the ready messages
    rig.Run(400);
    a->gm()->SetCountReady_RPC();
    rig.Run(30);
    for (Phone* p : {a, b}) {
        EXPECT_EQ(p->gm()->countReady, 1);
        EXPECT_TRUE(p->gm()->FightCamera()->isReadyCamera) << "one message holds both fighters";
    }
    b->gm()->SetCountReady_RPC();
    rig.Run(30);
    for (Phone* p : {a, b}) {
        EXPECT_EQ(p->gm()->countReady, 2);
        EXPECT_FALSE(p->gm()->FightCamera()->isReadyCamera);
    }
}

TEST(MatchFlow, LeaverHandsTheWinToTheOtherSide) {
    OnlineRig rig;
    auto [a, b] = rig.Meet({0, 0, 0, 1200});
    ASSERT_TRUE(rig.RunUntilFighting(*a, *b));
    b->net().Disconnect();
    ASSERT_TRUE(rig.RunUntil([&] { return a->gm()->statusGame == StatusGame::End; }, 300));
    EXPECT_EQ(a->gm()->titleText->text, "WIN!");
    EXPECT_EQ(a->gm()->eloText->text, "ELO: 1215 [+15]");
    EXPECT_TRUE(a->gm()->eloText->gameObject().activeInHierarchy());
    EXPECT_EQ(a->prefs().Elo(), 1215);
    EXPECT_EQ(a->prefs().ScorePlayer(), 2);
    ASSERT_TRUE(rig.RunUntil([&] { return a->world->activeSceneName() == "Menu"; }, 400));
}

// The round's start closes the room: a phone that comes while the winner of a deserted round is
// still in it makes a room of its own instead of joining a match that is over.
TEST(MatchFlow, AStartedRoomTakesNoOneElse) {
    OnlineRig rig;
    auto [a, b] = rig.Meet();
    ASSERT_TRUE(rig.RunUntilFighting(*a, *b));
    b->net().Disconnect();
    ASSERT_TRUE(rig.RunUntil([&] { return a->gm()->statusGame == StatusGame::End; }, 300));
    Phone& c = rig.Add({2, 0, 3});
    ASSERT_TRUE(rig.RunUntil([&] { return c.net().InRoom(); }, 300));
    rig.Run(30);
    EXPECT_EQ(a->world->activeSceneName(), "GameplayOnline") << "the winner is still in its room";
    EXPECT_EQ(c.net().PlayerCount(), 1);
    EXPECT_EQ(c.gm()->statusGame, StatusGame::SearchingForPlayer);
}

// A phone whose own connection ends loses the copy with the room, but its opponent has not left:
// that phone declares no winner, keeps its rating and returns to the menu; the other phone, whose
// opponent is gone, wins.
TEST(MatchFlow, APhoneThatLosesTheRoomDeclaresNoWinner) {
    OnlineRig rig;
    auto [a, b] = rig.Meet({0, 0, 0, 1000}, {1, 0, 0, 1000});
    ASSERT_TRUE(rig.RunUntilFighting(*a, *b));
    a->net().Disconnect();
    ASSERT_TRUE(rig.RunUntil(
        [&] { return a->gm()->statusGame == StatusGame::End && b->gm()->statusGame == StatusGame::End; }, 120));
    EXPECT_EQ(b->gm()->titleText->text, "WIN!");
    EXPECT_EQ(b->prefs().Elo(), 1015);
    EXPECT_FALSE(a->gm()->titleGO->activeSelf()) << a->gm()->titleText->text;
    EXPECT_TRUE(a->gm()->statusNetworkText->gameObject().parent()->activeSelf()) << "the connection state shows";
    ASSERT_TRUE(rig.RunUntil([&] { return a->world->activeSceneName() != "GameplayOnline"; }, 400));
    EXPECT_EQ(a->world->activeSceneName(), "Menu");
    EXPECT_EQ(a->prefs().Elo(), 1000);
    EXPECT_EQ(a->prefs().ScorePlayer(), 1);
    EXPECT_EQ(a->prefs().ScoreEnemy(), 1);
}

// Under delay the other phone's last blow can arrive after the clock has decided the round here:
// the copy falls, but neither the round nor the rating is counted a second time.
TEST(MatchFlow, KnockoutArrivingAfterTheTimeOutCountsOnce) {
    OnlineRig rig;
    auto [a, b] = rig.Meet({0, 0, 0, 1200});
    ASSERT_TRUE(rig.RunUntilFighting(*a, *b));
    a->gm()->timeGameplay = 0.05f;
    a->copy()->statusCharacter->currentHP = 1;  // the local fighter leads on HP
    ASSERT_TRUE(rig.RunUntil([&] { return a->gm()->statusGame == StatusGame::End; }, 30));
    rig.Run(5);
    ASSERT_EQ(a->prefs().Elo(), 1215);
    a->copy()->statusCharacter->currentHP = -8;  // the late "SyncHP"
    rig.Run(120);
    EXPECT_EQ(a->prefs().Elo(), 1215);
    EXPECT_EQ(a->gm()->eloText->text, "ELO: 1215 [+15]");
    EXPECT_EQ(a->prefs().ScorePlayer(), 2) << "the round is counted once";
}

// Both phones decide a time-out from the same two HPs; a tie there cannot go to both local
// players, so it goes to seat 0 on both.
TEST(MatchFlow, TimeOutWithEqualHPGoesToSeatZeroOnBothPhones) {
    OnlineRig rig;
    auto [a, b] = rig.Meet({0, 0, 0, 1000}, {0, 0, 0, 1000});
    ASSERT_TRUE(rig.RunUntilFighting(*a, *b));
    for (Phone* p : {a, b}) {
        p->mine()->statusCharacter->currentHP = 500;
        p->copy()->statusCharacter->currentHP = 500;
        p->gm()->timeGameplay = 0.02f;
    }
    ASSERT_TRUE(rig.RunUntil(
        [&] { return a->gm()->statusGame == StatusGame::End && b->gm()->statusGame == StatusGame::End; }, 30));
    rig.Run(2);
    Phone& first = SeatOf(*a) == 0 ? *a : *b;
    Phone& second = SeatOf(*a) == 0 ? *b : *a;
    EXPECT_EQ(first.gm()->titleText->text, "WIN!");
    EXPECT_EQ(second.gm()->titleText->text, "LOSE!");
    EXPECT_EQ(first.prefs().Elo(), 1015);
    EXPECT_EQ(second.prefs().Elo(), 993);
    EXPECT_EQ(second.gm()->eloText->text, "ELO: 993 [-7]");
}

// The online fight reached with another mode saved (a direct load after Training or an Arcade
// fight) is still the online round: its clock runs and a win returns to the menu.
TEST(MatchFlow, TheOnlineFightPlaysTheOnlineModeWhateverWasSaved) {
    for (const char* saved : {"Training", "Arcade"}) {
        SCOPED_TRACE(saved);
        OnlineRig rig;
        PhoneSetup first;
        first.mode = saved;
        auto [a, b] = rig.Meet(first);
        ASSERT_TRUE(rig.RunUntilFighting(*a, *b));
        EXPECT_EQ(a->prefs().ModeGame(), "Multiplayer");
        EXPECT_LT(a->gm()->timeGameplay, 89) << "the round clock runs";
        b->net().Disconnect();
        ASSERT_TRUE(rig.RunUntil([&] { return a->gm()->statusGame == StatusGame::End; }, 300));
        ASSERT_TRUE(rig.RunUntil([&] { return a->world->activeSceneName() != "GameplayOnline"; }, 400));
        EXPECT_EQ(a->world->activeSceneName(), "Menu");
    }
}

TEST(MatchFlow, QuittingCostsFifteenOnlyDuringTheRound) {
    OnlineRig rig;
    Phone& lone = rig.Add({0, 0, 0, 1000});
    ASSERT_TRUE(rig.RunUntil([&] { return lone.gm()->statusGame == StatusGame::SearchingForPlayer; }));
    lone.world->Quit();
    EXPECT_EQ(lone.prefs().Elo(), 1000) << "quitting while searching takes nothing";

    auto [a, b] = rig.Meet({0, 0, 0, 1000}, {1, 0, 0, 1000});
    a->world->Quit();
    EXPECT_EQ(a->prefs().Elo(), 985);
    EXPECT_FALSE(a->net().IsConnected());
}

TEST(MatchFlow, SearchingClockAndStatusLine) {
    struct Case {
        float seconds;
        const char* clock;
    };
    for (Case c : {Case{0, "00:00"}, Case{59.9f, "00:59"}, Case{60, "01:00"}, Case{75.4f, "01:15"}})
        EXPECT_EQ(GameManager::SearchingClock(c.seconds), c.clock) << c.seconds << " s";

    OnlineRig rig;
    Phone& lone = rig.Add();
    ASSERT_TRUE(rig.RunUntil([&] { return lone.mine() != nullptr; }));
    rig.Run(3);
    EXPECT_TRUE(lone.gm()->timeSearchingForPlayer->activeSelf());
    EXPECT_EQ(lone.gm()->statusNetworkText->text.rfind("SEARCHING FOR PLAYER [1/2]", 0), 0u)
        << lone.gm()->statusNetworkText->text;
    EXPECT_EQ(lone.gm()->timeSearchingText->text, GameManager::SearchingClock(lone.gm()->timeSearching));
    // While the HUD is hidden the back button is still there, and opens the exit panel.
    GameObject* back = lone.gm()->buttonBackGO.Get();
    ASSERT_TRUE(back && back->activeInHierarchy());
    {
        World::Scope scope(*lone.world);
        back->GetComponent<Button>()->Click();
    }
    rig.Step();
    EXPECT_TRUE(lone.world->GetInstance<Menu>()->panelExitGame->activeSelf());
}

// A phone that leaves its room while searching (its link or the relay gone) can meet no one: it
// shows the connection state again instead of searching on for ever, and the exit panel takes it
// back to the menu.
TEST(MatchFlow, LosingTheRoomWhileSearchingShowsTheConnectionState) {
    OnlineRig rig;
    Phone& lone = rig.Add();
    ASSERT_TRUE(rig.RunUntil([&] { return lone.mine() != nullptr; }));
    rig.Run(10);
    lone.net().Disconnect();
    rig.Run(10);
    GameManager& gm = *lone.gm();
    EXPECT_EQ(gm.statusGame, StatusGame::Nothing);
    EXPECT_EQ(gm.statusNetworkText->text.rfind(" Disconnected", 0), 0u) << gm.statusNetworkText->text;
    EXPECT_TRUE(gm.statusNetworkText->gameObject().parent()->activeSelf());
    EXPECT_FALSE(gm.timeSearchingForPlayer->activeSelf()) << "the searching clock stops showing";
    lone.world->input.QueueKey(KeyCode::Escape, true);
    rig.Step();
    lone.world->input.QueueKey(KeyCode::Escape, false);
    rig.Step();
    GameObject* pause = lone.world->GetInstance<Menu>()->panelExitGame.Get();
    ASSERT_TRUE(pause && pause->activeSelf());
    {
        World::Scope scope(*lone.world);
        pause->FindDeep("ButtonExit")->GetComponent<Button>()->Click();
    }
    rig.Step();
    EXPECT_EQ(lone.world->activeSceneName(), "Menu");
    EXPECT_EQ(lone.prefs().Elo(), 1000);
}

// While searching the back key opens the exit panel, and the arrows, Return and Escape or pad B
// work the panels as in the offline fight.
TEST(MatchFlow, ThePanelsAnswerTheKeysAndThePad) {
    OnlineRig rig;
    Phone& lone = rig.Add();
    ASSERT_TRUE(rig.RunUntil([&] { return lone.gm()->statusGame == StatusGame::SearchingForPlayer; }));
    auto tap = [&](KeyCode key) {
        lone.world->input.QueueKey(key, true);
        rig.Step();
        lone.world->input.QueueKey(key, false);
        rig.Step();
    };
    GameObject* pause = lone.world->GetInstance<Menu>()->panelExitGame.Get();
    GameObject* moves = lone.gm()->commandListPanel.Get();
    ASSERT_TRUE(pause && moves);
    tap(KeyCode::Escape);
    EXPECT_TRUE(pause->activeSelf());
    EXPECT_EQ(pause->FindDeep("Title")->GetComponent<Text>()->text, "MENU") << "nothing pauses online";
    tap(KeyCode::DownArrow);  // the first key shows the ring on RESUME
    tap(KeyCode::DownArrow);
    auto* nav = lone.world->FindObjectOfType<UINavigation>();
    ASSERT_NE(nav, nullptr);
    ASSERT_NE(nav->FocusedButton(), nullptr);
    EXPECT_EQ(nav->FocusedButton()->gameObject().name, "ButtonMoveList");
    tap(KeyCode::Return);
    EXPECT_TRUE(moves->activeSelf());
    tap(KeyCode::PadB);
    EXPECT_FALSE(moves->activeSelf());
    EXPECT_TRUE(pause->activeSelf());
    tap(KeyCode::Escape);
    EXPECT_FALSE(pause->activeSelf());
    EXPECT_EQ(lone.gm()->statusGame, StatusGame::SearchingForPlayer);
    EXPECT_FLOAT_EQ(lone.world->time.timeScale, 1) << "no pause online";
}

// The exit panel left open while searching closes when the round starts, and so does what was opened
// from it (the move list, the settings): the fight starts uncovered, its keys the fighter's.
TEST(MatchFlow, TheRoundStartClosesTheExitPanelAndWhatWasOpenedFromIt) {
    for (const char* opened : {"", "ButtonMoveList", "ButtonSetting"}) {
        SCOPED_TRACE(std::string("opened from the exit panel: ") + opened);
        OnlineRig rig;
        Phone& a = rig.Add({0, 0, 1});
        ASSERT_TRUE(rig.RunUntil([&] { return a.mine() != nullptr; }));
        GameObject* pause = a.world->GetInstance<Menu>()->panelExitGame.Get();
        ASSERT_NE(pause, nullptr);
        a.world->input.QueueKey(KeyCode::Escape, true);
        rig.Step();
        a.world->input.QueueKey(KeyCode::Escape, false);
        rig.Step();
        ASSERT_TRUE(pause->activeSelf());
        GameObject* sub = nullptr;
        if (*opened) {
            GameObject* button = pause->FindDeep(opened);
            ASSERT_NE(button, nullptr);
            {
                World::Scope scope(*a.world);
                button->GetComponent<Button>()->Click();
            }
            rig.Step();
            auto* nav = a.world->FindObjectOfType<UINavigation>();
            ASSERT_TRUE(nav && nav->PanelOpen());
            sub = std::string(opened) == "ButtonMoveList" ? a.gm()->commandListPanel.Get()
                                                          : a.world->FindIncludingInactive("PanelSetting");
            ASSERT_TRUE(sub && sub->activeSelf());
        }
        Phone& b = rig.Add({1, 0, 2});
        ASSERT_TRUE(rig.RunUntil([&] { return OnlineRig::Playing(a) && OnlineRig::Playing(b); }));
        rig.Step();
        EXPECT_FALSE(pause->activeSelf());
        if (sub) {
            EXPECT_FALSE(sub->activeSelf()) << sub->name << " stays over the fight";
        }
        EXPECT_FALSE(a.world->FindObjectOfType<UINavigation>()->PanelOpen());
    }
}

// Online nothing pauses, but a panel that is open has the arrows, the keys and the pad: they move its
// focus ring and leave the fighter alone, until the panel closes.
TEST(MatchFlow, AnOpenPanelKeepsTheKeysFromTheFighter) {
    OnlineRig rig;
    auto [a, b] = rig.Meet();
    ASSERT_TRUE(rig.RunUntil([&] {
        CameraFollow* camera = a->gm()->FightCamera();
        return a->gm()->statusGame == StatusGame::Playing && camera && !camera->isReadyCamera;
    }));
    auto key = [&](KeyCode k, bool down) {
        a->world->input.QueueKey(k, down);
        rig.Step();
    };
    Player* fighter = a->mine();
    GameObject* moves = a->gm()->commandListPanel.Get();
    ASSERT_TRUE(fighter && moves);
    {
        World::Scope scope(*a->world);
        a->gm()->ShowCommandList();
    }
    rig.Step();
    ASSERT_TRUE(moves->activeSelf());
    for (KeyCode k : {KeyCode::RightArrow, KeyCode::LeftArrow}) {
        key(k, true);
        EXPECT_FALSE(fighter->isPressRight || fighter->isPressLeft) << "an arrow pressed on the move list";
        key(k, false);
    }
    key(KeyCode::E, true);
    EXPECT_FALSE(fighter->animator->GetBool("Evade")) << "a fight key pressed on the move list";
    key(KeyCode::E, false);
    key(KeyCode::PadB, true);  // closes the move list; that press is the panel's too
    key(KeyCode::PadB, false);
    EXPECT_FALSE(moves->activeSelf());
    key(KeyCode::RightArrow, true);
    EXPECT_TRUE(fighter->isPressRight) << "with the panel closed the arrow is the fighter's again";
    key(KeyCode::RightArrow, false);
    key(KeyCode::E, true);
    EXPECT_TRUE(fighter->animator->GetBool("Evade")) << "and so are the fight keys";
    EXPECT_FLOAT_EQ(a->world->time.timeScale, 1);
}

// Until the room is entered the status line is the connection state's name, a blank before each
// capital, with 0 to 3 " ." dots; then the label stops and the search line takes over. The ping
// label reads "PING: " and the round-trip time every frame.
TEST(Matchmaking, StatusLineAndPingLabel) {
    EXPECT_EQ(NetworkStatusLabel::SpacedName("ConnectedToMaster"), " Connected To Master");
    EXPECT_EQ(NetworkStatusLabel::SpacedName("Joined"), " Joined");
    OnlineRig rig;
    Phone& lone = rig.Add();
    auto* label = lone.world->FindObjectOfType<NetworkStatusLabel>();
    Text* ping = lone.world->Find("PingText")->GetComponent<Text>();
    ASSERT_TRUE(label && ping);
    std::set<std::string> states;
    while (!lone.net().InRoom() && states.size() < 20) {
        rig.Step();
        const std::string& line = lone.gm()->statusNetworkText->text;
        if (lone.net().InRoom()) break;
        std::string name = NetworkStatusLabel::SpacedName(ConnectionStateName(lone.net().connectionState()));
        ASSERT_EQ(line.rfind(name, 0), 0u) << line;
        std::string dots = line.substr(name.size());
        EXPECT_TRUE(dots == "" || dots == " ." || dots == " . ." || dots == " . . .") << line;
        states.insert(name);
        EXPECT_EQ(ping->text, "PING: " + std::to_string(lone.net().GetPing()));
    }
    EXPECT_GE(states.size(), 2u) << "the line follows the state";
    rig.Run(2);
    EXPECT_FALSE(label->enabled()) << "in the room the label stops";
    EXPECT_EQ(lone.gm()->statusGame, StatusGame::SearchingForPlayer);
    EXPECT_TRUE(lone.gm()->timeSearchingForPlayer->activeSelf());
    EXPECT_EQ(ping->text, "PING: " + std::to_string(lone.net().GetPing()));
}

// The online screens with the mouse: the back button and the exit panel while searching, the
// on-screen controls in the round, on both seats.
TEST(MatchFlow, EveryControlTakesThePointer) {
    OnlineRig rig;
    Phone& a = rig.Add({0, 0, 1});
    ASSERT_TRUE(rig.RunUntil([&] { return a.mine() != nullptr; }));
    rig.Run(90);  // past the scene's fade-in
    a.world->input.SetScreenSize(1280, 720);
    GameObject* back = a.gm()->buttonBackGO.Get();
    ASSERT_TRUE(back && back->activeInHierarchy());
    GameObject* hudCanvas = a.world->Find("HUDCanvas");
    ASSERT_NE(hudCanvas, nullptr);
    EXPECT_EQ(Unreachable(*a.world, hudCanvas), "") << "searching";
    {
        World::Scope scope(*a.world);
        ASSERT_TRUE(a.world->events().Click(*back));
    }
    rig.Step();
    GameObject* pause = a.world->GetInstance<Menu>()->panelExitGame.Get();
    ASSERT_TRUE(pause->activeSelf()) << "the back button opens the exit panel";
    EXPECT_EQ(Unreachable(*a.world, pause), "") << "the exit panel";
    {
        World::Scope scope(*a.world);
        ASSERT_TRUE(a.world->events().Click(*pause->FindDeep("ButtonResume")));
    }
    rig.Step();
    EXPECT_FALSE(pause->activeSelf());

    Phone& b = rig.Add({1, 0, 2});
    ASSERT_TRUE(rig.RunUntilFighting(a, b));
    for (Phone* p : {&a, &b}) {
        p->world->input.SetScreenSize(1280, 720);
        Player* fighter = p->mine();
        GameObject* right = p->gm()->dpadGO ? p->gm()->dpadGO->GetChild(3) : nullptr;
        ASSERT_TRUE(right);
        ASSERT_TRUE(p->world->events().PointerDown(*right));  // the pointer shows the controls
        rig.Step();
        EXPECT_TRUE(fighter->isPressRight);
        ASSERT_TRUE(p->world->events().PointerUp(*right));
        rig.Run(20);
        EXPECT_EQ(Unreachable(*p->world, p->world->Find("HUDCanvas")), "") << (p == &a ? "seat 0" : "seat 1");
    }
}

TEST(Matchmaking, KeyVersionAndKindsThatNeverMeet) {
    EXPECT_EQ(RandomMatchConnector::MatchmakingKey(0, 2), "KestruneTypeGame0SizeRoom2");
    OnlineRig rig;
    Phone& a = rig.Add();
    Phone& other = rig.Add();
    other.world->prefs.SetInt("TypeGame", 1);
    other.world->LoadSceneNow("GameplayOnline");  // reads the kind again
    ASSERT_TRUE(rig.RunUntil([&] { return a.net().InRoom() && other.net().InRoom(); }));
    rig.Run(120);
    EXPECT_EQ(a.net().PlayerCount(), 1);
    EXPECT_EQ(other.prefs().ModeGame2(), "KestruneTypeGame1SizeRoom2");
    auto* connector = a.world->FindObjectOfType<RandomMatchConnector>();
    ASSERT_NE(connector, nullptr);
    EXPECT_EQ(connector->VersionString(), "1.5");
    EXPECT_FALSE(connector->ConnectInUpdate) << "one attempt per scene";
}

TEST(Messages, BadNumbersFromTheNetworkAreLoggedAndIgnored) {
    OnlineRig rig;
    auto [a, b] = rig.Meet({0, 0, 2});
    a->gm()->SetStage_RPC(9);
    NetworkView& view = *a->mine()->networkView;
    view.RPC("SetIDStartPositionAndSkin", RpcTarget::All, {Value::Int(view.viewID), Value::Int(7), Value::String("x")});
    view.RPC("SetBoolAnimator", RpcTarget::All, {Value::Int(view.viewID), Value::Int(12345), Value::Bool(true)});
    rig.Run(20);
    for (Phone* p : {a, b}) {
        EXPECT_EQ(p->gm()->idStage, 2);
        EXPECT_TRUE(p->LogHas("stage 9 received"));
        EXPECT_TRUE(p->LogHas("seat 7"));
        EXPECT_TRUE(p->LogHas("parameter id 12345"));
        EXPECT_EQ(p->room()->listPlayer.size(), 2u);
    }
}

}  // namespace
}  // namespace kestrune::test
