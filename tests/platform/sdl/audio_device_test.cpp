// The audio device follows the audio model through the window's frame: a source's clip gets a
// mixer channel, volume and mute reach it, and stopping or destroying the source frees it; a pitch
// plays a resampled chunk; a music clip drives the music stream. The resampling and the sound
// font search are checked on their own. (The tests run on SDL's dummy audio driver: mixed, but not
// heard.)
#include <SDL_mixer.h>

#include <cmath>
#include <set>

#include "platform/audio_clip.h"
#include "platform/audio_source.h"
#include "platform/audio_system.h"
#include "platform/sdl/pitch_resample.h"
#include "platform/sdl/sound_font.h"
#include "render_fixture.h"

namespace kestrune::test {
namespace {

AudioClipPtr Tone(double seconds) {
    const int rate = 22050;
    std::vector<int16_t> pcm(size_t(seconds * rate));
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(8000 * std::sin(double(i) * 0.1));
    std::string error;
    AudioClipPtr clip = AudioClip::Create("tone", rate, 1, std::move(pcm), error);
    EXPECT_TRUE(clip) << error;
    return clip;
}

// The channels playing now and the volume of the first.
int Playing(int* volume = nullptr) {
    int n = 0;
    for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
        if (Mix_Playing(ch) && !Mix_Paused(ch)) {
            if (n++ == 0 && volume) *volume = Mix_Volume(ch, -1);
        }
    return n;
}

class AudioDeviceTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (HasFatalFailure()) return;
        Mix_HaltChannel(-1);  // whatever an earlier test left playing in this process
        AddCamera();
    }
};

TEST_F(AudioDeviceTest, SourcesDriveMixerChannels) {
    if (Mix_QuerySpec(nullptr, nullptr, nullptr) == 0) GTEST_FAIL() << "no audio device, even the dummy one";
    GameObject& o = world->CreateObject("Speaker");
    AudioSource& s = o.AddComponent<AudioSource>();
    s.playOnAwake = false;
    s.clip = Tone(3);
    s.volume = 0.5f;
    Render();
    EXPECT_EQ(Playing(), 0);

    s.Play();
    Render();
    int volume = -1;
    EXPECT_EQ(Playing(&volume), 1);
    EXPECT_EQ(volume, MIX_MAX_VOLUME / 2);

    s.mute = true;
    Render();
    EXPECT_EQ(Playing(&volume), 1);
    EXPECT_EQ(volume, 0) << "muted";
    s.mute = false;

    s.PlayOneShot(Tone(3), 1);
    Render();
    EXPECT_EQ(Playing(), 2) << "a one-shot over the clip";

    s.Stop();
    Render();
    EXPECT_EQ(Playing(), 0);

    s.Play();
    Render();
    EXPECT_EQ(Playing(), 1);
    world->Destroy(&o);
    Render();  // the frame ends with the destruction; the next render syncs
    Render();
    EXPECT_EQ(Playing(), 0) << "a destroyed source stops";
}

// The chunk playing on the only busy channel, or null.
Mix_Chunk* PlayingChunk() {
    for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
        if (Mix_Playing(ch)) return Mix_GetChunk(ch);
    return nullptr;
}

TEST_F(AudioDeviceTest, PitchPlaysAResampledChunk) {
    GameObject& o = world->CreateObject("Speaker");
    AudioSource& s = o.AddComponent<AudioSource>();
    s.playOnAwake = false;
    s.clip = Tone(2);
    s.Play();
    Render();
    ASSERT_NE(PlayingChunk(), nullptr);
    const Uint32 normal = PlayingChunk()->alen;

    s.Stop();
    s.pitch = 2;
    s.Play();
    Render();
    ASSERT_NE(PlayingChunk(), nullptr);
    EXPECT_NEAR(double(PlayingChunk()->alen), normal / 2.0, 8) << "twice as fast: half as long";

    // Slowing down while it plays carries on from where the voice is, in the slower chunk.
    for (int i = 0; i < 30; ++i)
        world->Step(1.0f / 60);  // 0.5 s of unscaled time: a full second of the clip at pitch 2
    s.pitch = 0.5f;
    Render();
    EXPECT_EQ(Playing(), 1);
    ASSERT_NE(PlayingChunk(), nullptr);
    ASSERT_EQ(world->audio().Voices().size(), 1u);
    double left = 1 - world->audio().Voices()[0].position / 2;  // of the clip, about half
    EXPECT_GT(left, 0.4);
    EXPECT_NEAR(double(PlayingChunk()->alen), normal * 2.0 * left, normal * 0.01) << "the rest of the clip, slowed";

    s.pitch = 0;  // holds the sound where it is
    Render();
    EXPECT_EQ(Playing(), 0);
}

TEST_F(AudioDeviceTest, MusicClipsDriveTheMusicStream) {
    ASSERT_FALSE(FindSoundFont().empty()) << "no General MIDI sound font (install timgm6mb-soundfont)";
    std::string error;
    AudioClipPtr music =
        AudioClip::LoadMusic("menu_theme", std::string(KESTRUNE_SOURCE_DIR) + "/data/music/menu_theme.mid", error);
    ASSERT_TRUE(music) << error;
    GameObject& o = world->CreateObject("Music");
    AudioSource& s = o.AddComponent<AudioSource>();
    s.playOnAwake = false;
    s.loop = true;
    s.clip = music;
    s.volume = 0.25f;
    s.Play();
    Render();
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    const int quarter = Mix_VolumeMusic(-1);
    EXPECT_GT(quarter, 0);
    EXPECT_EQ(Playing(), 0) << "music takes no mixer channel";

    s.volume = 1;
    Render();
    EXPECT_NEAR(Mix_VolumeMusic(-1), 4 * quarter, 2) << "the stream follows the source's volume";
    world->Destroy(&o);
    Render();
    Render();
    EXPECT_EQ(Mix_PlayingMusic(), 0) << "the music's source is gone";
}

TEST(PitchResample, SpeedChangesLengthAndKeepsTheWaveform) {
    const std::vector<int16_t> ramp = {0, 100, 200, 300, 400, 500, 600, 700};
    EXPECT_EQ(ResamplePcm(ramp, 1, 1), ramp);
    EXPECT_EQ(ResamplePcm(ramp, 1, 2), (std::vector<int16_t>{0, 200, 400, 600}));
    std::vector<int16_t> slow = ResamplePcm(ramp, 1, 0.5f);
    ASSERT_EQ(slow.size(), 16u);
    EXPECT_EQ(slow[1], 50) << "between two samples: interpolated";
    EXPECT_EQ(slow.back(), 700) << "the last frames hold the last sample";
    // Stereo frames stay paired: left and right are resampled apart.
    const std::vector<int16_t> stereo = {0, -10, 100, -110, 200, -210, 300, -310};
    EXPECT_EQ(ResamplePcm(stereo, 2, 2), (std::vector<int16_t>{0, -10, 200, -210}));
    EXPECT_EQ(ResamplePcm(ramp, 1, 1000).size(), 1u) << "held at the fastest speed";

    EXPECT_EQ(DevicePitch(1.003f), 1.0f) << "inaudible";
    EXPECT_EQ(DevicePitch(-2), 2.0f);
    EXPECT_EQ(DevicePitch(0.01f), kMinPitch);
    EXPECT_EQ(DevicePitch(50), kMaxPitch);
}

TEST(SoundFont, EnvironmentFirstThenTheUsualPlaces) {
    const std::vector<std::string> defaults = {"/usr/a.sf2", "/usr/b.sf2"};
    struct Case {
        std::string env;
        std::set<std::string> present;
        std::string found;
    };
    const Case cases[] = {
        {"", {"/usr/a.sf2", "/usr/b.sf2"}, "/usr/a.sf2"},
        {"", {"/usr/b.sf2"}, "/usr/b.sf2"},
        {"/home/x.sf2", {"/home/x.sf2", "/usr/a.sf2"}, "/home/x.sf2"},
        {"/gone.sf2:/home/y.sf2;/home/z.sf2", {"/home/z.sf2", "/home/y.sf2"}, "/home/y.sf2"},
        {"/gone.sf2", {"/usr/b.sf2"}, "/usr/b.sf2"},
        {"::;", {}, ""},
        {"/gone.sf2", {}, ""},
    };
    for (const Case& c : cases) {
        auto readable = [&](const std::string& p) { return c.present.count(p) > 0; };
        EXPECT_EQ(FindSoundFont(c.env, defaults, readable), c.found) << "SDL_SOUNDFONTS=" << c.env;
    }
}

}  // namespace
}  // namespace kestrune::test
