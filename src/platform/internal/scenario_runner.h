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

    // Window builds hook these: draw after every frame, and save a picture for `screenshot PATH`.
    std::function<void(World&)> afterFrame;
    std::function<bool(const std::string& path, std::string& error)> screenshot;

    static constexpr float kFrameTime = 1.0f / 60.0f;

    // Reads a dotted path ("GameManager.enemy.statusCharacter.currentHP", "HPBar/RectTransform.sizeDelta",
    // "Fighter/GameObject.activeSelf"); false with a reason when a step does not resolve.
    bool Read(const std::string& path, Value& out, std::string& error);
    bool Write(const std::string& path, const Value& value, std::string& error);

private:
    struct Resolved {
        Component* component = nullptr;
        GameObject* object = nullptr;  // set when the path ends at a game object
    };
    bool RunLine(const std::vector<std::string>& words, std::string& error);
    bool ResolveTarget(const std::string& target, Resolved& out, std::string& error);
    bool Step(Resolved& at, const std::string& step, Value& value, std::string& error);
    void StepFrames(int n);
    bool Expect(const std::vector<std::string>& words, std::string& error, bool& failedExpect);

    World& world_;
    std::ostream& out_;
    std::string source_;
    int line_ = 0;
    int passed_ = 0;
    int failed_ = 0;
    std::vector<int> pendingKeyUps_;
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
