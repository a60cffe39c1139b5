// The shipped music: every track a real arrangement (drums on channel 10 and at least three other
// parts playing notes), 60 to 120 seconds long, ending on a bar line so it loops cleanly; and
// data/music/ is exactly what tools/gen_music.py writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "content/music_reader.h"
#include "platform/midi_file.h"

namespace kestrune::test {
namespace {

namespace fs = std::filesystem;

const std::string kData = std::string(KESTRUNE_SOURCE_DIR) + "/data";

// Reads in binary so no byte is translated. A file that cannot be opened gives an empty string and
// no error, which is why the caller checks existence separately.
std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(Music, EveryTrackIsAFullArrangementThatLoopsOnABarLine) {
    MusicSet music;
    std::string error;
    ASSERT_TRUE(ReadMusic(kData, music, error)) << error;
    // Must hold before the menu track joins the list, since the loop dereferences every clip.
    ASSERT_TRUE(music.menu);
    EXPECT_GE(music.fight.size(), 4u);
    std::vector<AudioClipPtr> all = music.fight;
    all.push_back(music.menu);
    for (const AudioClipPtr& clip : all) {
        SCOPED_TRACE(clip->name);
        MidiSummary midi;
        ASSERT_TRUE(ReadMidiFile(clip->musicPath, midi, error)) << error;
        EXPECT_GE(midi.lengthSeconds, 60);
        EXPECT_LE(midi.lengthSeconds, 120);
        EXPECT_DOUBLE_EQ(clip->length(), midi.lengthSeconds);
        // Compared in whole ticks, free of rounding: with bars of 1920 ticks, 76800 ticks are 40
        // bars and leave 0.
        EXPECT_EQ(midi.lengthTicks % midi.barTicks, 0u) << "ends on a bar line";
        // Channels are indexed from zero, so index 9 is channel 10.
        EXPECT_GT(midi.notesPerChannel[9], 200) << "drums";
        EXPECT_GE(midi.ChannelsWithNotes(), 4) << "drums, bass, harmony and a lead at least";
    }
}

TEST(Music, TheGeneratorWritesWhatIsCheckedIn) {
    // The process id keeps test programs running side by side apart; a leftover folder is removed
    // because stale files would be counted as generated.
    fs::path out = fs::path(::testing::TempDir()) / ("kestrune_music_" + std::to_string(::getpid()));
    fs::remove_all(out);
    std::string command = "python3 " KESTRUNE_SOURCE_DIR "/tools/gen_music.py --out " + out.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(out)) {
        ++files;
        fs::path shipped = fs::path(kData) / "music" / entry.path().filename();
        EXPECT_TRUE(fs::exists(shipped)) << shipped;
        // Compared inside EXPECT_TRUE so a failure does not dump two binary files into the
        // message.
        EXPECT_TRUE(Bytes(entry.path()) == Bytes(shipped))
            << entry.path().filename() << " differs: rerun tools/gen_music.py";
    }
    int shippedFiles = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(fs::path(kData) / "music")) ++shippedFiles;
    // The loop above proves each generated file has an identical shipped one, so equal counts
    // leave no room for an extra shipped file.
    EXPECT_EQ(files, shippedFiles) << "data/music holds a file the generator does not write";
    fs::remove_all(out);
}

}  // namespace
}  // namespace kestrune::test
