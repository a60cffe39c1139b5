// Reading what the audio model needs to know about a Standard MIDI File: its length in ticks and
// seconds (through its tempo map), its bar length, and which channels play notes. The device streams
// the file itself; headless, this length is how long the music "plays". Every length and index is
// checked against the bytes, so a damaged file gives a reason instead of a crash.
// Depends on the standard library only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrune {

struct MidiSummary {
    int format = 0;  // 0, 1 or 2
    int trackCount = 0;
    int ticksPerQuarter = 0;
    uint64_t lengthTicks = 0;               // the latest end of track
    double lengthSeconds = 0;               // through the tempo changes (120 bpm until the first one)
    uint64_t barTicks = 0;                  // from the first time signature (4/4 when there is none)
    std::array<int, 16> notesPerChannel{};  // note-ons with a velocity, per channel 0..15

    int ChannelsWithNotes() const;
};

// False with a reason (naming the track and byte where it went wrong) when the bytes are no MIDI file
// this reader understands: SMPTE time division, running past a chunk, or a length beyond 24 hours.
bool ReadMidi(const std::vector<uint8_t>& bytes, MidiSummary& out, std::string& error);
bool ReadMidiFile(const std::string& path, MidiSummary& out, std::string& error);

}  // namespace kestrune
