// The loader refuses each kind of broken content with one message naming the file, the character
// (or stage) and the key: a table of edits, each applied to a copy of the shipped data folder.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "content_fixture.h"
#include "scenes/game_content.h"

namespace kestrune {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Each test works on its own throwaway copy of the shipped data folder, so the edits below never
// touch the real files. A row of the table names one file, a change to its parsed JSON and the
// text the refusal must contain. The main test first proves that the copy loads, then for each row
// saves the file's text, applies the change, loads the whole folder again, checks the message and
// puts the text back. That last step matters: without it a later row would meet an earlier row's
// fault. The small helpers find clips, events and windows by name, so that rows do not depend on
// positions in the animation files.
struct Broken {
    const char* what;
    const char* file;  // below the data folder
    std::function<void(json&)> edit;
    std::vector<std::string> expect;  // fragments of the message
};

// Non-const operator[] inserts null under a key it does not find, so pass a clip the file really
// holds. The reference points into doc, and what is written through it reaches the saved file.
json& Clip(json& doc, const char* clip) { return doc["clips"][clip]; }

// Gives the first event with that function name, by reference, so the row can change it in place.
// It throws when there is none: a row whose event was renamed in the shipped data then fails
// loudly instead of running without its edit.
json& EventOf(json& doc, const char* clip, const char* function) {
    for (json& e : Clip(doc, clip)["events"])
        if (e["function"] == function) return e;
    throw std::runtime_error(std::string("no event ") + function + " in " + clip);
}

// Removes all entries of the clip's list (key is "events" or "windows") whose field equals value,
// so no second Stop, for example, can keep the rule satisfied. Unlike EventOf and WindowOf it does
// not throw when nothing matches.
void Erase(json& doc, const char* clip, const char* key, const char* field, const char* value) {
    json& list = Clip(doc, clip)[key];
    // Erasing from a JSON array invalidates the iterator, so the loop goes on from the one erase
    // returns and asks for end() again on each pass.
    for (auto it = list.begin(); it != list.end();) it = (*it)[field] == value ? list.erase(it) : it + 1;
}

// The counterpart of EventOf for windows, matched by the child object they switch; it gives the
// first match and throws when there is none.
json& WindowOf(json& doc, const char* clip, const char* child) {
    for (json& w : Clip(doc, clip)["windows"])
        if (w["child"] == child) return w;
    throw std::runtime_error(std::string("no window ") + child + " in " + clip);
}

// Paths relative to the data folder; BrokenContent joins them to its own copy.
const char* kCorvin = "characters/00_corvin.json";
const char* kVesna = "characters/03_vesna.json";
const char* kCorvinClips = "animation/clips/00_corvin.json";
const char* kDefaultClips = "animation/clips/default.json";

// A new row should break one rule and leave the others satisfied, because the load gives one
// message and a second fault could be the one it reports. The lambdas capture nothing and get the
// whole parsed document.
std::vector<Broken> Cases() {
    return {
        // Character files: shape, names, stats, stars, combos, skins, paths.
        {"unknown key", kCorvin, [](json& j) { j["skinz"] = j["skins"]; }, {"00_corvin.json", "skinz", "unknown key"}},
        {"misspelt stat",
         kVesna,
         [](json& j) { j["StatusCharacter"]["maxHp"] = 1400; },
         {"03_vesna.json", "character 3 (Vesna Quill)", "StatusCharacter.maxHp", "no such field"}},
        {"heSo is not a template value",
         kVesna,
         [](json& j) { j["StatusCharacter"]["heSo"] = 2; },
         {"StatusCharacter.heSo"}},
        {"stat of the wrong kind",
         kVesna,
         [](json& j) { j["StatusCharacter"]["defense"] = "high"; },
         {"StatusCharacter.defense", "expected a number"}},
        {"insane defense",
         kVesna,
         [](json& j) { j["StatusCharacter"]["defense"] = 120; },
         {"character 3 (Vesna Quill)", "StatusCharacter.defense", "0 .. 95"}},
        {"HP against its stars",
         "characters/04_ogden.json",
         [](json& j) {
             // Both health values change together. With maxHP alone, currentHP would no longer
             // equal it and the full health rule, tested by its own row below, could answer
             // instead of the star rule.
             j["StatusCharacter"]["maxHP"] = 1400;
             j["StatusCharacter"]["currentHP"] = 1400;
         },
         {"character 4 (Ogden Marrow)", "StatusCharacter.maxHP", "5 HP stars"}},
        {"attack against its stars",
         kCorvin,
         [](json& j) { j["StatusCharacter"]["levelAttack"] = "Level1"; },
         {"character 0", "damagedAttack1 .. 10", "4 attack stars"}},
        {"not at full health",
         kCorvin,
         [](json& j) { j["StatusCharacter"]["currentHP"] = 100; },
         {"StatusCharacter.currentHP", "full health"}},
        {"action number out of range",
         kVesna,
         [](json& j) {
             // The 3 is within 1 .. 10 and only the 11 is not, so the message has to point at
             // element [1], not merely at the list.
             j["ListCombo"]["from2"] = {3, 11};
         },
         {"character 3 (Vesna Quill)", "ListCombo.from2[1]", "1 .. 10"}},
        {"empty from0",
         kCorvin,
         [](json& j) { j["ListCombo"]["from0"] = json::array(); },
         {"ListCombo.from0", "empty"}},
        {"chain too long",
         kCorvin,
         [](json& j) { j["ListCombo"]["from4"] = {5}; },
         {"ListCombo.from0", "longest chain from Attack1", "3 to 5"}},
        {"two attacks on one button",
         kCorvin,
         [](json& j) {
             // Both numbers are valid actions, which leaves the shared button as the only thing to
             // refuse.
             j["ListCombo"]["from1"] = {2, 3};
         },
         {"ListCombo.from1", "same button"}},
        {"chain loops", kCorvin, [](json& j) { j["ListCombo"]["from4"] = {1}; }, {"ListCombo.from4", "back into"}},
        {"missing list", kCorvin, [](json& j) { j["ListCombo"].erase("from7"); }, {"ListCombo.from7", "missing"}},
        {"too few skins", kCorvin, [](json& j) { j["skins"].erase(1); }, {"character 0", "skins", "at least 3"}},
        {"palette without a role",
         kCorvin,
         [](json& j) { j["skins"][0]["palette"].erase("hair"); },
         {"skins[0].palette.hair", "missing"}},
        {"bad colour",
         kCorvin,
         [](json& j) { j["skins"][1]["palette"]["metal"] = "silver"; },
         {"skins[1].palette.metal", "#rrggbb"}},
        {"clips outside the data folder",
         kCorvin,
         [](json& j) { j["clips"] = "../../etc/passwd"; },
         {"character 0", "clips", "inside the data folder"}},
        {"index taken twice", "characters/01_tamsin.json", [](json& j) { j["index"] = 0; }, {"index 0 is taken"}},
        {"unknown weapon part shape",
         kCorvin,
         [](json& j) { j["model"]["weapon"][0]["shape"] = "blob"; },
         {"model.weapon[0].shape", "blob"}},
        {"throw from an attack outside every chain",
         kVesna,
         [](json& j) { j["throwWeapon"]["attack"] = "Attack8"; },
         {"character 3"}},

        // Clips: events, windows, bones and the rules of each state.
        {"unknown event",
         kCorvinClips,
         [](json& j) { EventOf(j, "Attack1", "SetSwapDirection")["function"] = "SetSwapDirecton"; },
         {"00_corvin.json", "character 0 (Corvin Ashlock)", "clip \"Attack1\"", "SetSwapDirecton", "not an operation"}},
        {"event argument out of range",
         "animation/clips/03_vesna.json",
         [](json& j) { EventOf(j, "Attack7", "CreateThrowWeapon")["int"] = 2; },
         {"03_vesna.json", "clip \"Attack7\"", "CreateThrowWeapon takes 0 .. 1"}},
        {"event argument of the wrong kind",
         kCorvinClips,
         [](json& j) {
             json& e = EventOf(j, "Attack1", "SetIsAllowStartRun");
             // The whole number goes before the float comes in, so the event carries one argument
             // of the wrong kind and not two arguments.
             e.erase("int");
             e["float"] = 0.5;
         },
         {"clip \"Attack1\"", "SetIsAllowStartRun takes a whole number"}},
        {"window outside its clip",
         kCorvinClips,
         [](json& j) { WindowOf(j, "Attack2", "BoxDamaged")["end"] = 1.3; },
         {"00_corvin.json", "Attack2"}},
        {"window on a child that does not exist",
         kCorvinClips,
         [](json& j) { WindowOf(j, "Attack2", "BoxDamaged")["child"] = "BoxDamage"; },
         {"clip \"Attack2\"", "BoxDamage", "not a child"}},
        {"hit box behind the fighter",
         kCorvinClips,
         [](json& j) {
             // The offset is x, y, z, and the negative z is what places the box behind. Braces
             // around plain numbers make a JSON array.
             WindowOf(j, "Attack6", "BoxDamaged")["offset"] = {0, 1.2, -0.8};
         },
         {"clip \"Attack6\"", "behind the fighter"}},
        {"unknown bone",
         kCorvinClips,
         [](json& j) { Clip(j, "Attack3")["bones"][0]["bone"] = "Body/Tail"; },
         {"clip \"Attack3\"", "Body/Tail", "not a bone"}},
        {"clip missing for a state",
         kDefaultClips,
         [](json& j) { j["clips"].erase("Hit02"); },
         {"character 0", "Hit02"}},
        {"hit without a guard window",
         kCorvinClips,
         [](json& j) { Erase(j, "Attack4", "windows", "child", "BoxDefender"); },
         {"clip \"Attack4\"", "BoxDefender window"}},
        {"hit after the combo window",
         kCorvinClips,
         [](json& j) {
             // The hit now ends at 0.7, and the guard window's end moves to 0.8 with it, so the
             // guard does not close before the hit it covers and the combo window is the rule left
             // to break.
             WindowOf(j, "Attack1", "BoxDamaged")["end"] = 0.7;
             WindowOf(j, "Attack1", "BoxDefender")["end"] = 0.8;
         },
         {"clip \"Attack1\"", "after the combo window"}},
        {"lunge without a stop",
         kCorvinClips,
         [](json& j) { Erase(j, "Attack5", "events", "function", "Stop"); },
         {"clip \"Attack5\"", "Stop"}},
        {"knockdown attack without SetKnockdown",
         kCorvinClips,
         [](json& j) { Erase(j, "Attack8", "events", "function", "SetKnockdown"); },
         {"clip \"Attack8\"", "SetKnockdown before its hit"}},
        {"throw by a character without a weapon",
         kCorvinClips,
         [](json& j) {
             // Every inner pair starts with a string, so nlohmann builds an object with three keys
             // here, not an array. The argument 0 is within the allowed 0 .. 1, which leaves the
             // missing weapon as the fault.
             Clip(j, "Attack1")["events"].push_back({{"time", 0.3}, {"function", "CreateThrowWeapon"}, {"int", 0}});
         },
         {"clip \"Attack1\"", "no weapon to throw"}},
        {"cinematic camera left on",
         kCorvinClips,
         [](json& j) {
             // All the camera events are set to 1, the value that shows the cinematic camera, so
             // no 0 is left in the clip to bring the main camera back.
             for (json& e : Clip(j, "Skill")["events"])
                 if (e["function"] == "SetActiveCameraMain") e["int"] = 1;
         },
         {"clip \"Skill\"", "cinematic camera must end"}},
        {"slow motion left on",
         kCorvinClips,
         [](json& j) {
             // With each time scale event at 0.5, none is left that returns the clip to normal
             // speed.
             for (json& e : Clip(j, "Skill")["events"])
                 if (e["function"] == "SetTimeScale") e["float"] = 0.5;
         },
         {"clip \"Skill\"", "back to 1"}},
        {"run window never closed",
         kCorvinClips,
         [](json& j) {
             // Setting all of them to 0 removes the later event that the rule wants to follow the
             // first.
             for (json& e : Clip(j, "Attack9")["events"])
                 if (e["function"] == "SetIsAllowStartRun") e["int"] = 0;
         },
         {"clip \"Attack9\"", "never followed"}},
        {"block counted as a clean hit",
         kDefaultClips,
         [](json& j) { EventOf(j, "Block", "Hit")["int"] = 0; },
         {"default.json", "clip \"Block\"", "Hit 1"}},
        {"evade without its pass-through",
         "animation/clips/03_vesna.json",
         [](json& j) { Erase(j, "Evade", "events", "function", "SetLayerCollisionPlayerEnemy"); },
         {"clip \"Evade\"", "SetLayerCollisionPlayerEnemy 0"}},

        // The graph and the stages.
        {"opponent requests that are not triggers",
         "animation/graph_opponent.json",
         [](json& j) { j["triggers"].erase(j["triggers"].size() - 1); },
         {"graph_opponent.json", "Step Back", "trigger"}},
        {"a way out of Die",
         "animation/graph.json",
         [](json& j) {
             j["transitions"].push_back({{"from", "Die"}, {"to", "Idle"}, {"exitTime", 1.0}});
         },
         {"graph.json", "Die"}},
        {"walls inside the camera's reach",
         "stages.json",
         [](json& j) { j["stages"][2]["arena"]["right"] = 5; },
         {"stages.json", "stage 2 (Frostmere)", "camera"}},
        {"a stage too few", "stages.json", [](json& j) { j["stages"].erase(6); }, {"stages.json", "expected 7 stages"}},
        {"misspelt profile setting",
         "stages.json",
         [](json& j) { j["stages"][5]["profile"]["bloom"]["treshold"] = 1; },
         {"stages.json", "stages[5].profile", "treshold"}},
        {"overlapping star bands",
         "characters/shared.json",
         [](json& j) {
             // Only the band at index 2 is replaced, and the message has to name that index.
             j["starBands"]["maxHP"][2] = {1400, 1549};
         },
         {"shared.json", "starBands.maxHP[2]"}},

        // The music.
        {"a fight track that is not there",
         "music/music.json",
         [](json& j) { j["fight"][1] = "fight_gone.mid"; },
         {"fight_gone.mid", "cannot be opened"}},
        {"a fight without music",
         "music/music.json",
         [](json& j) { j["fight"] = json::array(); },
         {"music.json", "at least one"}},
        {"a track outside the music folder",
         "music/music.json",
         [](json& j) { j["menu"] = "../stages.json"; },
         {"music.json", "not the name of a file"}},
    };
}

// Fixture that owns one temporary copy of the data per test; edits and deletions in one test
// cannot reach another.
class BrokenContent : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id separates test programs running at the same time, and the counter
        // separates tests within one process: process 4321 would use kestrune_content_4321_0, then
        // kestrune_content_4321_1.
        static std::atomic<int> serial{0};
        dir = fs::path(::testing::TempDir()) /
              ("kestrune_content_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        // Process ids are reused, so a folder left by a killed run may carry this name. The
        // recursive copy has no overwrite option and would fail on files already there.
        fs::remove_all(dir);
        fs::copy(test::ShippedDataDir(), dir, fs::copy_options::recursive);
    }
    // GoogleTest calls this after a failed ASSERT in the test body too, so failures leave no
    // folder behind.
    void TearDown() override { fs::remove_all(dir); }

    // Parses the file, lets the row change it and writes it back. A failed ASSERT in here returns
    // from Edit only; the calling test goes on.
    void Edit(const std::string& file, const std::function<void(json&)>& edit) {
        fs::path path = dir / file;
        json doc;
        {
            // The inner block closes the reader before the same path is opened for writing.
            std::ifstream in(path);
            ASSERT_TRUE(in) << path;
            doc = json::parse(in);
        }
        // Runs before the output stream exists, since opening that stream empties the file. If a
        // helper throws here, the file keeps its text.
        edit(doc);
        std::ofstream out(path);
        out << doc.dump(1);
        ASSERT_TRUE(out.good()) << path;
    }

    fs::path dir;
};

// One test walks the whole table. The checks inside the loop are EXPECTs, so a failing row neither
// hides the rows after it nor skips the restore at the end of its pass.
TEST_F(BrokenContent, EachFaultIsRefusedWithOneClearMessage) {
    // The unedited copy loads: every refusal below comes from its own edit.
    Content content;
    std::string error;
    // An ASSERT, because if the plain copy were refused, the refusals further down would prove
    // nothing about their edits.
    ASSERT_TRUE(LoadGameContent(dir.string(), content, error)) << error;
    std::vector<std::pair<std::string, std::string>> originals;
    for (const Broken& b : Cases()) {
        // Adds the row's name to any failure inside the loop, which would otherwise show only the
        // shared line.
        SCOPED_TRACE(b.what);
        fs::path path = dir / b.file;
        std::ifstream in(path);
        // Keeps the raw text, so the restored file matches the shipped one and is not a
        // reformatted dump. The extra parentheses stop the compiler from reading this as a
        // function declaration.
        std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Edit(b.file, b.edit);
        // Drops the previous row's message, so its fragments cannot satisfy this row.
        error.clear();
        EXPECT_FALSE(LoadGameContent(dir.string(), content, error));
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // The fragments may come in any order; each one only has to occur somewhere in the
        // message.
        for (const std::string& fragment : b.expect) EXPECT_NE(error.find(fragment), std::string::npos) << error;
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the next row loads the folder.
        std::ofstream(path) << original;
    }
}

TEST_F(BrokenContent, MissingFilesAndFoldersAreNamed) {
    Content content;
    std::string error;
    // Nothing puts this file back, so the checks below run on a folder without stages.json.
    fs::remove(dir / "stages.json");
    EXPECT_FALSE(LoadGameContent(dir.string(), content, error));
    EXPECT_NE(error.find("stages.json"), std::string::npos) << error;
    // The folder does not exist at all; the message must name the path that was asked for.
    EXPECT_FALSE(LoadGameContent((dir / "nowhere").string(), content, error));
    EXPECT_NE(error.find("nowhere"), std::string::npos) << error;

    std::string resolved;
    // This folder exists but is only a part of the data, so existence alone must not be enough.
    // The message has to mention the --data option.
    EXPECT_FALSE(ResolveDataDir((dir / "animation").string(), resolved, error));
    EXPECT_NE(error.find("--data"), std::string::npos) << error;
    // Accepted although stages.json is gone: resolving picks the folder, and complaining about
    // that file is left to LoadGameContent.
    EXPECT_TRUE(ResolveDataDir(dir.string(), resolved, error)) << error;
    EXPECT_EQ(resolved, dir.string());
    EXPECT_TRUE(ResolveDataDir("", resolved, error)) << error;  // the tree the build came from
}

}  // namespace
}  // namespace kestrune
