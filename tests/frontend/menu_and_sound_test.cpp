// The menu controller's scene flow (fades, back key, returns to the main menu) and the run's sound
// manager (one per run, clicks, one-shots, mute), in the test World.
#include "frontend/menu.h"
#include "frontend/sound_manager.h"
#include "platform/advertising.h"
#include "platform/audio_source.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "support/fight_world.h"

namespace kestrune::test {
namespace {

// The frame stepped here lets the new scene's objects run once before the menu is looked up. It
// counts towards every later frame count, so callers start measuring after the scene's first
// frame.
Menu& Load(FightWorld& m, const std::string& scene) {
    m.world->LoadSceneNow(scene);
    m.Frames(1);
    Menu* menu = Menu::Instance();
    EXPECT_NE(menu, nullptr);
    return *menu;
}

// True while the shared click player is sounding, whatever clip it holds. It can't tell a new
// click from one still ringing, so a test that expects silence must stop the player first.
bool Clicked(FightWorld&) {
    SoundManager* sound = SoundManager::Instance();
    return sound && sound->audioSource && sound->audioSource->isPlaying();
}

TEST(Menu, FadesInFromBlackOverOneSecondOfScaledTime) {
    FightWorld m;
    Menu& menu = Load(m, "ReadyGame");
    Image& overlay = *menu.bgTranstation;
    // The first frame shows full black; the fade runs from the next one.
    EXPECT_TRUE(overlay.gameObject().activeSelf());
    EXPECT_EQ(overlay.color.a, 1);
    // At 60 frames a second, 30 frames are half of the one-second fade, so alpha goes from 1 to
    // 0.5.
    m.Frames(30);
    EXPECT_NEAR(overlay.color.a, 0.5f, 1e-3f);
    m.world->time.timeScale = 0;  // paused: the fade holds
    m.Frames(30);
    EXPECT_NEAR(overlay.color.a, 0.5f, 1e-3f);
    m.world->time.timeScale = 1;
    int frames = 0;
    // The cap of 100 frames turns an overlay that never switches off into a failed bound below,
    // not an endless loop.
    while (overlay.gameObject().activeSelf() && frames < 100) {
        m.Frames(1);
        ++frames;
    }
    // The other half second, then the frame that finds alpha 0 switches the overlay off.
    EXPECT_GE(frames, 31);
    EXPECT_LE(frames, 32);
    EXPECT_EQ(overlay.color.a, 0);
    EXPECT_EQ(m.world->graphics().quality.targetFrameRate, 300);
}

TEST(Menu, FadeOutLoadsOnTheFrameAfterTheOverlayIsOpaque) {
    FightWorld m;
    Menu& menu = Load(m, "ReadyGame");
    // The fade-in needs about 61 frames, so after 90 it is over and can't pull alpha down while
    // the fade-out raises it.
    m.Frames(90);
    menu.StartCoroutine(menu.TranstationEndScene(1, "Victory"));
    int frames = 0;
    float alphaBeforeLoad = 0;
    while (m.world->activeSceneName() == "ReadyGame" && frames < 200) {
        // Sampled before each step, so when the loop ends this still holds the alpha of the last
        // frame before the load. The menu is read only while its own scene is active.
        alphaBeforeLoad = menu.bgTranstation->color.a;
        m.Frames(1);
        ++frames;
    }
    EXPECT_EQ(m.world->activeSceneName(), "Victory");
    EXPECT_EQ(alphaBeforeLoad, 1);
    // About one second of frames to reach alpha 1 (float sums may need one more), then the load.
    EXPECT_GE(frames, 61);
    EXPECT_LE(frames, 62);
}

TEST(Menu, BackKeyOpensTheExitPanelOnceAndPausesOnlyTheFight) {
    struct Case {
        const char* scene;
        float timeScale;
    };
    // Each scene is paired with the time scale expected once the panel is open: 0 stops the fight,
    // 1 leaves the main menu running.
    for (const Case& c : {Case{"Gameplay", 0}, Case{"Menu", 1}}) {
        FightWorld m;
        Menu& menu = Load(m, c.scene);
        SCOPED_TRACE(c.scene);
        m.world->input.QueueKey(KeyCode::Escape, true);
        m.Frames(1);
        m.world->input.QueueKey(KeyCode::Escape, false);
        EXPECT_TRUE(menu.panelExitGame->activeSelf());
        EXPECT_EQ(m.world->time.timeScale, c.timeScale);
        EXPECT_TRUE(Clicked(m));
        // Silences the click of the first press; otherwise it would still be playing and hide
        // whether the second call adds one.
        SoundManager::Instance()->audioSource->Stop();
        menu.ButtonBack();  // already open: nothing at all, not even the click
        EXPECT_FALSE(Clicked(m));
    }
}

TEST(Menu, BackKeyIsLeftToTheOnlineMatch) {
    FightWorld m;
    // This scene gets a menu with a real, inactive exit panel, so the panel staying closed means
    // the key was ignored, not that there was nothing to open.
    m.world->scenes.Register({"GameplayOnline", -1, [](World& w) {
                                  AddRunServices(w);
                                  GameObject& panel = w.CreateObject("PanelExitGame");
                                  panel.SetActive(false);
                                  AddMenu(w, &panel);
                              }});
    Menu& menu = Load(m, "GameplayOnline");
    m.world->input.QueueKey(KeyCode::Escape, true);
    m.Frames(1);
    EXPECT_FALSE(menu.panelExitGame->activeSelf());
}

TEST(Menu, ReturningToTheMainMenuUnpausesFirstAndOnlyOneAsksForAnAdvert) {
    for (bool withAds : {true, false}) {
        FightWorld m;
        Menu& menu = Load(m, "Gameplay");
        m.world->time.timeScale = 0;
        if (withAds) menu.ReturnMainMenu();
        else menu.ReturnMainMenuNoAds();
        // Checked before any frame is stepped, so the unpausing has to happen inside the call
        // itself. The 62 frames below are the upper bound the fade-out test allows for a load.
        EXPECT_EQ(m.world->time.timeScale, 1);
        EXPECT_EQ(Advertising::Instance()->interstitialShows, withAds ? 1 : 0);
        EXPECT_TRUE(Clicked(m));
        m.Frames(62);
        EXPECT_EQ(m.world->activeSceneName(), "Menu");
    }
}

TEST(SoundManager, OneSurvivesEveryLoadAndKeepsServing) {
    FightWorld m;
    Load(m, "Menu");
    SoundManager* first = SoundManager::Instance();
    Advertising* ads = Advertising::Instance();
    EXPECT_EQ(ads->bannerRequests, 1);
    for (const char* scene : {"ReadyGame", "Gameplay", "Victory", "Menu"}) {
        Load(m, scene);
        EXPECT_EQ(SoundManager::Instance(), first) << scene;
        EXPECT_EQ(Advertising::Instance(), ads) << scene;
        int managers = 0;
        // The instance pointer alone would not reveal a second manager brought in by the new
        // scene, so the root objects are counted as well.
        for (GameObject* root : m.world->RootObjects()) managers += root->GetComponent<SoundManager>() ? 1 : 0;
        EXPECT_EQ(managers, 1) << scene;
    }
    // Four more loads add just one banner request to the first.
    EXPECT_EQ(ads->bannerRequests, 2);
    first->PlayClickWrong();
    EXPECT_EQ(first->audioSource->clipName(), "ClickWrong");
    first->PlayClickRight();
    EXPECT_EQ(first->audioSource->clipName(), "ClickRight");
    EXPECT_TRUE(first->audioSource->isPlaying());
}

TEST(SoundManager, OneShotsFollowMuteAndLastOneSecond) {
    FightWorld m;
    Load(m, "Menu");
    SoundManager& sound = *SoundManager::Instance();
    sound.Mute();
    sound.PlaySoundJump();
    GameObject* jump = m.world->Find("SoundJump");
    ASSERT_NE(jump, nullptr);
    EXPECT_TRUE(jump->GetComponent<AudioSource>()->mute);
    EXPECT_TRUE(sound.audioSource->mute);
    sound.Normal();
    sound.PlaySoundCoin();
    GameObject* coin = m.world->Find("SoundCoin");
    ASSERT_NE(coin, nullptr);
    EXPECT_FALSE(coin->GetComponent<AudioSource>()->mute);
    // Both one-shots were made with no frame between them, so they share an age: 59 frames is just
    // under one second and 61 just over.
    m.Frames(59);
    EXPECT_NE(m.world->Find("SoundJump"), nullptr);
    m.Frames(2);
    EXPECT_EQ(m.world->Find("SoundJump"), nullptr);
    EXPECT_EQ(m.world->Find("SoundCoin"), nullptr);
}

}  // namespace
}  // namespace kestrune::test
