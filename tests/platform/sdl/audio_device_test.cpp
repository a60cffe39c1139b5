// The audio device follows the audio model through the window's frame: a source's clip gets a
// mixer channel, volume and mute reach it, and stopping or destroying the source frees it.
// (The tests run on SDL's dummy audio driver: mixed, but not heard.)
#include <SDL_mixer.h>

#include <cmath>

#include "platform/audio_clip.h"
#include "platform/audio_source.h"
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

}  // namespace
}  // namespace kestrune::test
