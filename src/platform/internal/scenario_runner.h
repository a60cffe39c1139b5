// Scenario files: plain-text scripts that drive a World line by line (preferences, scenes, frames,
// keys, clicks, operations by name) and check reflected fields with `expect`. `kestrune scenario`
// and the tests run them through this one class, so a table of cases can live in a file.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/value.h"

namespace kestrune {

class World;
class Component;
class GameObject;

class ScenarioRunner {
public:
    ScenarioRunner(World& world, std::ostream& out);

    // Runs every line; returns false when a line could not be carried out or an expect failed.
    bool RunFile(const std::string& path);
    bool RunText(const std::string& text, const std::string& sourceName);

    int passed() const { return passed_; }
    int failed() const { return failed_; }

    // Commands the executable adds for the game (the runner knows no game class): `name` is the
    // line's first word, `words` the whole line.
    using Extension = std::function<bool(const std::vector<std::string>& words, std::string& error)>;
    void AddCommand(const std::string& name, Extension run);
    // Runs before every frame the runner steps (a computer pilot at the local fighter's controls).
    std::function<void(World&)> beforeFrame;

    // Window builds hook these: draw after every frame, and save a picture for `screenshot PATH`.
    std::function<void(World&)> afterFrame;
    std::function<bool(const std::string& path, std::string& error)> screenshot;

    static constexpr float kFrameTime = 1.0f / 60.0f;

    // Reads a dotted path ("GameManager.enemy.statusCharacter.currentHP", "HPBar/RectTransform.sizeDelta",
    // "Fighter/GameObject.activeSelf"); a vector's component is a last step .x, .y or .z
    // ("Player.rigidbody.velocity.x"). False with a reason when a step does not resolve.
    bool Read(const std::string& path, Value& out, std::string& error);
    bool Write(const std::string& path, const Value& value, std::string& error);

private:
    struct Resolved {
        Component* component = nullptr;
        GameObject* object = nullptr;  // set when the path ends at a game object
    };
    using Words = std::vector<std::string>;
    // One scenario command: its first word, its usage line, how many words it takes (command
    // included) and what carries it out.
    struct Command {
        const char* name;
        const char* usage;
        size_t minWords, maxWords;
        bool (ScenarioRunner::*run)(const Words& words, std::string& error);
    };
    static const Command kCommands[];

    bool RunLine(const Words& words, std::string& error);
    bool ResolveTarget(const std::string& target, Resolved& out, std::string& error);
    bool Step(Resolved& at, const std::string& step, Value& value, std::string& error);
    void StepFrames(int n);

    bool Seed(const Words& w, std::string& error);
    bool SetPref(const Words& w, std::string& error);
    bool LoadScene(const Words& w, std::string& error);
    bool Frames(const Words& w, std::string& error);
    bool Seconds(const Words& w, std::string& error);
    bool TimeScale(const Words& w, std::string& error);
    bool Key(const Words& w, std::string& error);
    bool Click(const Words& w, std::string& error);
    bool Pointer(const Words& w, std::string& error);
    bool Call(const Words& w, std::string& error);
    bool Set(const Words& w, std::string& error);
    bool Dump(const Words& w, std::string& error);
    bool Screenshot(const Words& w, std::string& error);
    bool Expect(const Words& w, std::string& error);
    bool Until(const Words& w, std::string& error);

    World& world_;
    std::ostream& out_;
    std::string source_;
    int line_ = 0;
    int passed_ = 0;
    int failed_ = 0;
    bool expectFailed_ = false;  // the current line was an expect that did not hold
    std::vector<int> pendingKeyUps_;
    std::vector<std::pair<std::string, Extension>> extensions_;
};

// Splits one scenario line into words: double-quoted strings and bracketed lists stay whole, and
// `#` outside a string starts a comment. False with a reason on an unterminated string or list.
bool SplitScenarioLine(const std::string& line, std::vector<std::string>& words, std::string& error);
// A scenario VALUE: a number, true / false, null, a double-quoted string, a JSON list, or a bare word
// (an enumeration name, kept as a string).
bool ParseScenarioValue(const std::string& word, Value& out, std::string& error);
// The comparison of `expect`: OP is one of == != < <= > >= ~=.
bool CompareValues(const Value& found, const std::string& op, const Value& wanted, std::string& error);

}  // namespace kestrune
