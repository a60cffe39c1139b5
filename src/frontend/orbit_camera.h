// OrbitCamera: moves its object round a point on a circle at a steady pace, always looking at the
// point (the main menu's backdrop). Depends on behaviour.h and math.h.
#pragma once

#include "platform/behaviour.h"
#include "platform/math.h"

namespace kestrune {

class OrbitCamera : public Behaviour {
    KESTRUNE_COMPONENT(OrbitCamera)
public:
    Vector3 target{0, 1, 0};
    float radius = 6;
    float height = 1.2f;         // above the target
    float degreesPerSecond = 6;  // a lap a minute
    float angle = -30;           // degrees round the target; 0 looks along +z
    float yawOffset = 0;         // degrees the view turns right of the target (it sits left)

    void Start() override { Place(); }
    void Update() override;
    void Place();
};

}  // namespace kestrune
