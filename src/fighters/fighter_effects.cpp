// What both fighter controllers share of the spawned effects, the skill's cinematic camera and the
// thrown weapon: spawning and parenting, the camera switch and the hold on the opponent. Which
// anchor, which opponent is frozen and which side a weapon belongs to is each controller's choice.
#include "fighters/fighter.h"

#include "fighters/enemy.h"
#include "fighters/fighter_hits.h"
#include "fighters/throw_weapon.h"
#include "frontend/sound_gameplay.h"
#include "match/camera_follow.h"
#include "match/game_manager.h"
#include "platform/animator.h"
#include "platform/game_object.h"
#include "platform/network_view.h"
#include "platform/transform.h"
#include "platform/world.h"

namespace kestrune {

namespace {

// Spawns the slash and the thrown weapon at an anchor, and swaps the view between the match camera
// and one of two cinematic cameras. StartCinematic and EndCinematic form a pair sharing
// isPauseTimeCombo, the frozen animator's speed and the stage or skill look, so a start without
// its end leaves the main camera off. Both pick the camera from the sign of localScale.z. The hold
// on the opponent runs separately as a coroutine governed by valueCamera.
constexpr float kEffectLifetime = 1.0f;

void SetActive(const Ref<GameObject>& object, bool active) {
    if (GameObject* o = object.Get()) o->SetActive(active);
}

}  // namespace

// A world without a GameManager counts as offline.
bool Fighter::IsOnlineMatch() const {
    GameManager* gm = world().GetInstance<GameManager>();
    return gm && gm->statusNetwork == StatusNetwork::Online;
}

// Offline this holds for both fighters; online a missing networkView counts as driven elsewhere.
bool Fighter::IsDrivenHere() const { return !IsOnlineMatch() || (networkView && networkView->isMine); }

// CreateHitVFX returns early on this, so a remotely driven fighter of this kind spawns no spark of
// its own.
bool Fighter::LeavesEffectsToCopy() const {
    return side_ == &kLocalSide && !IsDrivenHere() && GetComponent<Enemy>() != nullptr;
}

void Fighter::PlaySwingSound() {
    if (SoundGameplay* sound = SoundGameplay::Instance()) sound->PlaySwingSound();
}

// The swing sound plays even when the anchor or the template is missing and no slash appears.
void Fighter::SpawnSlash(Transform* anchor, bool mirrored) {
    if (anchor && !slashVFX.empty()) {
        Quaternion rotation = anchor->rotation();
        if (mirrored) {
            // The opponent lies on the side the template does not face by construction.
            Vector3 e = rotation.EulerAngles();
            // Angles of (10, 90, 0) become (-170, 90, -180); y is kept.
            rotation = Quaternion::Euler(e.x - 180, e.y, e.z - 180);
        }
        if (GameObject* slash = world().Instantiate(slashVFX, anchor->position(), rotation)) {
            slash->SetParent(&anchor->gameObject());
            slash->transform().localScale = anchor->localScale;
            world().Destroy(slash, kEffectLifetime);
        }
    }
    PlaySwingSound();
}

void Fighter::StartCinematic(Animator* frozen, bool holdOpponent) {
    GameManager* gm = world().GetInstance<GameManager>();
    if (gm) SetActive(gm->mainCamera, false);
    if (frozen) frozen->speed = 0;
    // The hold lasts while valueCamera is 1, so that value must be set before this call;
    // EndCinematic does not end it.
    if (holdOpponent) StartCoroutine(HandleStopCameraEffect());
    isPauseTimeCombo = true;
    if (gm) gm->UseSkillLook();
    bool left = transform().localScale.z > 0;
    SetActive(cinematicCameraLeft, left);
    SetActive(cinematicCameraRight, !left);
}

void Fighter::EndCinematic(Animator* frozen) {
    GameManager* gm = world().GetInstance<GameManager>();
    CameraFollow* follow = gm ? gm->FightCamera() : nullptr;
    if (gm) SetActive(gm->mainCamera, true);
    if (follow) follow->isNormal = false;
    isPauseTimeCombo = false;
    if (gm) gm->UseStageLook();
    // Repeats StartCinematic's test, so the fighter must keep its facing in between for this to be
    // the camera that was on screen.
    GameObject* shown = (transform().localScale.z > 0 ? cinematicCameraLeft : cinematicCameraRight).Get();
    if (follow && shown) {
        follow->firstPosition2 = shown->transform().position();
        follow->firstRotation2 = shown->transform().rotation();
    }
    if (frozen) frozen->speed = 1;
    SetActive(cinematicCameraLeft, false);
    SetActive(cinematicCameraRight, false);
}

// Looks the opponent up again on each pass and stops it once per frame, so a fighter that
// disappears during the cinematic is simply skipped.
Sequence Fighter::HandleStopCameraEffect() {
    while (valueCamera == 1) {
        if (Fighter* opponent = hits::OpponentOf(*this)) opponent->Stop();
        co_await NextFrame{};
    }
    co_await NextFrame{};
}

void Fighter::SpawnThrowWeapon(const TemplateRef& weapon, Transform* anchor, int flightDirection, bool flipScale,
                               Owner owner, const char* tag) {
    if (anchor && !weapon.empty()) {
        if (GameObject* thrown = world().Instantiate(weapon, anchor->position(), anchor->rotation())) {
            if (ThrowWeapon* flight = thrown->GetComponent<ThrowWeapon>()) {
                flight->direction = flightDirection;
                flight->owner = owner;
            } else {
                // An object without the component is only logged: it stays in the world and still
                // gets its scale and tag.
                world().log.Error("\"" + thrown->name + "\" thrown by \"" + gameObject().name +
                                  "\" has no ThrowWeapon");
            }
            if (flipScale) thrown->transform().localScale.z = -thrown->transform().localScale.z;
            thrown->tag = tag;
        }
    }
    PlaySwingSound();
}

}  // namespace kestrune
