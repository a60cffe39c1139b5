// A headless World stepped at 1/60 s, and a behaviour that records its lifecycle notices so a test
// can assert on their order.
#pragma once

#include <string>
#include <vector>

#include "platform/reflect.h"
#include "platform/world.h"

namespace kestrune::test {

constexpr float kFrame = 1.0f / 60.0f;

inline void StepFrames(World& w, int n) {
    for (int i = 0; i < n; ++i) w.Step(kFrame);
}

// Appends "<name>.<hook>" to a shared journal on every notice.
class Recorder : public Behaviour {
    KESTRUNE_COMPONENT(Recorder)
public:
    std::vector<std::string>* journal = nullptr;
    std::string label;
    int fixedSteps = 0;
    int updates = 0;

    void Note(const char* hook) {
        if (journal) journal->push_back(label + "." + hook);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { ++fixedSteps; }
    void Update() override {
        ++updates;
        Note("Update");
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationQuit() override { Note("OnApplicationQuit"); }
};

inline const TypeInfo& Recorder::StaticType() {
    static const TypeInfo t = DefineType<Recorder, Behaviour>(
        "Recorder", {Field("fixedSteps", &Recorder::fixedSteps), Field("updates", &Recorder::updates),
                     Field("label", &Recorder::label)});
    return t;
}

}  // namespace kestrune::test
