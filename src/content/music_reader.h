// Reading the game's music list, music/music.json: which MIDI file is the menu theme and which are
// the fight tracks. Each file is opened and checked once here (a damaged file stops the start-up
// with its name), and becomes a music clip named after its file.
// Depends on json_reader.h and audio_clip.h.
#pragma once

#include <string>
#include <vector>

#include "platform/audio_clip.h"

namespace kestrune {

struct MusicSet {
    AudioClipPtr menu;
    std::vector<AudioClipPtr> fight;  // at least one
};

bool ReadMusic(const std::string& dataDir, MusicSet& out, std::string& error);

}  // namespace kestrune
