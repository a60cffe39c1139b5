// Cross-file content rules.
#include "content/content_validator.h"

#include <algorithm>
#include <cstdio>

#include "content/clip_rules.h"
#include "content/combo_rules.h"

namespace kestrune {

namespace {

// Checks the loaded content against the rules that span files and stops at the first broken one,
// leaving a single message in the caller's error string. ValidateContent takes the two graphs
// first, then the character count, the characters in index order, the shared start positions and
// last the stages. The order matters: the clip rules of a character dereference the local graph,
// which must have been found present by then. Fixed name lists give the vocabulary both graphs are
// held to, and small helpers put numbers and the character's identity into the messages.
std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

std::string Who(const CharacterDef& c) {
    return c.file + ": character " + std::to_string(c.index) + " (" + c.name + ")";
}

bool CheckGraph(const AnimatorController* graph, const char* what, bool opponent, std::string& error) {
    if (!graph) {
        error = std::string("animation graph \"") + what + "\" is missing";
        return false;
    }
    auto fail = [&](const std::string& why) {
        error = graph->source + ": " + why;
        return false;
    };
    const std::vector<std::string>& states = FighterStateNames();
    // Equal counts plus every listed name found mean the graph holds exactly these names, since
    // the list has no duplicates. An extra or doubled state is therefore refused here without
    // being looked for by name.
    if (graph->states.size() != states.size()) return fail("expected " + std::to_string(states.size()) + " states");
    for (const std::string& s : states)
        if (graph->FindState(s) < 0) return fail("no state \"" + s + "\"");
    const std::vector<std::string>& params = FighterParameterNames();
    if (graph->parameters.size() != params.size())
        return fail("expected the " + std::to_string(params.size()) + " parameters of the fighters");
    const std::vector<std::string>& triggers = OpponentTriggerNames();
    for (const std::string& p : params) {
        int i = graph->FindParameter(StringToHash(p));
        if (i < 0) return fail("no parameter \"" + p + "\"");
        // Only the opponent's graph may hold triggers, and only for the listed requests. "Run",
        // "Walk Back", "Gaurd" and "DefenseSkill" stay bools in both graphs.
        bool trigger = opponent && std::find(triggers.begin(), triggers.end(), p) != triggers.end();
        ParameterKind want = trigger ? ParameterKind::Trigger : ParameterKind::Bool;
        if (graph->parameters[size_t(i)].kind != want)
            return fail("parameter \"" + p + "\" must be a " + (trigger ? "trigger" : "bool"));
    }
    int die = graph->FindState("Die");
    // A transition from any state could also fire while "Die" is playing, so such a transition is
    // accepted only when it leads into "Die" itself. The state loop above has already found "Die",
    // so its index is valid here.
    for (const AnimatorTransition& t : graph->transitions)
        if (t.from == die || (t.from == AnimatorTransition::kAnyState && t.to != die))
            return fail("\"Die\" must never be left (no transition from it or from any state)");
    return true;
}

// Goes from the plain limits of single stats to the relations between stats, then to the star
// bands and the speeds, so a wildly wrong number is reported as out of range before it is compared
// with a star rating.
bool CheckStats(const Content& content, const CharacterDef& c, std::string& error) {
    auto fail = [&](const std::string& key, const std::string& why) {
        error = Who(c) + ": " + key + ": " + why;
        return false;
    };
    struct Bound {
        const char* field;
        float lo, hi;
    };
    const Bound bounds[] = {{"maxHP", 500, 5000},
                            {"maxMana", 100, 500},
                            {"defense", 0, 95},
                            {"damagedSkillNormal", 1, 300},
                            {"damagedSkillKnockdown", 1, 800},
                            {"forceHitSkill", 0, 5000}};
    // Both limits are allowed values: a defense of 95 passes and 96 fails.
    for (const Bound& b : bounds) {
        float v = c.Stat(b.field);
        if (v < b.lo || v > b.hi)
            return fail(std::string("StatusCharacter.") + b.field,
                        Num(v) + " is outside " + Num(b.lo) + " .. " + Num(b.hi));
    }
    // The stat names are put together from the attack number, "damagedAttack1" to
    // "damagedAttack10". Damage must be at least 1, while a force of 0 is accepted for an attack
    // that does not push.
    for (int n = 1; n <= 10; ++n) {
        std::string d = "damagedAttack" + std::to_string(n), f = "forceHitAttack" + std::to_string(n);
        if (c.Stat(d) < 1 || c.Stat(d) > 300)
            return fail("StatusCharacter." + d, Num(c.Stat(d)) + " is outside 1 .. 300");
        if (c.Stat(f) < 0 || c.Stat(f) > 5000)
            return fail("StatusCharacter." + f, Num(c.Stat(f)) + " is outside 0 .. 5000");
    }
    if (c.Stat("currentHP") != c.Stat("maxHP"))
        return fail("StatusCharacter.currentHP", "a fighter starts at full health: set it to maxHP");
    if (c.Stat("currentMana") < 0 || c.Stat("currentMana") > c.Stat("maxMana"))
        return fail("StatusCharacter.currentMana", "must lie within 0 .. maxMana");
    const FighterShared& s = content.fighter;
    // Stars count from 1 and the bands from 0, so 3 HP stars read hpBands[2]. The ratings must lie
    // within the band table before this is called. Defense and attack use the same step.
    const Range& hp = s.hpBands[size_t(c.starsHP - 1)];
    if (!hp.Contains(c.Stat("maxHP")))
        return fail("StatusCharacter.maxHP", Num(c.Stat("maxHP")) + " does not match " + std::to_string(c.starsHP) +
                                                 " HP stars (" + Num(hp.lo) + " .. " + Num(hp.hi) + ")");
    const Range& def = s.defenseBands[size_t(c.starsDefense - 1)];
    if (!def.Contains(c.Stat("defense")))
        return fail("StatusCharacter.defense", Num(c.Stat("defense")) + " does not match " +
                                                   std::to_string(c.starsDefense) + " defense stars (" + Num(def.lo) +
                                                   " .. " + Num(def.hi) + ")");
    const Range& atk = s.attackBands[size_t(c.starsAttack - 1)];
    // The attack stars are matched against one figure for the whole character, not attack by
    // attack, so a strong blow can be offset by weaker ones.
    float hit = c.EffectiveHitDamage();
    if (!atk.Contains(hit))
        return fail("StatusCharacter.damagedAttack1 .. 10", "heSo x mean damage " + Num(hit) + " does not match " +
                                                                std::to_string(c.starsAttack) + " attack stars (" +
                                                                Num(atk.lo) + " .. " + Num(atk.hi) + ")");
    if (c.speedRun < 2 || c.speedRun > 20) return fail("fighter.speedRun", Num(c.speedRun) + " is outside 2 .. 20");
    // Walking back must be strictly slower: a run speed of 5 allows 1 up to just under 5.
    if (c.speedWalkBack < 1 || c.speedWalkBack >= c.speedRun)
        return fail("fighter.speedWalkBack", "must be at least 1 and below speedRun");
    return true;
}

}  // namespace

// Spelling and spaces count, because CheckGraph looks these names up as they stand; renaming one
// means renaming the state in both graph files. The list is built on the first call and lives on,
// so the reference stays valid.
const std::vector<std::string>& FighterStateNames() {
    static const std::vector<std::string> names = {"Idle",      "Run",     "Walk Back",     "Attack1",      "Attack2",
                                                   "Attack3",   "Attack4", "Attack5",       "Attack6",      "Attack7",
                                                   "Attack8",   "Attack9", "Attack10",      "Skill",        "Evade",
                                                   "Step Back", "Gaurd",   "Block",         "DefenseSkill", "Hit01",
                                                   "Hit02",     "Hit03",   "Hit Knockdown", "Get Up",       "Die"};
    return names;
}

// Not every state has a parameter: "Attack10", "Block", the hits, "Get Up" and "Die" are states
// without one.
const std::vector<std::string>& FighterParameterNames() {
    static const std::vector<std::string> names = {
        "Run",     "Walk Back", "Attack1", "Attack2", "Attack3", "Attack4",   "Attack5", "Attack6",
        "Attack7", "Attack8",   "Attack9", "Skill",   "Evade",   "Step Back", "Gaurd",   "DefenseSkill"};
    return names;
}

// Each name must also be in FighterParameterNames, since CheckGraph walks that list and would
// never look at a trigger missing from it.
const std::vector<std::string>& OpponentTriggerNames() {
    static const std::vector<std::string> names = {"Attack1", "Attack2", "Attack3", "Attack4", "Attack5", "Attack6",
                                                   "Attack7", "Attack8", "Attack9", "Skill",   "Evade",   "Step Back"};
    return names;
}

// The clip rules run only once the character's own data has passed. content.localController must
// not be null; ValidateContent makes sure of that with CheckGraph before it comes here.
bool ValidateCharacter(const Content& content, const CharacterDef& c, std::string& error) {
    return ValidateCharacterData(content, c, error) && CheckCharacterClips(c, *content.localController, error);
}

bool ValidateCharacterData(const Content& content, const CharacterDef& c, std::string& error) {
    if (!CheckStats(content, c, error)) return false;
    std::string key, why;
    // CheckCombos fills in the key and the reason, and the file and character are added here. It
    // also has to pass before ReachableAttacks walks the same lists below.
    if (!CheckCombos(c.combos, c.KnockdownAttack(), key, why)) {
        error = Who(c) + ": " + key + ": " + why;
        return false;
    }
    if (c.skins.size() < size_t(kMinSkins)) {
        error = Who(c) + ": skins: " + std::to_string(c.skins.size()) + " skins; every character has at least " +
                std::to_string(kMinSkins);
        return false;
    }
    // The thrown weapon is optional. When there is one, its attack must be reachable through some
    // combo chain, or the throw could never happen in a fight.
    if (c.throwWeapon && !ReachableAttacks(c.combos).count(c.throwWeapon->attack)) {
        error = Who(c) + ": throwWeapon.attack: Attack" + std::to_string(c.throwWeapon->attack) + " is in no chain";
        return false;
    }
    return true;
}

bool ValidateContent(const Content& content, std::string& error) {
    if (!CheckGraph(content.localController.get(), "graph", false, error) ||
        !CheckGraph(content.opponentController.get(), "graph_opponent", true, error))
        return false;
    // After CheckGraph both graphs have the same number of states, so it is the transition count
    // that can still differ here. Counts are compared, not the transitions one by one.
    if (content.opponentController->states.size() != content.localController->states.size() ||
        content.opponentController->transitions.size() != content.localController->transitions.size()) {
        error = content.opponentController->source + ": the opponent's graph must be the local one with triggers";
        return false;
    }
    if (content.characters.size() != size_t(kCharacterCount)) {
        error = content.dataDir + "/characters: expected " + std::to_string(kCharacterCount) + " characters, found " +
                std::to_string(content.characters.size());
        return false;
    }
    for (size_t i = 0; i < content.characters.size(); ++i) {
        const CharacterDef& c = content.characters[i];
        // Position and index must agree. This catches gaps and duplicates alike: indices 0, 1, 1
        // fail at position 2.
        if (c.index != int(i)) {
            error = c.file + ": index " + std::to_string(c.index) + " where " + std::to_string(i) + " was expected";
            return false;
        }
        if (!ValidateCharacter(content, c, error)) return false;
    }
    const FighterShared& f = content.fighter;
    // The mirror is exact: -2 with 2 passes, -2 with 2.5 fails. Written as a negated condition, it
    // also refuses a NaN.
    if (!(f.localStart.x < 0 && f.opponentStart.x > 0 && f.localStart.x == -f.opponentStart.x)) {
        error = content.dataDir +
                "/characters/shared.json: start: the local fighter stands at -x and the opponent at "
                "the mirrored +x (the online seats mirror the template position)";
        return false;
    }
    if (content.stages.size() != size_t(kStageCount)) {
        error = content.dataDir + "/stages.json: expected " + std::to_string(kStageCount) + " stages";
        return false;
    }
    for (const StageDef& s : content.stages) {
        std::string who = content.dataDir + "/stages.json: stage " + std::to_string(s.index) + " (" + s.name + ")";
        if (s.arenaLeft > -kCameraLimitX || s.arenaRight < kCameraLimitX) {
            error = who + ": arena: the walls stand beyond the camera's reach (x " + Num(-kCameraLimitX) + " .. " +
                    Num(kCameraLimitX) + ")";
            return false;
        }
        // Half the body's width counts too, and touching a wall is already outside. A start at
        // -6.2 with a width of 0.8 reaches -6.6 and fails against a wall at -6.5.
        if (f.localStart.x - f.bodySize.x / 2 <= s.arenaLeft || f.opponentStart.x + f.bodySize.x / 2 >= s.arenaRight) {
            error = who + ": arena: the fighters' start positions lie outside the walls";
            return false;
        }
    }
    return true;
}

}  // namespace kestrune
