// The audio model: clips, a source's play / stop / pause / one-shots, play on first enable, voices
// ending on unscaled time or with their source, and the changes a device backend polls.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/audio_clip.h"
#include "platform/audio_source.h"
#include "platform/audio_system.h"
#include "platform/world.h"
#include "world_fixture.h"

namespace kestrune {
namespace {

using test::StepFrames;

// Checks the audio model from two sides: what an AudioSource says about itself, and what a polling
// device learns from w.audio().TakeChanges(). Clip and Source build the fixtures; a test then
// calls the source, steps frames and polls. TakeChanges hands over the voices started, changed and
// stopped since the previous poll and clears them, so the place of a poll decides what later
// checks see. Voice ids tie a start to its later change or stop. Clip fills seconds * 8000 *
// channels samples with a constant, so 0.5 s in stereo is 8000 samples.
AudioClipPtr Clip(const char* name, double seconds, int channels = 1) {
    std::string error;
    auto clip = AudioClip::Create(name, 8000, channels,
                                  std::vector<int16_t>(size_t(seconds * 8000) * size_t(channels), 100), error);
    EXPECT_TRUE(clip) << error;
    return clip;
}

// The batch closes as the function returns, so the enable callbacks have run before the caller
// gets the source, and with playOnAwake it is already playing. Without the batch, clip and
// playOnAwake would be set too late for the first enable.
AudioSource& Source(World& w, const char* name, AudioClipPtr clip, bool playOnAwake = false) {
    World::BuildBatch batch(w);  // as a template builds it: fields first, then OnEnable
    auto& s = w.CreateObject(name).AddComponent<AudioSource>();
    s.clip = std::move(clip);
    s.playOnAwake = playOnAwake;
    return s;
}

bool Contains(const std::vector<uint64_t>& ids, uint64_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Nine samples divide evenly into three channels, so that row can fail only on the channel count;
// nine samples in two channels leave half a frame.
TEST(AudioClip, CreateChecksTheFormat) {
    struct Case {
        int rate, channels;
        size_t samples;
        const char* error;  // "" when valid
    };
    const Case cases[] = {
        {44100, 2, 88200, ""},
        {4000, 1, 10, "sample rate 4000 is outside 8000..192000"},
        {8000, 3, 9, "3 channels (1 or 2 are playable)"},
        {8000, 2, 9, "9 samples do not make whole stereo frames"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto clip = AudioClip::Create("hit", c.rate, c.channels, std::vector<int16_t>(c.samples), error);
        EXPECT_EQ(clip != nullptr, *c.error == 0) << c.rate << " " << c.channels;
        if (*c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
    // Length counts frames, not samples: 8000 samples / 2 channels / 8000 Hz = 0.5 s. Leaving out
    // the channels would give 1 s.
    EXPECT_DOUBLE_EQ(Clip("stereo", 0.5, 2)->length(), 0.5);
}

TEST(AudioSource, PlaysForTheClipLengthOnUnscaledTimeThenStops) {
    World w;
    AudioSource& s = Source(w, "Music", Clip("track", 0.5));
    EXPECT_FALSE(s.isPlaying());
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    AudioChanges c = w.audio().TakeChanges();
    ASSERT_EQ(c.started.size(), 1u);
    uint64_t first = c.started[0].id;
    EXPECT_EQ(c.started[0].clip->name, "track");

    w.time.timeScale = 0;  // the offline pause does not hold sounds
    StepFrames(w, 27);     // 0.45 s
    EXPECT_TRUE(s.isPlaying());
    // 31 frames in all, about 0.517 s, which passes the 0.5 s end.
    StepFrames(w, 4);
    EXPECT_FALSE(s.isPlaying());
    c = w.audio().TakeChanges();
    EXPECT_TRUE(Contains(c.stopped, first));
    EXPECT_TRUE(w.audio().Voices().empty());

    // Play while playing restarts under a new id; looping outlasts the clip; Stop ends it.
    s.loop = true;
    s.Play();
    // Polling here makes the voice known to the device, so the restart below has to report it as
    // stopped.
    uint64_t second = w.audio().TakeChanges().started.at(0).id;
    s.Play();
    c = w.audio().TakeChanges();
    ASSERT_EQ(c.started.size(), 1u);
    EXPECT_NE(c.started[0].id, second);
    EXPECT_NE(second, first);
    EXPECT_TRUE(Contains(c.stopped, second));
    EXPECT_TRUE(c.started[0].loop);
    StepFrames(w, 120);
    EXPECT_TRUE(s.isPlaying());
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(Contains(w.audio().TakeChanges().stopped, c.started[0].id));
}

TEST(AudioSource, OneShotsPauseAndLiveChangesReachTheDevice) {
    World w;
    AudioSource& s = Source(w, "Clicks", Clip("loop", 1));
    s.loop = true;
    s.volume = 0.8f;
    s.Play();
    s.PlayOneShot(Clip("coin", 0.25), 0.5f);
    AudioChanges c = w.audio().TakeChanges();
    ASSERT_EQ(c.started.size(), 2u);
    EXPECT_FALSE(c.started[0].oneShot);
    EXPECT_TRUE(c.started[1].oneShot);
    // The source's volume times the one-shot's own scale: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(c.started[1].volume, 0.4f);
    uint64_t main = c.started[0].id, shot = c.started[1].id;

    s.volume = 2;  // out of range: the voices clamp it
    s.mute = true;
    c = w.audio().TakeChanges();
    ASSERT_EQ(c.changed.size(), 2u);
    EXPECT_FLOAT_EQ(c.changed[0].volume, 1);
    // The source's volume is clamped before the one-shot's scale applies: 2 becomes 1, times 0.5
    // is 0.5. Clamping the product instead would give 1.
    EXPECT_FLOAT_EQ(c.changed[1].volume, 0.5f);
    EXPECT_EQ(c.changed[0].Gain(), 0);
    EXPECT_TRUE(w.audio().TakeChanges().changed.empty()) << "a change is reported once";

    StepFrames(w, 18);  // 0.3 s: the one-shot is over, the main clip plays on
    c = w.audio().TakeChanges();
    EXPECT_EQ(c.stopped, (std::vector<uint64_t>{shot}));
    EXPECT_TRUE(s.isPlaying());

    s.Pause();
    EXPECT_FALSE(s.isPlaying());
    c = w.audio().TakeChanges();
    ASSERT_EQ(c.changed.size(), 1u);
    EXPECT_TRUE(c.changed[0].paused);
    s.UnPause();
    EXPECT_TRUE(s.isPlaying());
    // Pausing keeps the voice: the same id goes on, with no stop and no new start.
    EXPECT_EQ(w.audio().Voices().at(0).id, main);

    // A one-shot that starts and ends between two polls never reaches the device.
    s.PlayOneShot(Clip("blip", 0.01));
    // This poll reports blip as started, so its end must be reported too. The tick starts after
    // the poll, and both are over within the two frames.
    w.audio().TakeChanges();
    s.PlayOneShot(Clip("tick", 0.01));
    StepFrames(w, 2);
    c = w.audio().TakeChanges();
    EXPECT_TRUE(c.started.empty());
    EXPECT_EQ(c.stopped.size(), 1u) << "only the reported blip";
}

TEST(AudioSource, PlayOnAwakeOnlyTheFirstTimeAndStopsWithItsObject) {
    World w;
    AudioSource& shown = Source(w, "Shown", Clip("hit", 5), true);
    EXPECT_TRUE(shown.isPlaying()) << "a sound template plays on creation";

    // The parent is inactive before the child exists, so closing the batch below does not enable
    // the child.
    GameObject& parent = w.CreateObject("Parent");
    parent.SetActive(false);
    AudioSource* hidden = nullptr;
    {
        World::BuildBatch batch(w);
        hidden = &w.CreateObject("Hidden", &parent).AddComponent<AudioSource>();
        hidden->clip = Clip("swing", 5);
    }
    EXPECT_FALSE(hidden->isPlaying());
    parent.SetActive(true);
    EXPECT_TRUE(hidden->isPlaying()) << "plays when first enabled";
    parent.SetActive(false);
    EXPECT_FALSE(hidden->isPlaying()) << "stops with its object";
    parent.SetActive(true);
    EXPECT_FALSE(hidden->isPlaying()) << "no second play on a later enable";

    w.log.SetEcho(false);
    hidden->SetEnabled(false);
    hidden->Play();
    EXPECT_FALSE(hidden->isPlaying());
    EXPECT_TRUE(w.log.Contains("cannot play while disabled"));

    // The first poll of this test. The voice of hidden came and went before it, so entry 0 belongs
    // to shown, whose 5 s clip still plays.
    uint64_t voice = w.audio().TakeChanges().started.at(0).id;
    w.Destroy(&shown.gameObject());
    // Destroy takes effect at the end of a frame, so the stop can be polled only after this step.
    StepFrames(w, 1);
    AudioChanges c = w.audio().TakeChanges();
    EXPECT_TRUE(Contains(c.stopped, voice));
    EXPECT_TRUE(w.audio().Voices().empty());
}

}  // namespace
}  // namespace kestrune
