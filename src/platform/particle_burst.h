// ParticleBurst: a one-off burst of sparks and a flash, for impacts. When it starts it throws
// `count` sparks from its object's origin in random directions (its own random numbers, so a burst
// never moves a simulation's draws); they slow down, fall and cool from `hotColor` to `color` over
// their life and are drawn as streaks along their motion, facing the camera. A flash disc and a
// shock ring swell and fade at the centre. Depends on effect_emitter.h and random.h.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/effect_emitter.h"
#include "platform/random.h"

namespace kestrune {

class ParticleBurst : public EffectEmitter {
    KESTRUNE_COMPONENT(ParticleBurst)
public:
    int count = 28;
    float speedMin = 3.5f, speedMax = 9.0f;  // units per second at the start
    float lifeMin = 0.10f, lifeMax = 0.32f;  // seconds
    float drag = 7;                          // per second: speed lost is drag x speed
    float gravity = -5;                      // units per second squared along world y
    float width = 0.045f;                    // streak half width
    float stretch = 0.04f;                   // streak length per unit of speed (seconds)
    Color hotColor{1, 0.95f, 0.8f, 1};
    Color color{1, 0.55f, 0.15f, 1};
    float flashSize = 1.0f, flashLife = 0.09f;
    float ringSize = 1.1f, ringLife = 0.18f;
    int seed = 1;  // mixed with the frame it starts on
    float age = 0;

    struct Spark {
        Vector3 position;  // world, relative to where the burst started
        Vector3 velocity;
        float life = 0;
        float age = 0;
    };
    const std::vector<Spark>& sparks() const { return sparks_; }
    // Sparks still alive.
    int liveCount() const;

    void Start() override;
    void Update() override;
    // Advances the sparks by `dt` seconds (the frame's scaled time in Update).
    void Advance(float dt);
    void BuildGeometry(const EffectView& view, std::vector<EffectVertex>& out) const override;

private:
    std::vector<Spark> sparks_;
    Vector3 origin_;  // world position of the object when the burst started
};

}  // namespace kestrune
