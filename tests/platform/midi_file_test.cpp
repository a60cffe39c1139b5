// Reading MIDI files for the audio model: length through the tempo map, the bar, the channels with
// notes, and a clear refusal of damaged files; a music clip plays headless for exactly its length.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio_clip.h"
#include "platform/audio_source.h"
#include "platform/midi_file.h"
#include "platform/world.h"
#include "world_fixture.h"

namespace kestrune {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Chunk(const char* tag, const Bytes& body) {
    Bytes out(tag, tag + 4);
    uint32_t n = uint32_t(body.size());
    for (int shift : {24, 16, 8, 0}) out.push_back(uint8_t(n >> shift));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Format 1, 480 ticks a quarter: a conductor track (3/4, 120 bpm, then 60 bpm from tick 960) and
// a track with two notes on channel 10 and one (in running status) on channel 1, ending at 2880.
Bytes TwoTrackFile() {
    Bytes header = Chunk("MThd", {0, 1, 0, 2, 0x01, 0xe0});
    Bytes conductor = Chunk("MTrk", {0x00, 0xff, 0x58, 0x04, 3,    2,    24,   8,     // 3/4
                                     0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20,        // 500000 us
                                     0x87, 0x40, 0xff, 0x51, 0x03, 0x0f, 0x42, 0x40,  // +960: 1000000 us
                                     0x00, 0xff, 0x2f, 0x00});
    Bytes notes = Chunk("MTrk", {0x00, 0x99, 36,   100,  0x00, 38, 90,  // two drum notes, running status
                                 0x83, 0x60, 0x89, 36,   0,             // +480 note off
                                 0x00, 0x90, 60,   80,   0x00, 60, 0,   // a note on and its zero-velocity off
                                 0x92, 0x60, 0xff, 0x2f, 0x00});        // end at 480 + 2400 = 2880
    Bytes out = header;
    out.insert(out.end(), conductor.begin(), conductor.end());
    out.insert(out.end(), notes.begin(), notes.end());
    return out;
}

TEST(Midi, LengthFollowsTheTempoMap) {
    MidiSummary m;
    std::string error;
    ASSERT_TRUE(ReadMidi(TwoTrackFile(), m, error)) << error;
    EXPECT_EQ(m.format, 1);
    EXPECT_EQ(m.trackCount, 2);
    EXPECT_EQ(m.lengthTicks, 2880u);
    // 960 ticks at 0.5 s a quarter, then 1920 at 1 s a quarter.
    EXPECT_DOUBLE_EQ(m.lengthSeconds, 1.0 + 4.0);
    EXPECT_EQ(m.barTicks, 3u * 480u);
    EXPECT_EQ(m.notesPerChannel[9], 2);
    EXPECT_EQ(m.notesPerChannel[0], 1) << "a note-on of velocity 0 is a note-off";
    EXPECT_EQ(m.ChannelsWithNotes(), 2);
}

TEST(Midi, DamagedFilesAreRefusedWithAReason) {
    const Bytes good = TwoTrackFile();
    struct Case {
        const char* what;
        Bytes bytes;
        const char* error;
    };
    auto single = [](const Bytes& track) {
        Bytes out = Chunk("MThd", {0, 0, 0, 1, 0x01, 0xe0});
        Bytes t = Chunk("MTrk", track);
        out.insert(out.end(), t.begin(), t.end());
        return out;
    };
    Bytes noEnd = single({0x00, 0x90, 60, 80});
    Bytes longChunk = good;
    longChunk[14 + 7] += 100;  // the conductor's length runs past the file
    Bytes smpte = good;
    smpte[12] = 0xe7;
    Bytes tracks = good;
    tracks[11] = 3;
    Bytes strayData = single({0x00, 0x40, 0x40, 0x00, 0xff, 0x2f, 0x00});
    Bytes hugeDelta = single({0xff, 0xff, 0xff, 0xff, 0x00, 0xff, 0x2f, 0x00});
    Bytes shortMeta = single({0x00, 0xff, 0x51, 0x09, 0x07});
    const Case cases[] = {
        {"not MIDI", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "no MThd"},
        {"no end of track", noEnd, "no end-of-track"},
        {"chunk past the end", longChunk, "runs past the end"},
        {"SMPTE division", smpte, "SMPTE"},
        {"track count", tracks, "announces 3 tracks"},
        {"data byte first", strayData, "without a status"},
        {"five-byte delta", hugeDelta, "delta time"},
        {"meta past the track", shortMeta, "meta event"},
    };
    for (const Case& c : cases) {
        MidiSummary m;
        std::string error;
        EXPECT_FALSE(ReadMidi(c.bytes, m, error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

TEST(MusicClip, PlaysHeadlessForItsLengthWhateverThePitch) {
    std::string path = ::testing::TempDir() + "kestrune_music_test.mid";
    Bytes bytes = TwoTrackFile();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::string error;
    AudioClipPtr music = AudioClip::LoadMusic("theme", path, error);
    ASSERT_TRUE(music) << error;
    EXPECT_TRUE(music->isMusic());
    EXPECT_DOUBLE_EQ(music->length(), 5.0);

    World w;
    auto& source = w.CreateObject("Music").AddComponent<AudioSource>();
    source.playOnAwake = false;
    source.clip = music;
    source.pitch = 2;  // the synthesizer plays the file at its own tempo
    source.Play();
    test::StepFrames(w, 60 * 5 - 3);
    EXPECT_TRUE(source.isPlaying());
    test::StepFrames(w, 6);
    EXPECT_FALSE(source.isPlaying());

    EXPECT_FALSE(AudioClip::LoadMusic("gone", path + ".missing", error));
    EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
}

}  // namespace
}  // namespace kestrune
