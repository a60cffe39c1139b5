// The opponent fighter's data and set-up steps.
#include "fighters/enemy.h"

#include "fighters/status_character.h"
#include "match/camera_follow.h"
#include "match/game_manager.h"
#include "platform/game_object.h"
#include "platform/network_view.h"
#include "platform/rect_transform.h"
#include "platform/reflect.h"
#include "platform/transform.h"
#include "platform/world.h"

namespace kestrune {

namespace {

// The opponent's side of the collision layers and trigger tags.
constexpr int kOpponentBodyLayer = 12;
constexpr int kOpponentAttackBoxLayer = 11;

}  // namespace

const TypeInfo& Enemy::StaticType() {
    static const TypeInfo t = DefineType<Enemy, Fighter>(
        "Enemy",
        {KESTRUNE_FIELD(Enemy, isPressDAI), KESTRUNE_FIELD(Enemy, isPressAAI), KESTRUNE_FIELD(Enemy, isEvade),
         KESTRUNE_FIELD(Enemy, isStepBack)},
        {// hits and damage
         Operation("HandleDefenseSkill", &Enemy::HandleDefenseSkill),
         // the per-frame step's animation events
         Operation("SetIsAllowStartRun", &Enemy::SetIsAllowStartRun),
         Operation("SetIsAllowStartWalkBack", &Enemy::SetIsAllowStartWalkBack),
         // effects, cinematic camera and thrown weapon
         Operation("CreateSlashVFX1", &Enemy::CreateSlashVFX1), Operation("CreateSlashVFX2", &Enemy::CreateSlashVFX2),
         Operation("SetActiveCameraMain", &Enemy::SetActiveCameraMain),
         Operation("CreateThrowWeapon", &Enemy::CreateThrowWeapon)});
    return t;
}

Enemy::Enemy() {
    typeController = TypeController::Enemy;
    speedRun = 7.5f;
    speedWalkBack = 3;
    side_ = &kOpponentSide;  // the mirrored template and the opponent's collision layers
}

void Enemy::Awake() {
    BindOwnComponents();
    typeController = TypeController::Enemy;
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->statusNetwork != StatusNetwork::Online) return;
    networkView = GetComponent<NetworkView>();
    if (!networkView || !networkView->isMine) {
        gm->animatorEnemy = animator;
        gm->enemy = this;
        if (CameraFollow* camera = gm->FightCamera()) camera->enemy = &transform();
    }
}

void Enemy::Start() {
    GameManager* gm = GameManager::Instance();
    bool online = gm && gm->statusNetwork == StatusNetwork::Online;
    bool owned = networkView && networkView->isMine;
    if (online) {
        typeController = owned ? TypeController::Player : TypeController::Enemy;
        if (!owned) TakeOpponentSetUp();
    }
    HashParameterIds();
    if (online && !(typeController == TypeController::Enemy && !owned)) return;

    firstPosition = transform().position();
    tempDirection = 1;
    // The layer matrix outlives the round: one that ended in the middle of an evade left it open.
    CollideWithOpponent();
    BindChainData();
    firstScaleZ = transform().localScale.z;
    DrawHUDAtStart();
}

void Enemy::TakeOpponentSetUp() {
    // Online both phones build the same template; the copy of the other player's fighter takes the
    // opponent's tags and layers here, and the template's own facing.
    side_ = &kOnlineCopySide;
    GameObject& self = gameObject();
    self.tag = "Enemy";
    self.layer = kOpponentBodyLayer;
    if (GameObject* box = self.FindChild("BoxAttack")) box->layer = kOpponentAttackBoxLayer;
    if (GameObject* box = self.FindChild("BoxDamaged")) {
        box->tag = "BoxDamagedEnemy";
        box->layer = kOpponentBodyLayer;
    }
    if (GameObject* box = self.FindChild("BoxDefender")) {
        box->tag = "BoxDefenderEnemy";
        box->layer = kOpponentBodyLayer;
    }
}

void Enemy::DrawHUDAtStart() {
    GameManager* gm = GameManager::Instance();
    StatusCharacter* stats = statusCharacter.Get();
    if (!gm || !stats) return;
    Vector2 hp = HPBarSize(stats->currentHP, stats->maxHP);
    if (gm->hpBarEnemy) gm->hpBarEnemy->sizeDelta = hp;
    if (gm->damagedBarEnemy) gm->damagedBarEnemy->sizeDelta = hp;
    if (gm->countHitEnemy) gm->countHitEnemy->SetActive(false);
    if (gm->manaBarEnemy) gm->manaBarEnemy->sizeDelta = ManaBarSize(stats->currentMana, stats->maxMana);
}

}  // namespace kestrune
