// The fight camera's follow step and blend back.
#include "match/camera_follow.h"

#include "fighters/enemy.h"
#include "fighters/player.h"
#include "match/game_manager.h"
#include "platform/animator.h"
#include "platform/reflect.h"
#include "platform/transform.h"
#include "platform/world.h"

namespace kestrune {

namespace {

// Normalized linear interpolation along the shorter arc, t clamped to 0..1.
Quaternion Nlerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    // The quaternions q and -q describe the same rotation, so a negative dot means b is stored on
    // the far side. Flipping its sign makes the blend turn the short way round instead of nearly a
    // full turn.
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    float sign = dot < 0 ? -1.0f : 1.0f;
    Quaternion q{a.x + (sign * b.x - a.x) * t, a.y + (sign * b.y - a.y) * t, a.z + (sign * b.z - a.z) * t,
                 a.w + (sign * b.w - a.w) * t};
    // Blending the four components separately leaves a quaternion shorter than unit length between
    // the two ends, so it has to be normalized before it is a rotation again.
    return q.Normalized();
}

}  // namespace

const TypeInfo& CameraFollow::StaticType() {
    static const TypeInfo t = DefineType<CameraFollow, Behaviour>(
        "CameraFollow",
        {KESTRUNE_FIELD(CameraFollow, animator), KESTRUNE_FIELD(CameraFollow, player),
         KESTRUNE_FIELD(CameraFollow, enemy), KESTRUNE_FIELD(CameraFollow, target),
         KESTRUNE_FIELD(CameraFollow, velocity), KESTRUNE_FIELD(CameraFollow, smoothTime),
         KESTRUNE_FIELD(CameraFollow, isNormal), KESTRUNE_FIELD(CameraFollow, firstPosition1),
         Property("firstRotation1", &CameraFollow::firstRotation1Euler, &CameraFollow::SetFirstRotation1Euler),
         KESTRUNE_FIELD(CameraFollow, firstPosition2),
         Property("firstRotation2", &CameraFollow::firstRotation2Euler, &CameraFollow::SetFirstRotation2Euler),
         KESTRUNE_FIELD(CameraFollow, time), KESTRUNE_FIELD(CameraFollow, isReadyCamera)});
    return t;
}

void CameraFollow::Start() {
    animator = GetComponent<Animator>();
    GameManager* gm = world().GetInstance<GameManager>();
    if (gm && gm->statusNetwork == StatusNetwork::Online) {
        // The opening waits for both phones; the fighters fill in the targets as they appear.
        if (animator) animator->SetEnabled(false);
        return;
    }
    if (!gm) return;
    if (gm->player) player = &gm->player->transform();
    if (gm->enemy) enemy = &gm->enemy->transform();
    if (player && enemy) target = (player->position() + enemy->position()) * 0.5f;
}

// Nothing moves while isReadyCamera holds; GameManager::RunAnnouncements clears it offline when
// "FIGHT!!!" comes up. BlendBack runs before Follow and may set isNormal itself, so the frame that
// ends a blend already follows the fighters.
void CameraFollow::LateUpdate() {
    if (isReadyCamera) return;
    if (animator) world().Destroy(animator.Get());
    Transform& self = transform();
    if (!isNormal) BlendBack(self);
    if (isNormal && enemy && player) Follow(self);
}

// Moves from the pose in firstPosition2 and firstRotation2 to the last one Follow saved, so the
// former pair must be filled before isNormal turns false. At time 0.1, t is 0.4.
void CameraFollow::BlendBack(Transform& self) {
    time += world().time.deltaTime;
    float t = Mathf::Clamp01(time * kBlendSpeed);
    self.SetPosition(firstPosition2 + (firstPosition1 - firstPosition2) * t);
    self.SetRotation(Nlerp(firstRotation2, firstRotation1, t));
    // The hand-over lies a little past the 0.25 s at which t reaches 1, so the camera has arrived
    // at the saved pose before Follow takes over.
    if (time > kBlendHandOver) isNormal = true;
}

void CameraFollow::Follow(Transform& self) {
    target = (player->position() + enemy->position()) * 0.5f;
    Vector3 p = Mathf::SmoothDamp(self.position(), target, velocity, smoothTime, world().time.deltaTime);
    // The midpoint's own height and depth are discarded here, which leaves x as the only smoothed
    // axis.
    p.y = kHeight;
    p.z = kDepth;
    if (p.x >= kLimitX) p = {kLimitX, kHeight, kDepth};
    if (p.x <= -kLimitX) p = {-kLimitX, kHeight, kDepth};
    self.SetPosition(p);
    // The pose is saved on every followed frame and the blend clock reset, so a later blend has a
    // fresh goal and starts from zero.
    firstPosition1 = p;
    firstRotation1 = self.rotation();
    time = 0;
}

}  // namespace kestrune
