// The game's sound: the synthesized bank (every sound audible, within full scale, ending quietly and
// unlike the others), the menu music across the front-end scenes and its fade-out, the fight's sound
// player (its track, the effect sounds at the effects volume or none at 0) and the self-removing
// effect objects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "frontend/auto_destroy.h"
#include "frontend/fight_sounds.h"
#include "frontend/menu_sound.h"
#include "frontend/procedural_sounds.h"
#include "frontend/sound_gameplay.h"
#include "frontend/sound_manager.h"
#include "platform/audio_source.h"
#include "platform/audio_system.h"
#include "platform/game_object.h"
#include "state/game_prefs.h"
#include "support/fight_world.h"
#include "support/shared_sounds.h"
#include "support/shipped_content.h"

namespace kestrune::test {
namespace {

// Steps a plain World by the fixed test frame, for the test that runs the shipped game world
// instead of a FightWorld.
inline void StepFrames(World& w, int n) {
    for (int i = 0; i < n; ++i) w.Step(kFrame);
}

// Root mean square over the half-open range from..to. The end is clamped to the clip, so the
// default means "to the last sample", and an empty or reversed range gives 0 instead of dividing
// by zero. For example, samples 3 and 4 give sqrt((9 + 16) / 2), about 3.54.
double Rms(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

// How unlike two clips are: the energy of their difference over the larger clip's energy, the
// shorter one padded with silence (0 the same, about 1.4 unrelated noise of equal level).
double Unlikeness(const AudioClip& a, const AudioClip& b) {
    size_t n = std::max(a.samples.size(), b.samples.size());
    double diff = 0, ea = 0, eb = 0;
    for (size_t i = 0; i < n; ++i) {
        double x = i < a.samples.size() ? a.samples[i] : 0, y = i < b.samples.size() ? b.samples[i] : 0;
        diff += (x - y) * (x - y);
        ea += x * x;
        eb += y * y;
    }
    // With a = {3, 4} and b = {3}, the padded difference is {0, 4}: energy 16 over the larger
    // energy 25, so the result is 0.8. At least one clip must hold sound, or this is 0 / 0.
    return std::sqrt(diff / std::max(ea, eb));
}

TEST(SoundBank, EverySoundIsAudibleBoundedAndUnlikeTheOthers) {
    std::shared_ptr<const SoundBank> bank = SharedSounds();
    const std::vector<AudioClipPtr> all = bank->All();
    for (const AudioClipPtr& clip : all) {
        // Stops the test on a null clip, since everything below reads through it.
        ASSERT_TRUE(clip);
        SCOPED_TRACE(clip->name);
        EXPECT_EQ(clip->sampleRate, 44100);
        EXPECT_GT(clip->length(), 0.05);
        EXPECT_LT(clip->length(), 1.01);
        int peak = 0;
        // The samples are widened to int first, so -32768 counts as 32768 and fails the full-scale
        // limit too.
        for (int16_t v : clip->samples) peak = std::max(peak, std::abs(int(v)));
        EXPECT_GT(peak, 0.25 * 32767) << "audible";
        EXPECT_LT(peak, 32767) << "never at full scale, so never clipped";
        EXPECT_GT(Rms(clip->samples), 0.02 * 32767) << "more than a click";
        // The last 2 ms fade to nothing: a one-shot that stops dead clicks.
        size_t n = clip->samples.size();
        // At 44100 samples a second, 88 samples are just under 2 ms. Their level must stay below
        // about 328, half the minimum of about 655 asked of the whole clip.
        EXPECT_LT(Rms(clip->samples, n - 88), 0.01 * 32767);
        EXPECT_LT(std::abs(int(clip->samples.back())), 40);
    }
    // Unlikeness is symmetric, so each pair is compared once, and a clip never meets itself, which
    // would score 0. A score above 0.5 means the difference carries more than a quarter of the
    // larger clip's energy.
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j)
            EXPECT_GT(Unlikeness(*all[i], *all[j]), 0.5) << all[i]->name << " and " << all[j]->name;

    // Several variants of each fight effect, and a footstep loop whose seam does not click.
    EXPECT_GE(bank->hitLight.size(), 3u);
    EXPECT_GE(bank->hitHeavy.size(), 3u);
    EXPECT_GE(bank->block.size(), 3u);
    EXPECT_GE(bank->walkBack.size(), 3u);
    for (const auto& kind : bank->swing) EXPECT_GE(kind.size(), 3u);
    const auto& steps = bank->footsteps->samples;
    EXPECT_DOUBLE_EQ(bank->footsteps->length(), 1.0);
    // When the clip loops, its last sample is followed directly by its first, so the two must
    // nearly meet.
    EXPECT_LT(std::abs(int(steps.front()) - int(steps.back())), 40);
}

TEST(SoundBank, HeavyHitsAreLongerAndLowerThanLightOnes) {
    std::shared_ptr<const SoundBank> bank = SharedSounds();
    // Low-frequency share: the energy left after a crude 200 Hz low-pass over the total.
    auto lowShare = [](const AudioClip& c) {
        double low = 0, all = 0, y = 0;
        // The weight of a one-pole filter. At 44100 Hz it is about 0.028, so y closes 2.8% of its
        // gap to each new sample: slow swings get through and fast ones average out.
        const double a = 1 - std::exp(-2 * 3.14159265 * 200 / c.sampleRate);
        for (int16_t v : c.samples) {
            y += a * (v - y);
            low += y * y;
            all += double(v) * v;
        }
        return low / all;
    };
    // Every heavy variant is set against every light one, so even the shortest heavy hit must
    // outlast the longest light hit, whichever variants a fight picks.
    for (const AudioClipPtr& heavy : bank->hitHeavy)
        for (const AudioClipPtr& light : bank->hitLight) {
            EXPECT_GT(heavy->length(), light->length()) << heavy->name << " / " << light->name;
            EXPECT_GT(lowShare(*heavy), lowShare(*light)) << heavy->name << " / " << light->name;
        }
}

// ---- the menu music ----

int MenuSoundObjects(World& w) {
    // Counting the roots shows a duplicate left by a reload, which asking for the instance would
    // not.
    int n = 0;
    for (GameObject* root : w.RootObjects()) n += root->GetComponent<MenuSound>() ? 1 : 0;
    return n;
}

// Returns the id of the voice playing from this source, or 0 when there is none. The music test
// first checks that the id isn't 0; otherwise two missing voices would compare equal and pass for
// uninterrupted music.
uint64_t VoiceOf(World& w, const AudioSource* source) {
    for (const AudioVoice& v : w.audio().Voices())
        if (v.source.Get() == source) return v.id;
    return 0;
}

TEST(MenuSound, PlaysOnThroughTheFrontEndWithoutARestart) {
    std::unique_ptr<World> world = ShippedGameWorld();
    World::Scope scope(*world);
    world->LoadSceneNow("Menu");
    StepFrames(*world, 2);
    MenuSound* music = MenuSound::Instance();
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->audioSource);
    EXPECT_EQ(music->audioSource->clipName(), "menu_theme");
    uint64_t voice = VoiceOf(*world, music->audioSource.Get());
    EXPECT_NE(voice, 0u);
    // The list both changes scene and loads "Menu" on top of itself, so a plain reload must not
    // restart the music either.
    for (const char* scene : {"ReadyGame", "Menu", "Menu"}) {
        world->LoadSceneNow(scene);
        StepFrames(*world, 2);
        EXPECT_EQ(MenuSound::Instance(), music) << scene;
        EXPECT_EQ(MenuSoundObjects(*world), 1) << scene;
        EXPECT_EQ(VoiceOf(*world, music->audioSource.Get()), voice) << scene << ": the same voice plays on";
    }
}

// A bare fight world with only the menu music added. The volume is stored before the music object
// exists and one frame is run afterwards, so the player already follows the setting when a test
// begins.
struct MenuMusicWorld : FightWorld {
    MenuMusicWorld(float musicVolume) : FightWorld(FightKind::Bare) {
        GamePrefs(*world).SetBackgroundSoundVolume(musicVolume);
        std::string error;
        // 240000 samples at 8000 Hz make 30 seconds, far longer than these tests run, so the music
        // can't reach its end midway.
        clip = AudioClip::Create("theme", 8000, 1, std::vector<int16_t>(8000 * 30, 1000), error);
        AddMenuSound(*world, clip);
        Frames(1);
    }
    // Valid only while the music object exists; the fade test checks the instance again before
    // each use inside its loop.
    AudioSource& player() { return *MenuSound::Instance()->audioSource; }
    AudioClipPtr clip;
};

TEST(MenuSound, FollowsTheMusicSliderOnTheNextFrame) {
    MenuMusicWorld m(0.6f);
    EXPECT_FLOAT_EQ(m.player().volume, 0.6f);
    EXPECT_FLOAT_EQ(MenuSound::Instance()->temp, 0.6f);
    GamePrefs(*m.world).SetBackgroundSoundVolume(0.25f);
    // Storing the preference doesn't touch the player by itself; the new volume arrives when the
    // next frame runs.
    EXPECT_FLOAT_EQ(m.player().volume, 0.6f);
    m.Frames(1);
    EXPECT_FLOAT_EQ(m.player().volume, 0.25f);
    EXPECT_TRUE(m.player().isPlaying());
    GamePrefs(*m.world).SetBackgroundSoundVolume(0);
    m.Frames(1);
    EXPECT_TRUE(m.player().isPlaying()) << "silent music still plays";
}

TEST(MenuSound, DestroyFadesFromFullVolumeToSilenceInAFifthOfASecond) {
    MenuMusicWorld m(0.2f);
    MenuSound::Instance()->DestroyMenuSound();
    // No frame has been stepped yet, so the first fade step happens inside the call. It starts
    // from 1, not from the 0.2 set above, and takes off (1/60) / 0.2, about 0.083, which leaves
    // about 0.917.
    EXPECT_NEAR(m.player().volume, 1 - (1.0f / 60) / 0.2f, 1e-4f) << "first up to almost full";
    float last = m.player().volume;
    int frames = 0;
    while (MenuSound::Instance() && frames < 30) {
        m.Frames(1);
        ++frames;
        // The frame just stepped may have destroyed the music, so the instance is checked before
        // its volume is read. The variable then keeps the last volume seen while the object was
        // alive.
        if (MenuSound::Instance()) {
            EXPECT_LE(m.player().volume, last);
            last = m.player().volume;
        }
    }
    EXPECT_EQ(MenuSound::Instance(), nullptr);
    EXPECT_EQ(last, 0.0f) << "silent before it goes";
    // Each step removes a twelfth, so eleven frames after the call's own step reach 0 and another
    // destroys the object; the bound leaves one more for rounding.
    EXPECT_LE(frames, 13) << "gone within 0.2 s and the frame that destroys it";
    EXPECT_EQ(MenuSoundObjects(*m.world), 0);
}

// ---- the fight's sound player ----

struct FightSoundWorld : FightWorld {
    // Builds a bare fight with its sound player. The order matters: the volume is stored before
    // the player is added, the sounds are registered before their names are handed over, and the
    // last frame lets the player start.
    explicit FightSoundWorld(int framesBefore = 0, float musicVolume = 1) : FightWorld(FightKind::Bare) {
        Frames(framesBefore);  // the frame the scene starts on seeds the sound's draws
        GamePrefs(*world).SetBackgroundSoundVolume(musicVolume);
        std::string error;
        for (int i = 0; i < 3; ++i)
            tracks.push_back(
                AudioClip::Create("track" + std::to_string(i), 8000, 1, std::vector<int16_t>(8000 * 10, 500), error));
        names = RegisterFightSounds(*world, *SharedSounds(), tracks);
        AddSoundGameplay(*world, names);
        Frames(1);
    }
    std::vector<GameObject*> Made(const std::string& prefix) {
        std::vector<GameObject*> out;
        // Searching backwards from position 0 can match only at the start, so this is a "begins
        // with" test: "HitSound" finds names that start with it, not names that contain it further
        // on.
        for (GameObject* o : world->RootObjects())
            if (o->name.rfind(prefix, 0) == 0) out.push_back(o);
        return out;
    }
    std::vector<AudioClipPtr> tracks;
    FightSoundNames names;
};

TEST(SoundGameplay, EffectsPlayAtTheEffectsVolumeOrNotAtAll) {
    // The first field only labels failures, the second is the name prefix of the object the call
    // should make, and the third is the call itself.
    struct Case {
        const char* op;
        const char* made;
        void (SoundGameplay::*play)();
    };
    const Case cases[] = {
        {"PlayBlockSound", "BlockSound", &SoundGameplay::PlayBlockSound},
        {"PlaySwingSound", "SwingSound", &SoundGameplay::PlaySwingSound},
        {"PlayHitSound", "HitSound", &SoundGameplay::PlayHitSound},
        {"PlayWalkBackSound", "WalkBackSound", &SoundGameplay::PlayWalkBackSound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        // A fresh world for each case keeps the effect objects of one call out of the next one's
        // counts.
        FightSoundWorld f;
        SoundGameplay& sound = *SoundGameplay::Instance();
        GamePrefs(*f.world).SetEffectSoundVolume(0);
        size_t before = f.world->objectCount();
        (sound.*c.play)();
        EXPECT_EQ(f.world->objectCount(), before) << "volume 0: no object at all";

        GamePrefs(*f.world).SetEffectSoundVolume(0.5f);
        (sound.*c.play)();
        std::vector<GameObject*> made = f.Made(c.made);
        // Must stop here on a wrong count, because the first element is read next.
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0]->transform().position(), Vector3::Zero());
        AudioSource* player = made[0]->GetComponent<AudioSource>();
        ASSERT_NE(player, nullptr);
        EXPECT_FLOAT_EQ(player->volume, 0.5f);
        EXPECT_TRUE(player->isPlaying());
        GamePrefs(*f.world).SetEffectSoundVolume(1);
        EXPECT_FLOAT_EQ(player->volume, 0.5f) << "read when it starts";
        // One second is 60 frames, so the object must still be there after 59 and be gone after
        // 61.
        f.Frames(59);
        EXPECT_EQ(f.Made(c.made).size(), 1u);
        f.Frames(2);
        EXPECT_TRUE(f.Made(c.made).empty()) << "gone one second after it was made";
    }
}

TEST(SoundGameplay, PlaysOneRandomTrackAtTheMusicVolume) {
    std::set<std::string> heard;
    for (int run = 0; run < 12; ++run) {
        // The run number is also the number of frames stepped before the scene is set up, so the
        // twelve runs seed the track choice differently. With one fixed starting frame they could
        // all pick the same track.
        FightSoundWorld f(run, 0.4f);
        SoundGameplay& sound = *SoundGameplay::Instance();
        ASSERT_TRUE(sound.audioSource);
        EXPECT_TRUE(sound.audioSource->isPlaying());
        EXPECT_TRUE(sound.audioSource->loop);
        EXPECT_FLOAT_EQ(sound.audioSource->volume, 0.4f);
        EXPECT_EQ(f.Made("FightMusic").size(), 1u);
        heard.insert(sound.audioSource->clipName());
        GamePrefs(*f.world).SetBackgroundSoundVolume(0.9f);
        f.Frames(1);
        EXPECT_FLOAT_EQ(sound.audioSource->volume, 0.9f);
    }
    EXPECT_EQ(heard.size(), 3u) << "every track comes up";
}

TEST(SoundGameplay, SoundsLeaveTheFightsRandomNumbersAlone) {
    // The effects volume must not change how a fight plays out: the sound draws its own numbers.
    auto nextDraws = [](float effects) {
        FightSoundWorld f;
        GamePrefs(*f.world).SetEffectSoundVolume(effects);
        // At volume 0 these calls make nothing, while at volume 1 each one starts a hit sound. Had
        // picking a variant used the fight's generator, the two values drawn below would differ
        // between the two worlds.
        for (int i = 0; i < 20; ++i) SoundGameplay::Instance()->PlayHitSound();
        // A braced list is evaluated left to right, so the two draws are stored in the order they
        // were made.
        return std::vector<float>{f.world->random.Value(), f.world->random.Value()};
    };
    EXPECT_EQ(nextDraws(0), nextDraws(1));
}

TEST(SoundManager, ClicksIgnoreBothVolumes) {
    FightWorld m;
    m.world->LoadSceneNow("Menu");
    m.Frames(1);
    GamePrefs(*m.world).SetBackgroundSoundVolume(0.1f);
    GamePrefs(*m.world).SetEffectSoundVolume(0.0f);
    // Gives both new volumes a frame to take effect before the click, so a click that followed
    // either of them would show a gain below 1.
    m.Frames(1);
    SoundManager& sound = *SoundManager::Instance();
    sound.PlayClickRight();
    // Without this flag, a click that started no voice would skip the checks in the loop and the
    // test would pass.
    bool found = false;
    for (const AudioVoice& v : m.world->audio().Voices())
        if (v.source.Get() == sound.audioSource.Get()) {
            found = true;
            EXPECT_FLOAT_EQ(v.Gain(), 1.0f);
            EXPECT_EQ(v.clip->name, "ClickRight");
        }
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace kestrune::test
