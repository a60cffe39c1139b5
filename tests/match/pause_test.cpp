// The pause during a fade: the fade waits on scaled time, which the pause stops, so the panel must
// take real pointer clicks above the fade overlay and the back key must close it again.
#include <string>

#include "frontend/menu.h"
#include "match/game_manager.h"
#include "platform/image.h"
#include "platform/internal/event_system.h"
#include "platform/rect_transform.h"
#include "support/fight_world.h"

namespace kestrune::test {
namespace {

void TapKey(FightWorld& m, KeyCode key) {
    m.world->input.QueueKey(key, true);
    m.Frames(1);
    m.world->input.QueueKey(key, false);
}

// A mouse click where the button is drawn, through the same hit test as a real pointer.
void ClickOnScreen(FightWorld& m, const char* name) {
    GameObject* button = m.world->Find(name);
    ASSERT_NE(button, nullptr) << name;
    Rect r = m.world->events().ScreenRect(*button->GetComponent<RectTransform>());
    Vector2 centre{r.x + r.width / 2, r.y + r.height / 2};
    GameObject* hit = m.world->events().Raycast(centre);
    EXPECT_TRUE(hit == button || (hit && hit->transform().parent() == &button->transform()))
        << name << " is covered by " << (hit ? hit->name : std::string("nothing"));
    m.world->input.QueuePointer({PointerEvent::Type::Down, 0, centre});
    m.Frames(1);
    m.world->input.QueuePointer({PointerEvent::Type::Up, 0, centre});
    m.Frames(1);
}

TEST(PauseDuringAFade, PanelStaysUsableAndTheFadeGoesOn) {
    struct Case {
        const char* fade;
        bool fadeOut;    // the fade to the next round, else the round's own fade-in
        bool byBackKey;  // closed by Escape again, else by clicking RESUME
    };
    for (Case c : {Case{"fade-in", false, false}, Case{"fade-in", false, true}, Case{"fade-out", true, false},
                   Case{"fade-out", true, true}}) {
        SCOPED_TRACE(std::string(c.fade) + (c.byBackKey ? ", Escape again" : ", RESUME clicked"));
        FightWorld m;
        m.world->input.SetScreenSize(1920, 1080);
        m.world->prefs.SetString("ModeGame", "VersusComputer");
        m.world->LoadSceneNow("Gameplay");
        m.Frames(1);
        GameManager* gm = m.world->GetInstance<GameManager>();
        ASSERT_NE(gm, nullptr);
        if (c.fadeOut) {
            m.Seconds(4.8f);
            gm->timeGameplay = 0.01f;  // a time-out: three seconds later the fade to the next round
            m.Seconds(3.3f);
        } else {
            m.Seconds(0.3f);
        }
        Image* overlay = Menu::Instance()->bgTranstation.Get();
        ASSERT_TRUE(overlay && overlay->gameObject().activeSelf()) << "the fade is running";

        TapKey(m, KeyCode::Escape);
        m.Frames(1);
        GameObject* panel = Menu::Instance()->panelExitGame.Get();
        ASSERT_TRUE(panel->activeSelf());
        EXPECT_EQ(m.world->time.timeScale, 0);
        float alpha = overlay->color.a;
        m.Seconds(1);
        EXPECT_EQ(overlay->color.a, alpha) << "the pause holds the fade";

        if (c.byBackKey) TapKey(m, KeyCode::Escape);
        else ClickOnScreen(m, "ButtonResume");
        m.Frames(1);
        EXPECT_FALSE(panel->activeSelf());
        EXPECT_EQ(m.world->time.timeScale, 1);
        m.Seconds(1.2f);
        if (c.fadeOut) {
            ASSERT_NE(m.world->GetInstance<GameManager>(), gm) << "the next round loaded";
        } else {
            EXPECT_FALSE(overlay->gameObject().activeSelf()) << "the fade-in ended";
        }
    }
}

// EXIT, the pause panel's other way out, is just as reachable under a running fade.
TEST(PauseDuringAFade, ExitIsClickable) {
    FightWorld m;
    m.world->input.SetScreenSize(1920, 1080);
    m.world->prefs.SetString("ModeGame", "VersusComputer");
    m.world->LoadSceneNow("Gameplay");
    m.Seconds(0.3f);
    TapKey(m, KeyCode::Escape);
    m.Frames(1);
    ClickOnScreen(m, "ButtonExit");
    EXPECT_EQ(m.world->activeSceneName(), "Menu");
}

}  // namespace
}  // namespace kestrune::test
