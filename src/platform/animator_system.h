// Advances every enabled Animator once per frame, after the timed sequences.
#pragma once

namespace kestrune {

class World;

class AnimatorSystem {
public:
    explicit AnimatorSystem(World& world);
    void Advance(float dt);

private:
    World& world_;
};

}  // namespace kestrune
