// Rigid-body physics on the world x-y plane (Box2D underneath). Stepped by the World in each
// fixed step; delivers trigger and collision notices after the step.
#pragma once

namespace kestrune {

class World;

class Physics {
public:
    explicit Physics(World& world);
    ~Physics();
    void Step(float dt);

private:
    World& world_;
};

}  // namespace kestrune
