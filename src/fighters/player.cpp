// The local fighter's data, set-up steps and on-screen control handlers.
#include "fighters/player.h"

#include "fighters/enemy.h"
#include "fighters/status_character.h"
#include "match/camera_follow.h"
#include "match/game_manager.h"
#include "online/network_view.h"
#include "online/room_seat.h"
#include "platform/animator.h"
#include "platform/button.h"
#include "platform/game_object.h"
#include "platform/image.h"
#include "platform/pointer_handlers.h"
#include "platform/rect_transform.h"
#include "platform/reflect.h"
#include "platform/text.h"
#include "platform/transform.h"
#include "platform/world.h"

namespace kestrune {

namespace {

constexpr float kArrowAlphaUpDown = 125.0f / 255.0f;
constexpr float kArrowAlphaLeftRight = 215.0f / 255.0f;

void SetShown(GameObject& object, bool shown) {
    if (object.activeSelf() != shown) object.SetActive(shown);
}

}  // namespace

const TypeInfo& Player::StaticType() {
    static const TypeInfo t = DefineType<Player, Fighter>(
        "Player",
        {Field("isPressLeft", &Player::isPressLeft), Field("isPressRight", &Player::isPressRight),
         Field("isPressUp", &Player::isPressUp), Field("isPressDown", &Player::isPressDown),
         Field("dpad", &Player::dpad),
         Field("timeAttack1", &Player::timeAttack1), Field("timeAttack2", &Player::timeAttack2),
         Field("timeAttack3", &Player::timeAttack3), Field("timeAttack4", &Player::timeAttack4),
         Field("timeAttack5", &Player::timeAttack5), Field("timeAttack6", &Player::timeAttack6),
         Field("timeAttack7", &Player::timeAttack7), Field("timeAttack8", &Player::timeAttack8),
         Field("timeAttack9", &Player::timeAttack9), Field("timeSkill", &Player::timeSkill),
         Field("timeEvade", &Player::timeEvade), Field("timeStepBack", &Player::timeStepBack),
         Field("idAnimator", &Player::idAnimator), Field("valueAnimator", &Player::valueAnimator),
         Field("tempBoolAnimator1", &Player::tempBoolAnimator1), Field("tempBoolAnimator2", &Player::tempBoolAnimator2),
         Field("tempBoolAnimator3", &Player::tempBoolAnimator3), Field("tempBoolAnimator4", &Player::tempBoolAnimator4),
         Field("tempBoolAnimator5", &Player::tempBoolAnimator5), Field("tempBoolAnimator6", &Player::tempBoolAnimator6),
         Field("tempBoolAnimator7", &Player::tempBoolAnimator7), Field("tempBoolAnimator8", &Player::tempBoolAnimator8),
         Field("tempBoolAnimator9", &Player::tempBoolAnimator9), Field("tempBoolAnimator10", &Player::tempBoolAnimator10),
         Field("tempBoolAnimator11", &Player::tempBoolAnimator11), Field("tempBoolAnimator12", &Player::tempBoolAnimator12),
         Field("tempBoolAnimator13", &Player::tempBoolAnimator13), Field("tempBoolAnimator14", &Player::tempBoolAnimator14),
         Field("tempBoolAnimator15", &Player::tempBoolAnimator15), Field("tempBoolAnimator16", &Player::tempBoolAnimator16)},
        {Operation("PressAttack", &Player::PressAttack),
         Operation("ButtonPressUp", &Player::ButtonPressUp), Operation("ButtonPressDown", &Player::ButtonPressDown),
         Operation("ButtonPressLeft", &Player::ButtonPressLeft), Operation("ButtonPressRight", &Player::ButtonPressRight),
         Operation("OnPointerDownDelegateButtonUp1", &Player::OnPointerDownDelegateButtonUp1),
         Operation("OnPointerDownDelegateButtonUp2", &Player::OnPointerDownDelegateButtonUp2),
         Operation("OnPointerDownDelegateButtonDown1", &Player::OnPointerDownDelegateButtonDown1),
         Operation("OnPointerDownDelegateButtonDown2", &Player::OnPointerDownDelegateButtonDown2),
         Operation("OnPointerDownDelegateButtonLeft1", &Player::OnPointerDownDelegateButtonLeft1),
         Operation("OnPointerDownDelegateButtonLeft2", &Player::OnPointerDownDelegateButtonLeft2),
         Operation("OnPointerDownDelegateButtonRight1", &Player::OnPointerDownDelegateButtonRight1),
         Operation("OnPointerDownDelegateButtonRight2", &Player::OnPointerDownDelegateButtonRight2),
         // hits and damage
         Operation("HandleDefenseSkill", &Player::HandleDefenseSkill)});
    return t;
}

void Player::Awake() {
    BindOwnComponents();
    typeController = TypeController::Player;
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->statusNetwork != StatusNetwork::Online) return;  // offline the match controller registers us
    networkView = GetComponent<NetworkView>();
    if (networkView && networkView->isMine) {
        gm->animatorPlayer = animator;
        gm->player = this;
        if (CameraFollow* camera = gm->FightCamera()) camera->player = &transform();
    }
}

void Player::Start() {
    GameManager* gm = GameManager::Instance();
    bool online = gm && gm->statusNetwork == StatusNetwork::Online;
    bool owned = networkView && networkView->isMine;
    if (online) {
        // Online every fighter template carries both controllers; the owning phone keeps only this one.
        typeController = owned ? TypeController::Player : TypeController::Enemy;
        if (owned) world().Destroy(GetComponent<Enemy>());
        if (owned) {
            int seat = ReadRoomSeat(world());
            Text* mine = seat == 0 ? gm->namePlayerText.Get() : seat == 1 ? gm->nameEnemyText.Get() : nullptr;
            Text* theirs = seat == 0 ? gm->nameEnemyText.Get() : seat == 1 ? gm->namePlayerText.Get() : nullptr;
            if (mine) mine->text = "YOU";
            if (theirs) theirs->text = "OPPONENT";
        }
    }
    HashParameterIds();
    if (online && !(typeController == TypeController::Player && owned)) return;

    tempDirection = -1;
    WireControls();
    BindChainData();
    firstPosition = transform().position();
    firstScaleZ = transform().localScale.z;
    DrawHUDAtStart();
}

void Player::WireControls() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    Ref<Player> self(this);
    Button* buttons[5] = {gm->combo1.Get(), gm->combo2.Get(), gm->heavyAttack.Get(), gm->attackSkill.Get(),
                          gm->defenseSkill.Get()};
    for (int type = 0; type < 5; ++type) {
        if (!buttons[type]) continue;
        buttons[type]->onClick.AddListener([self, type] {
            if (self) self->PressAttack(type);
        });
    }
    dpad = gm->dpadGO;
    if (!dpad || dpad->childCount() < 4) {
        world().log.Error("Player: the direction pad needs children up, down, left and right");
        return;
    }
    for (size_t child : {size_t(2), size_t(3)}) {
        GameObject& arrow = *dpad->GetChild(child);
        PointerHandlers* handlers = arrow.GetComponent<PointerHandlers>();
        if (!handlers) handlers = &arrow.AddComponent<PointerHandlers>();
        bool left = child == 2;
        handlers->onPointerDown.AddListener([self, left] {
            if (!self) return;
            if (left) self->ButtonPressLeft(true);
            else self->ButtonPressRight(true);
        });
        handlers->onPointerUp.AddListener([self, left] {
            if (!self) return;
            if (left) self->ButtonPressLeft(false);
            else self->ButtonPressRight(false);
        });
    }
}

void Player::DrawHUDAtStart() {
    GameManager* gm = GameManager::Instance();
    StatusCharacter* stats = statusCharacter.Get();
    if (!gm || !stats) return;
    Vector2 hp = HPBarSize(stats->currentHP, stats->maxHP);
    if (gm->hpBarPlayer) gm->hpBarPlayer->sizeDelta = hp;
    if (gm->damagedBarPlayer) gm->damagedBarPlayer->sizeDelta = hp;
    if (gm->countHitPlayer) gm->countHitPlayer->SetActive(false);
    if (gm->manaBarPlayer) gm->manaBarPlayer->sizeDelta = ManaBarSize(stats->currentMana, stats->maxMana);
    if (gm->attackSkill) SetShown(gm->attackSkill->gameObject(), stats->currentMana >= stats->maxMana);
    if (gm->defenseSkill) SetShown(gm->defenseSkill->gameObject(), stats->currentMana >= 0.5f * stats->maxMana);
}

int Player::CountAttackParametersSet() const {
    int n = 0;
    if (Animator* a = animator.Get())
        for (int i = 1; i <= 9; ++i) n += a->GetBool(AttackId(i)) ? 1 : 0;
    return n;
}

void Player::ToggleAttack(int n) {
    if (CountAttack(n) > 1) return;  // used twice in this chain already
    Animator* a = animator.Get();
    if (!a) return;
    a->SetBool(AttackId(n), !IsAttackAnimation(n));
}

void Player::PressAttack(int type) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    CameraFollow* camera = gm->FightCamera();
    if ((camera && camera->isReadyCamera) || gm->statusGame == StatusGame::End) return;
    if (typeController != TypeController::Player) return;
    Animator* a = animator.Get();
    StatusCharacter* stats = statusCharacter.Get();
    if (!a || !stats) return;

    // Two requests already waiting refuse every further attack; the Skill has no follow-up list.
    const std::vector<int>* list = CountAttackParametersSet() > 1 || thuTuAttack == 10 ? nullptr : ListInForce();
    if (list) {
        switch (type) {
            case 0:
                for (int entry : *list)
                    if (entry >= 1 && entry <= 4) ToggleAttack(entry);
                break;
            case 1:
                for (int entry : *list)
                    if (entry == 5 || entry == 6) ToggleAttack(entry);
                for (int entry : *list)
                    if (entry == 7 || entry == 8) ToggleAttack(entry);
                break;
            case 2:
                for (int entry : *list)
                    if (entry == 9) ToggleAttack(entry);
                break;
            case 3:
                for (int entry : *list) {
                    if (entry != 10) continue;
                    if (isSkillAnimation) a->SetBool(idSkill, false);
                    else if (stats->currentMana >= stats->maxMana) a->SetBool(idSkill, true);
                }
                break;
            default:
                break;
        }
    }
    if (type == 4 && stats->currentMana >= 0.5f * stats->maxMana) a->SetBool(idDefenseSkill, !isDefenseSkillAnimation);
}

void Player::TintArrow(size_t child, bool isPress, float releasedAlpha) {
    if (!dpad || child >= dpad->childCount()) return;
    if (Image* image = dpad->GetChild(child)->GetComponent<Image>())
        image->color = Color{1, 1, 1, isPress ? 1.0f : releasedAlpha};
}

void Player::ButtonPressUp(bool isPress) {
    isPressUp = isPress;
    TintArrow(0, isPress, kArrowAlphaUpDown);
}

void Player::ButtonPressDown(bool isPress) {
    isPressDown = isPress;
    TintArrow(1, isPress, kArrowAlphaUpDown);
}

void Player::ButtonPressLeft(bool isPress) {
    isPressLeft = isPress;
    TintArrow(2, isPress, kArrowAlphaLeftRight);
}

void Player::ButtonPressRight(bool isPress) {
    isPressRight = isPress;
    TintArrow(3, isPress, kArrowAlphaLeftRight);
}

}  // namespace kestrune
