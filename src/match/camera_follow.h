// CameraFollow: the fight camera on the scene's main camera. While the opening animation plays it
// leaves the camera alone (and its `isReadyCamera` holds the fighters' input); then it destroys the
// opening, slides along x toward the fighters' midpoint at a fixed height and depth within fixed
// limits, and after a cinematic skill camera blends back from that camera's pose in 0.25 s.
// Depends on behaviour.h, math.h and the match controller (offline targets).
#pragma once

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/object.h"

namespace kestrune {

class Animator;
class Transform;

class CameraFollow : public Behaviour {
    KESTRUNE_COMPONENT(CameraFollow)
public:
    static constexpr float kHeight = 0.35f;
    static constexpr float kDepth = -10.6f;
    static constexpr float kLimitX = 6.5f;
    static constexpr float kBlendSpeed = 4;  // the blend reaches the follow pose after 1/4 s
    static constexpr float kBlendHandOver = 0.27f;

    Ref<Animator> animator;  // the opening animation; destroyed once the fight starts
    Ref<Transform> player;
    Ref<Transform> enemy;
    Vector3 target;
    Vector3 velocity;
    float smoothTime = 0.1f;
    bool isNormal = true;  // false while blending back from a cinematic camera
    Vector3 firstPosition1;
    Quaternion firstRotation1;
    Vector3 firstPosition2;
    Quaternion firstRotation2;
    float time = 0;
    bool isReadyCamera = true;  // the opening is playing: the fighters wait

    void Start() override;
    void LateUpdate() override;

private:
    void BlendBack(Transform& self);
    void Follow(Transform& self);
    // Rotations read and write as Euler degrees in the reflection table.
    Vector3 firstRotation1Euler() const { return firstRotation1.EulerAngles(); }
    void SetFirstRotation1Euler(Vector3 e) { firstRotation1 = Quaternion::Euler(e); }
    Vector3 firstRotation2Euler() const { return firstRotation2.EulerAngles(); }
    void SetFirstRotation2Euler(Vector3 e) { firstRotation2 = Quaternion::Euler(e); }
};

}  // namespace kestrune
