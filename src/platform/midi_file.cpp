// Standard MIDI File walking: chunks, delta times, running status, meta events and the tempo map.
#include "platform/midi_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace kestrune {

namespace {

// Turns the bytes of a MIDI file into a short summary of length, bar size and notes per channel.
// The header is checked first, then the chunks are walked in file order, and each track adds its
// notes, its end tick and its tempo changes to shared results. Only after the last track is the
// length in ticks known, so the conversion to seconds comes at the end. A failed check stops the
// walk with a reason, and the summary may then be partly filled.
constexpr double kMaxSeconds = 24 * 3600;
constexpr uint32_t kDefaultTempo = 500000;  // microseconds per quarter: 120 bpm

// A cursor over one track's slice of the whole file. Its methods keep pos at or below end, which
// Skip relies on, and the caller must pass an end that lies inside the bytes.
struct Reader {
    const std::vector<uint8_t>& bytes;
    size_t pos;
    size_t end;

    bool Byte(uint8_t& b) {
        if (pos >= end) return false;
        b = bytes[pos++];
        return true;
    }
    bool Skip(uint64_t n) {
        // Compares with what is left instead of adding to pos, so a huge length cannot wrap round
        // and pass.
        if (n > end - pos) return false;
        pos += size_t(n);
        return true;
    }
    // A variable-length quantity: at most four bytes, seven bits each.
    bool Vlq(uint32_t& value) {
        value = 0;
        // The high bit marks that another byte follows. The bytes 0x81 0x48 give 1, then 1 * 128 +
        // 72 = 200. Four bytes fill at most 28 bits, so the shift loses nothing; a fourth byte
        // that still asks for more is an error.
        for (int i = 0; i < 4; ++i) {
            uint8_t b;
            if (!Byte(b)) return false;
            value = (value << 7) | (b & 0x7f);
            if (!(b & 0x80)) return true;
        }
        return false;
    }
};

uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | uint32_t(b[at + 3]);
}
uint16_t Be16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }

struct TempoChange {
    uint64_t tick;
    uint32_t microsPerQuarter;
};

bool ReadTrack(Reader r, int track, MidiSummary& out, std::vector<TempoChange>& tempos, bool& haveMeter,
               std::string& error) {
    auto fail = [&](const std::string& what) {
        // The position counts from the start of the file, not of the track, because the reader
        // indexes the whole byte vector. Tracks are numbered from 0.
        error = "track " + std::to_string(track) + ", byte " + std::to_string(r.pos) + ": " + what;
        return false;
    };
    uint64_t tick = 0;
    uint8_t status = 0;
    while (r.pos < r.end) {
        uint32_t delta;
        if (!r.Vlq(delta)) return fail("a delta time runs past the track");
        tick += delta;
        uint8_t b;
        if (!r.Byte(b)) return fail("an event is missing");
        if (b == 0xff) {
            uint8_t type;
            uint32_t length;
            if (!r.Byte(type) || !r.Vlq(length)) return fail("a meta event is cut short");
            // The payload start is kept before skipping, so the bytes are read only once Skip has
            // proved they lie inside the track.
            size_t at = r.pos;
            if (!r.Skip(length)) return fail("a meta event runs past the track");
            // End of track carries its own delta, so silence after the last note counts towards
            // the length. The longest track sets the total.
            if (type == 0x2f) {
                out.lengthTicks = std::max(out.lengthTicks, tick);
                return true;
            }
            if (type == 0x51) {
                if (length != 3) return fail("a tempo event is not three bytes");
                uint32_t micros = uint32_t(r.bytes[at]) << 16 | uint32_t(r.bytes[at + 1]) << 8 | r.bytes[at + 2];
                if (micros == 0) return fail("a tempo of zero");
                tempos.push_back({tick, micros});
            } else if (type == 0x58 && !haveMeter) {
                if (length < 2) return fail("a time signature is cut short");
                uint8_t numerator = r.bytes[at], denominatorPower = r.bytes[at + 1];
                if (numerator == 0 || denominatorPower > 6) return fail("an unplayable time signature");
                // With 480 ticks per quarter, 6/8 is stored as 6 and power 3: 480 * 4 * 6 = 11520,
                // shifted right by 3, gives 1440 ticks a bar.
                out.barTicks = uint64_t(out.ticksPerQuarter) * 4 * numerator >> denominatorPower;
                haveMeter = true;
            }
            status = 0;  // running status does not survive a meta or system event
            continue;
        }
        if (b == 0xf0 || b == 0xf7) {
            uint32_t length;
            if (!r.Vlq(length) || !r.Skip(length)) return fail("a system-exclusive event runs past the track");
            status = 0;
            continue;
        }
        uint8_t first;
        if (b & 0x80) {
            if (b >= 0xf0) return fail("system message " + std::to_string(b) + " inside a track");
            status = b;
            if (!r.Byte(first)) return fail("a channel event is cut short");
        } else {
            // Running status: a byte without the high bit is already the first data byte of
            // another event of the previous kind, so it must not be read again.
            if (!status) return fail("a data byte without a status");
            first = b;
        }
        uint8_t kind = status & 0xf0;
        uint8_t second = 0;
        // Program change (0xc0) and channel pressure (0xd0) carry one data byte, the other channel
        // events two.
        if (kind != 0xc0 && kind != 0xd0 && !r.Byte(second)) return fail("a channel event is cut short");
        // A note-on with velocity 0 means note off, so it is not counted.
        if (kind == 0x90 && second > 0) ++out.notesPerChannel[status & 0x0f];
    }
    return fail("the track has no end-of-track event");
}

}  // namespace

int MidiSummary::ChannelsWithNotes() const {
    return int(std::count_if(notesPerChannel.begin(), notesPerChannel.end(), [](int n) { return n > 0; }));
}

bool ReadMidi(const std::vector<uint8_t>& bytes, MidiSummary& out, std::string& error) {
    out = MidiSummary{};
    if (bytes.size() < 14 || !std::equal(bytes.begin(), bytes.begin() + 4, "MThd")) {
        error = "not a MIDI file (no MThd header)";
        return false;
    }
    uint32_t headerLength = Be32(bytes, 4);
    // The size was checked to be at least 14, so the subtraction cannot wrap.
    if (headerLength < 6 || headerLength > bytes.size() - 8) {
        error = "the MIDI header is cut short";
        return false;
    }
    out.format = Be16(bytes, 8);
    int declaredTracks = Be16(bytes, 10);
    uint16_t division = Be16(bytes, 12);
    if (out.format > 2) {
        error = "MIDI format " + std::to_string(out.format) + " (0, 1 or 2 are known)";
        return false;
    }
    if (division & 0x8000 || division == 0) {
        error = "SMPTE or zero time division (ticks per quarter note are supported)";
        return false;
    }
    out.ticksPerQuarter = division;
    out.barTicks = uint64_t(division) * 4;

    std::vector<TempoChange> tempos;
    bool haveMeter = false;
    // The first chunk is found through the stated header length, so a header longer than six bytes
    // is stepped over.
    size_t pos = 8 + headerLength;
    while (pos + 8 <= bytes.size()) {
        uint32_t length = Be32(bytes, pos + 4);
        if (length > bytes.size() - pos - 8) {
            error = "chunk at byte " + std::to_string(pos) + " runs past the end of the file";
            return false;
        }
        // Chunks of other kinds are skipped by their length and not counted as tracks.
        if (std::equal(bytes.begin() + std::ptrdiff_t(pos), bytes.begin() + std::ptrdiff_t(pos) + 4, "MTrk")) {
            if (!ReadTrack(Reader{bytes, pos + 8, pos + 8 + length}, out.trackCount, out, tempos, haveMeter, error))
                return false;
            ++out.trackCount;
        }
        pos += 8 + size_t(length);
    }
    if (pos != bytes.size()) {
        error = "stray bytes after the last chunk";
        return false;
    }
    if (out.trackCount != declaredTracks) {
        error = "the header announces " + std::to_string(declaredTracks) + " tracks, the file holds " +
                std::to_string(out.trackCount);
        return false;
    }

    // Seconds through the tempo map; format 1 keeps it in the first track, but any track may set it.
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    // Each stretch between changes is timed at the tempo in force before it. At 480 ticks per
    // quarter, 960 ticks at the default tempo last 1 s, and 960 more at 250000 last 0.5 s.
    double seconds = 0;
    uint64_t at = 0;
    uint32_t tempo = kDefaultTempo;
    for (const TempoChange& t : tempos) {
        // A change at or past the end affects nothing, and stopping here keeps the final
        // subtraction from going below zero.
        if (t.tick >= out.lengthTicks) break;
        seconds += double(t.tick - at) * tempo / (1e6 * out.ticksPerQuarter);
        at = t.tick;
        tempo = t.microsPerQuarter;
    }
    seconds += double(out.lengthTicks - at) * tempo / (1e6 * out.ticksPerQuarter);
    if (seconds > kMaxSeconds) {
        error = "the music lasts " + std::to_string(seconds) + " s (more than a day)";
        return false;
    }
    out.lengthSeconds = seconds;
    return true;
}

bool ReadMidiFile(const std::string& path, MidiSummary& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be opened";
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = path + ": cannot be read";
        return false;
    }
    if (!ReadMidi(bytes, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace kestrune
