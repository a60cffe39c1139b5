// The local fighter: set-up steps, the per-frame step (state mirror, attack chain, opponent record,
// HUD, double tap, facing, input, movement, online parameter mirror) and the on-screen control
// handlers.
#include "fighters/player.h"

#include <algorithm>

#include "fighters/animation_names.h"
#include "fighters/enemy.h"
#include "fighters/fight_rules.h"
#include "fighters/gamepad.h"
#include "fighters/status_character.h"
#include "frontend/desktop_settings.h"
#include "frontend/menu.h"
#include "frontend/setup_localize.h"
#include "frontend/ui_navigation.h"
#include "match/camera_follow.h"
#include "match/game_manager.h"
#include "online/online_room_manager.h"
#include "platform/animator.h"
#include "platform/audio_source.h"
#include "platform/button.h"
#include "platform/game_object.h"
#include "platform/image.h"
#include "platform/network_client.h"
#include "platform/network_view.h"
#include "platform/pointer_handlers.h"
#include "platform/rect_transform.h"
#include "platform/reflect.h"
#include "platform/text.h"
#include "platform/transform.h"
#include "platform/world.h"
#include "state/game_prefs.h"
#include "state/pref_keys.h"

namespace kestrune {

namespace {

// Turns touches, keys and pad presses into animator parameters, and turns the animator's states
// back into flags, counters and the hit record kept on the opponent. Start hashes the parameter
// ids and binds the chain data that the per-frame step relies on. In Update the states are
// mirrored first, the HUD and the facing follow, then input is read, and velocity and pinning come
// last, so a request made in one frame is mirrored in a later one. The copy of a remote fighter
// goes no further than the mirror. Online, the owner finishes by sending the parameters that
// changed.
constexpr float kArrowAlphaUpDown = 125.0f / 255.0f;
constexpr float kArrowAlphaLeftRight = 215.0f / 255.0f;

// The button panel comes through here frame after frame, so SetActive is called only when the
// state really changes.
void SetShown(GameObject& object, bool shown) {
    if (object.activeSelf() != shown) object.SetActive(shown);
}

// Timing of the chain and of the one-shot requests, seconds.
constexpr float kPruneAfter = 0.1f;        // follow-up pruning, and the Skill request's life
constexpr float kDodgeRequestLife = 0.2f;  // "Evade" / "Step Back"
// Hit-stop seconds the opponent record hands over.
// Second skill icon, beside the bar of the side the opponent is on.
constexpr Vector2 kSkillIconOpponentRight{-100, 3.7f};
constexpr Vector2 kSkillIconOpponentLeft{100, 3.7f};

// The attacks' keys, Attack1 .. Attack9.
constexpr KeyCode kAttackKeys[9] = {KeyCode::H, KeyCode::J, KeyCode::K, KeyCode::L, KeyCode::U,
                                    KeyCode::I, KeyCode::O, KeyCode::P, KeyCode::F};

float& AttackTimer(Player& p, int n) {
    // The index is n - 1 without a check, so n must be 1 to 9; Attack10 has no timer and must not
    // come here.
    float* timers[9] = {&p.timeAttack1, &p.timeAttack2, &p.timeAttack3, &p.timeAttack4, &p.timeAttack5,
                        &p.timeAttack6, &p.timeAttack7, &p.timeAttack8, &p.timeAttack9};
    return *timers[n - 1];
}

// A null list contains nothing, so PruneFollowUps clears all nine requests when no list is in
// force.
bool Contains(const std::vector<int>* list, int n) {
    return list && std::find(list->begin(), list->end(), n) != list->end();
}

void ClearIfSet(Animator& a, int id) {
    if (a.GetBool(id)) a.SetBool(id, false);
}

bool IsTraining(World& w) { return GamePrefs(w).IsMode(pref::kModeTraining); }

}  // namespace

// The table is built once, on the first call. An operation's string is separate from its method
// pointer, so renaming a method leaves the registered name unchanged.
const TypeInfo& Player::StaticType() {
    static const TypeInfo t = DefineType<Player, Fighter>(
        "Player",
        {KESTRUNE_FIELD(Player, isPressLeft),
         KESTRUNE_FIELD(Player, isPressRight),
         KESTRUNE_FIELD(Player, isPressUp),
         KESTRUNE_FIELD(Player, isPressDown),
         KESTRUNE_FIELD(Player, dpad),
         KESTRUNE_FIELD(Player, timeAttack1),
         KESTRUNE_FIELD(Player, timeAttack2),
         KESTRUNE_FIELD(Player, timeAttack3),
         KESTRUNE_FIELD(Player, timeAttack4),
         KESTRUNE_FIELD(Player, timeAttack5),
         KESTRUNE_FIELD(Player, timeAttack6),
         KESTRUNE_FIELD(Player, timeAttack7),
         KESTRUNE_FIELD(Player, timeAttack8),
         KESTRUNE_FIELD(Player, timeAttack9),
         KESTRUNE_FIELD(Player, timeSkill),
         KESTRUNE_FIELD(Player, timeEvade),
         KESTRUNE_FIELD(Player, timeStepBack),
         KESTRUNE_FIELD(Player, idAnimator),
         KESTRUNE_FIELD(Player, valueAnimator),
         KESTRUNE_FIELD(Player, tempBoolAnimator1),
         KESTRUNE_FIELD(Player, tempBoolAnimator2),
         KESTRUNE_FIELD(Player, tempBoolAnimator3),
         KESTRUNE_FIELD(Player, tempBoolAnimator4),
         KESTRUNE_FIELD(Player, tempBoolAnimator5),
         KESTRUNE_FIELD(Player, tempBoolAnimator6),
         KESTRUNE_FIELD(Player, tempBoolAnimator7),
         KESTRUNE_FIELD(Player, tempBoolAnimator8),
         KESTRUNE_FIELD(Player, tempBoolAnimator9),
         KESTRUNE_FIELD(Player, tempBoolAnimator10),
         KESTRUNE_FIELD(Player, tempBoolAnimator11),
         KESTRUNE_FIELD(Player, tempBoolAnimator12),
         KESTRUNE_FIELD(Player, tempBoolAnimator13),
         KESTRUNE_FIELD(Player, tempBoolAnimator14),
         KESTRUNE_FIELD(Player, tempBoolAnimator15),
         KESTRUNE_FIELD(Player, tempBoolAnimator16)},
        {Operation("PressAttack", &Player::PressAttack), Operation("ButtonPressUp", &Player::ButtonPressUp),
         Operation("ButtonPressDown", &Player::ButtonPressDown), Operation("ButtonPressLeft", &Player::ButtonPressLeft),
         Operation("ButtonPressRight", &Player::ButtonPressRight),
         Operation("OnPointerDownDelegateButtonUp1", &Player::OnPointerDownDelegateButtonUp1),
         Operation("OnPointerDownDelegateButtonUp2", &Player::OnPointerDownDelegateButtonUp2),
         Operation("OnPointerDownDelegateButtonDown1", &Player::OnPointerDownDelegateButtonDown1),
         Operation("OnPointerDownDelegateButtonDown2", &Player::OnPointerDownDelegateButtonDown2),
         Operation("OnPointerDownDelegateButtonLeft1", &Player::OnPointerDownDelegateButtonLeft1),
         Operation("OnPointerDownDelegateButtonLeft2", &Player::OnPointerDownDelegateButtonLeft2),
         Operation("OnPointerDownDelegateButtonRight1", &Player::OnPointerDownDelegateButtonRight1),
         Operation("OnPointerDownDelegateButtonRight2", &Player::OnPointerDownDelegateButtonRight2),
         // the per-frame step's cancel windows
         Operation("SetIsAllowStartRun", &Player::SetIsAllowStartRun),
         Operation("SetIsAllowStartWalkBack", &Player::SetIsAllowStartWalkBack),
         // hits and damage
         Operation("HandleDefenseSkill", &Player::HandleDefenseSkill),
         // remote calls
         Operation("SetIDStartPositionAndSkin", &Player::SetIDStartPositionAndSkin),
         Operation("SetBoolAnimator", &Player::SetBoolAnimator),
         Operation("SyncThuTuAnimationHit", &Player::SyncThuTuAnimationHit), Operation("SyncHP", &Player::SyncHP),
         Operation("SyncMana", &Player::SyncMana), Operation("SetScale", &Player::SetScale),
         // effects, cinematic camera and thrown weapon
         Operation("CreateSlashVFX1", &Player::CreateSlashVFX1), Operation("CreateSlashVFX2", &Player::CreateSlashVFX2),
         Operation("SetActiveCameraMain", &Player::SetActiveCameraMain),
         Operation("CreateThrowWeapon", &Player::CreateThrowWeapon)});
    return t;
}

// Offline this ends before the network view is fetched. Online both copies need the view, because
// Start and Update judge ownership from it, but only the owned one registers itself with the match
// controller and the fight camera.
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

// Runs in two halves: controller type and parameter ids are settled for both copies, the rest for
// the fighter controlled here. The remote copy needs the ids too, since MirrorStates reads
// animator parameters on it.
void Player::Start() {
    GameManager* gm = GameManager::Instance();
    bool online = gm && gm->statusNetwork == StatusNetwork::Online;
    bool owned = networkView && networkView->isMine;
    if (online) {
        // Online every fighter template carries both controllers; the owning phone keeps only this one.
        typeController = owned ? TypeController::Player : TypeController::Enemy;
        if (owned) world().Destroy(GetComponent<Enemy>());
        if (owned) {
            OnlineRoomManager* room = OnlineRoomManager::Instance();
            int seat = room ? room->currentID : -1;
            // With seat 1 the labels trade places: nameEnemyText names this player and
            // namePlayerText the opponent. Without a room the seat is -1, both pointers are null
            // and the labels stay as they were.
            Text* mine = seat == 0 ? gm->namePlayerText.Get() : seat == 1 ? gm->nameEnemyText.Get() : nullptr;
            Text* theirs = seat == 0 ? gm->nameEnemyText.Get() : seat == 1 ? gm->namePlayerText.Get() : nullptr;
            // The label keeps its entry too, so a language chosen later in the fight's settings
            // writes the name of the side it now stands for.
            auto name = [this](Text* label, TextId id) {
                if (!label) return;
                label->text = Localized(world(), id);
                if (SetupLocalize* localize = label->GetComponent<SetupLocalize>()) localize->idLocalize = int(id);
            };
            name(mine, TextId::You);
            name(theirs, TextId::Opponent);
        }
    }
    HashParameterIds();
    if (online && !(typeController == TypeController::Player && owned)) return;

    // ScheduleSwapOnDirectionChange compares this with direction, so a first direction other than
    // -1 schedules a turn, while -1 counts as the side already faced.
    tempDirection = -1;
    // The layer matrix outlives the round: one that ended in the middle of an evade left it open.
    CollideWithOpponent();
    WireControls();
    BindChainData();
    // Both values must be recorded before the first step: HandleDriftPin puts a standing fighter
    // back at firstPosition, and WriteFacing multiplies the facing by firstScaleZ.
    firstPosition = transform().position();
    firstScaleZ = transform().localScale.z;
    DrawHUDAtStart();
}

void Player::WireControls() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // The handlers hold this Ref and test it before use, so a press that comes when the fighter is
    // gone does nothing.
    Ref<Player> self(this);
    // The position in this array is the type PressAttack switches on: 0 and 1 the combos, 2 the
    // heavy attack, 3 the Skill, 4 the defense skill. Reordering it changes what the buttons do.
    Button* buttons[5] = {gm->combo1.Get(), gm->combo2.Get(), gm->heavyAttack.Get(), gm->attackSkill.Get(),
                          gm->defenseSkill.Get()};
    for (int type = 0; type < 5; ++type) {
        if (!buttons[type]) continue;
        buttons[type]->onClick.AddListener([self, type] {
            if (self) self->PressAttack(type);
        });
    }
    dpad = gm->dpadGO;
    // The loop below and TintArrow count on the child order up, down, left, right. With fewer than
    // four children the arrows stay unwired, but the five buttons above are already connected.
    if (!dpad || dpad->childCount() < 4) {
        world().log.Error("Player: the direction pad needs children up, down, left and right");
        return;
    }
    // Only left and right get pointer handlers here. A PointerHandlers component already on the
    // arrow is reused rather than doubled.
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

// Draws without comparing with the values shown last, unlike DrawHUD. With maxMana 100 the Skill
// button shows at 100 and the defense-skill button from 50.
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

// Counts the requests for Attack1 to Attack9 that still wait in the animator; the Skill is not
// among them. PressAttack and KeyAttack refuse once the result is above 1.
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
    // Pressing while Attack n plays withdraws its request instead of adding one.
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
                // The waiting requests were counted once, before the loop, so one press can raise
                // several: from Idle a list of 2, 5, 3 sets Attack2 and Attack3 together.
                for (int entry : *list)
                    if (entry >= 1 && entry <= 4) ToggleAttack(entry);
                break;
            case 1:
                // Two passes fix the order: 5 and 6 are toggled before 7 and 8 even when the list
                // holds 7 first.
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
                    // During the Skill a press withdraws a request that is still set; otherwise a
                    // full mana bar is required.
                    if (isSkillAnimation) a->SetBool(idSkill, false);
                    else if (stats->currentMana >= stats->maxMana) a->SetBool(idSkill, true);
                }
                break;
            default: break;
        }
    }
    // Stands outside the list test, so the defense skill can be requested with two attacks waiting
    // or during the Skill. With maxMana 100 it needs 50.
    if (type == 4 && stats->currentMana >= 0.5f * stats->maxMana) a->SetBool(idDefenseSkill, !isDefenseSkillAnimation);
}

void Player::TintArrow(size_t child, bool isPress, float releasedAlpha) {
    // When the pad or the child is missing just the tint is skipped; the caller has already stored
    // its press flag.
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
    // A latch beside the held flag: a press and release between two frames leave isPressLeft
    // false, but isTapLeft still makes the next Update see the arrow as down. The release must
    // therefore not clear it.
    if (isPress) isTapLeft = true;
    TintArrow(2, isPress, kArrowAlphaLeftRight);
}

void Player::ButtonPressRight(bool isPress) {
    isPressRight = isPress;
    if (isPress) isTapRight = true;
    TintArrow(3, isPress, kArrowAlphaLeftRight);
}

}  // namespace kestrune

namespace kestrune {

// ---------------------------------------------------------------- the per-frame step

void Player::Update() {
    GameManager* gm = GameManager::Instance();
    Animator* a = animator.Get();
    StatusCharacter* stats = statusCharacter.Get();
    if (!gm || !a || !stats) return;
    World& w = world();
    bool online = gm->statusNetwork == StatusNetwork::Online;
    bool owned = networkView && networkView->isMine;
    bool controlling = !online || (typeController == TypeController::Player && owned);
    Fighter* opponent = gm->enemy.Get();

    // A panel that has the keys, the arrows and the pad keeps them: the offline pause (time scale
    // 0), and online, where nothing pauses, the exit panel and what it opens. Nothing pressed there,
    // nor the press that closes it, reaches the fighter; a key let go still does.
    Menu* menu = Menu::Instance();
    bool lent = w.time.timeScale == 0 || (menu && menu->navigation && menu->navigation->PanelOpen());
    // Stays true for one frame after the panel closes, because pausedLastFrame_ still holds the
    // previous value then.
    bool paused = lent || pausedLastFrame_;
    pausedLastFrame_ = lent;
    // The pad and the arrow keys act like the on-screen controls' events, ahead of the step.
    if (controlling && typeController == TypeController::Player) ApplyPadAndArrowKeys(*this, w.input, *gm, paused);
    // This frame's arrows: held, or pressed and let go since the last frame.
    bool holdRight = isPressRight || isTapRight;
    bool holdLeft = isPressLeft || isTapLeft;
    // Cleared before the early returns below, so a tap made while the round is not playing is not
    // saved up for later.
    isTapRight = isTapLeft = false;

    // 1. Online the fighters wait for the round to play. The blow that ended it still shows on
    // this phone's own bars, as offline.
    if (online && gm->statusGame != StatusGame::Playing) {
        if (gm->statusGame == StatusGame::End && controlling) DrawHUD(*gm);
        return;
    }

    // 2. The attacker's push-back counter lasts only while its hits keep landing on this fighter.
    bool reacting = isHit01Animation || isHit02Animation || isHit03Animation || isHitKnockdownAnimation ||
                    isGaurdAnimation || isBlockAnimation;
    // The flags tested here are the previous frame's; MirrorStates and MirrorIdleAndHits refresh
    // them further down.
    if (!reacting && opponent) opponent->extraForce = 0;
    if (isSkillAnimation) extraForce = 0;

    // 3. Staggered by the opponent's defense skill: nothing else happens.
    if (RunDefenseEffect(*gm)) return;

    // 4. The state mirror, the chain and the opponent record.
    MirrorStates(*gm, opponent, controlling);

    // 5. The copy of the other phone's fighter stops here.
    if (!controlling) return;

    // 6 - 8. The local side of the HUD.
    DrawHUD(*gm);
    EndCombo(*gm, opponent);
    // While the opponent's combo runs this bar keeps its old width and so shows the health lost in
    // it; it catches up with the HP bar once countCombo is 0.
    if (opponent && opponent->countCombo == 0 && gm->damagedBarPlayer)
        gm->damagedBarPlayer->sizeDelta = HPBarSize(stats->currentHP, stats->maxHP);

    // 9. After the match end the states are still mirrored, nothing more.
    if (gm->statusGame == StatusGame::End) return;

    // 10 - 14. Nothing is read while the opening camera move runs, a double tap included.
    CameraFollow* camera = gm->FightCamera();
    bool opening = camera && camera->isReadyCamera;
    if (!opening) DoubleTap(holdRight, holdLeft);
    // Must come before RecomputeDirection and the movement, which measure against positionEnemy.
    // Without an opponent or its root the last position stays in use.
    if (opponent && opponent->rootPosition) positionEnemy = opponent->rootPosition->position();
    MirrorIdleAndHits();

    // 15. Facing: the flip acts on the previous frame's direction.
    if (ScheduleSwapOnDirectionChange() && gm->iconSkill2) {
        // The scheduling call stands first in the condition, so the turn is scheduled even when
        // there is no icon to move.
        if (RectTransform* icon = gm->iconSkill2->GetComponent<RectTransform>())
            icon->anchoredPosition = direction == 1 ? kSkillIconOpponentRight : kSkillIconOpponentLeft;
    }
    ApplyPendingSwap();
    // Recomputed after the turn, so on the frame of a crossover direction is already new while the
    // facing is still old. HeldDirections has branches for that mismatch, and the turn is
    // scheduled on the next frame.
    RecomputeDirection();

    // 16. The opening camera move holds the controls.
    if (GameObject* panel = gm->buttonPanelGO.Get()) SetShown(*panel, !opening);
    // Leaving here also skips the velocity stop, the pin and the parameter mirror until the camera
    // move has ended.
    if (opening) return;

    // 17. Guard threat, then the held directions and keys of this phone's player.
    GuardThreat(opponent);
    if (typeController == TypeController::Player) {
        HeldDirections(w.input);
        ReadKeys(w.input, paused);
    }

    // 18.
    HandleVelocityStop();
    // Comes after the stop: the pin takes a new firstPosition when the velocity is at rest, so a
    // lunge halted just above can be recorded on the same frame.
    HandleDriftPin();

    // 19.
    if (online && owned && typeController == TypeController::Player) MirrorParameters();
}

void Player::WriteAttackRecord(int n, Fighter* opponent) {
    StatusCharacter& stats = *statusCharacter;
    // The tenth attack is stored as 9, because a thuTuAttack of 10 stands for the Skill and makes
    // PressAttack and KeyAttack refuse follow-ups.
    thuTuAttack = n == 10 ? 9 : n;
    // MirrorAttack comes here on each frame of the attack, so the run and walk-back windows are
    // shut again for as long as one of these three lasts.
    bool closesWindows = n == 2 || n == 6 || n == 8;
    if (closesWindows && typeController == TypeController::Player) isAllowStartRun = isAllowStartWalkBack = false;
    if (!opponent) return;
    // The pointer is used without a test, so DamagedAttack must have an entry for all the attack
    // numbers passed here, 1 to 10.
    opponent->damaged = *stats.DamagedAttack(n);
    // Attack4 and the knockdown move keep the push (the knockdown event gives its own) and the mark.
    bool knockdownMove = (n == 7 && knockdownAtAttack == KnockdownAtAttack::Attack7) ||
                         (n == 8 && knockdownAtAttack == KnockdownAtAttack::Attack8);
    if (n == 4 || knockdownMove) {
        opponent->maxTimeHit = kHitStopShort;
        return;
    }
    opponent->forceHitX = *stats.ForceHitAttack(n);
    opponent->maxTimeHit = kHitStopNormal;
    opponent->isKnockdown = false;
}

void Player::PruneFollowUps() {
    // With a list of 3 and 5 in force, the requests for 1, 2, 4 and 6 to 9 are dropped. That
    // includes the playing attack's own request unless the list names it.
    const std::vector<int>* list = ListInForce();
    for (int i = 1; i <= 9; ++i)
        if (!Contains(list, i)) animator->SetBool(AttackId(i), false);
}

void Player::MirrorAttack(int n, Fighter* opponent, bool controlling) {
    Animator& a = *animator;
    if (!IsInState(anim::kAttack[n])) {
        // Outside the state the clock is reset and the edge armed, so the next entry is timed and
        // counted anew.
        AttackTimer(*this, n) = 0;
        AttackFlag(n) = false;
        AttackEdge(n) = true;
        return;
    }
    WriteAttackRecord(n, opponent);
    AttackFlag(n) = true;
    // The pruning clock runs only while the attack's own request is still set.
    if (controlling && a.GetBool(AttackId(n))) {
        float& timer = AttackTimer(*this, n);
        // With frames of 0.03 s the timer reads 0.12 on the fourth and pruning starts. Leaving the
        // state resets it, so a request set again within the same attack is pruned at once on the
        // next pass.
        timer += world().time.deltaTime;
        if (timer > kPruneAfter) PruneFollowUps();
    }
    // The edge flag makes a whole stay in the state count as one use, however many frames it
    // lasts. ToggleAttack and KeyAttack limit the chain by this count.
    if (AttackEdge(n)) {
        CountAttack(n) += 1;
        AttackEdge(n) = false;
    }
    // A dodge requested earlier must not wait out the attack. DoubleTap and ReadKeys run after
    // this, so what they set during the attack lives until the next frame's mirror.
    ClearIfSet(a, idEvade);
    ClearIfSet(a, idStepBack);
    isInscreaseMana = true;
}

void Player::MirrorStates(GameManager& gm, Fighter* opponent, bool controlling) {
    Animator& a = *animator;
    StatusCharacter& stats = *statusCharacter;
    float dt = world().time.deltaTime;

    for (int n = 1; n <= 9; ++n) MirrorAttack(n, opponent, controlling);

    // Attack10 has no request, timer or use count of its own, so this is MirrorAttack without
    // those parts.
    if (IsInState(anim::kAttack[10])) {
        WriteAttackRecord(10, opponent);
        isAttack10Animation = true;
        ClearIfSet(a, idEvade);
        ClearIfSet(a, idStepBack);
        isInscreaseMana = true;
    } else {
        isAttack10Animation = false;
    }

    if (IsInState(anim::kSkill)) {
        isInscreaseMana = false;
        thuTuAttack = 10;
        isSkillAnimation = true;
        // The cost is taken and the damage record written once per stay in the Skill; onceTime1 is
        // armed again after leaving it. This also runs on the copy of a remote fighter, so mana is
        // deducted there as well.
        if (onceTime1) {
            if (opponent) {
                opponent->isKnockdown = false;
                opponent->forceHitX = stats.forceHitSkill;
                opponent->damaged = stats.damagedSkillNormal;
            }
            stats.currentMana -= kSkillCost;
            onceTime1 = false;
        }
        if (opponent) opponent->maxTimeHit = kHitStopShort;
        if (controlling && a.GetBool(idSkill)) {
            timeSkill += dt;
            if (timeSkill > kPruneAfter) a.SetBool(idSkill, false);
        }
    } else {
        timeSkill = 0;
        onceTime1 = true;
        // Last frame's Idle flag: the Skill flag lasts from the Skill's end until the fighter is back in Idle.
        if (isIdleAnimation) isSkillAnimation = false;
    }

    // The life of the request is counted from entry into the dodge, not from the press: after more
    // than 0.2 s in the state a request still set is withdrawn. On the copy of a remote fighter
    // the parameter is left alone.
    auto dodge = [&](uint32_t state, bool& flag, float& timer, int id) {
        if (IsInState(state)) {
            flag = true;
            if (controlling && a.GetBool(id)) {
                timer += dt;
                if (timer > kDodgeRequestLife) a.SetBool(id, false);
            }
            thuTuAttack = 0;
            isInscreaseMana = true;
        } else {
            timer = 0;
            flag = false;
        }
    };
    dodge(anim::kEvade, isEvadeAnimation, timeEvade, idEvade);
    dodge(anim::kStepBack, isStepBackAnimation, timeStepBack, idStepBack);

    // No attack runs in these states, so thuTuAttack goes back to 0. The flag is written both
    // ways, which clears it on the first frame after the state.
    auto neutral = [&](uint32_t state, bool& flag) {
        bool current = IsInState(state);
        flag = current;
        if (current) {
            thuTuAttack = 0;
            isInscreaseMana = true;
        }
        return current;
    };
    // Asked again on each frame of the guard, because SetLayerCollisionPlayerEnemy declines while
    // the opponent evades or is down.
    if (neutral(anim::kGaurd, isGaurdAnimation)) SetLayerCollisionPlayerEnemy(1);
    neutral(anim::kBlock, isBlockAnimation);
    neutral(anim::kDefenseSkill, isDefenseSkillAnimation);
    bool running = neutral(anim::kRun, isRunAnimation);
    // The footsteps follow this phone's own fighter only.
    if (controlling && gm.runningSoundPlayer)
        gm.runningSoundPlayer->volume = running ? GamePrefs(world()).EffectSoundVolume() : 0.0f;
    neutral(anim::kWalkBack, isWalkBackAnimation);

    // A parameter cleared elsewhere ends the motion too. With the flag left on, RunMotion would go
    // on writing the velocity during the attacks that carry a run, and WalkBackMotion likewise.
    if (!a.GetBool(idRun)) isStartRun = false;
    if (!a.GetBool(idWalkBack)) isStartWalkBack = false;
}

void Player::DrawHUD(GameManager& gm) {
    StatusCharacter& stats = *statusCharacter;
    if (stats.currentHP != tempHP) {
        if (gm.hpBarPlayer) gm.hpBarPlayer->sizeDelta = HPBarSize(stats.currentHP, stats.maxHP);
        tempHP = stats.currentHP;
    }
    if (stats.currentMana != tempMana) {
        // Refilled before the bar is drawn and tempMana stored, so a Skill paid for in training
        // leaves the bar full and the next frame finds nothing changed.
        if (IsTraining(world())) stats.currentMana = stats.maxMana;
        if (gm.manaBarPlayer) gm.manaBarPlayer->sizeDelta = ManaBarSize(stats.currentMana, stats.maxMana);
        tempMana = stats.currentMana;
        if (gm.attackSkill) SetShown(gm.attackSkill->gameObject(), stats.currentMana >= stats.maxMana);
        if (gm.defenseSkill) SetShown(gm.defenseSkill->gameObject(), stats.currentMana >= 0.5f * stats.maxMana);
    }
}

void Player::EndCombo(GameManager& gm, Fighter* opponent) {
    // The clock also runs when no combo is open, so unless it is paused or reset elsewhere the
    // block below repeats after each timeout, and in training it refills the opponent each time.
    if (!isPauseTimeCombo) timeCombo += world().time.deltaTime;
    if (timeCombo <= kComboTimeOut) return;
    timeCombo = 0;
    if (gm.countHitPlayer) gm.countHitPlayer->SetActive(false);
    countCombo = 0;
    // Training: the opponent is whole again once a combo is over.
    if (IsTraining(world()) && opponent && opponent->statusCharacter)
        opponent->statusCharacter->currentHP = opponent->statusCharacter->maxHP;
}

void Player::DoubleTap(bool holdRight, bool holdLeft) {
    Animator& a = *animator;
    // Evade toward the opponent, step back away from it; a second request while in it clears it.
    auto request = [&](bool toward) {
        bool inState = toward ? isEvadeAnimation : isStepBackAnimation;
        int id = toward ? idEvade : idStepBack;
        if (inState) ClearIfSet(a, id);
        else a.SetTrigger(id);
    };

    // With direction 1 a double tap right evades and one left steps back; with -1 they trade
    // places. The direction is still the previous frame's, as RecomputeDirection runs later in
    // Update.
    DoubleTaps taps = CountDoubleTaps(holdRight, holdLeft);
    if (taps.right) request(direction == 1);
    if (taps.left) request(direction != 1);
}

void Player::MirrorIdleAndHits() {
    Animator& a = *animator;
    if (IsInState(anim::kIdle)) {
        thuTuAttack = 0;
        isIdleAnimation = true;
        isInscreaseMana = true;
        // Done on the first Idle frame only. Clearing on each one could wipe an attack that was
        // requested from Idle but has not started yet.
        if (onceTimeIdle) {
            // Back in Idle: the chain is over, and the bodies collide again.
            SetLayerCollisionPlayerEnemy(1);
            for (int n = 1; n <= 9; ++n) ClearIfSet(a, AttackId(n));
            ClearIfSet(a, idSkill);
            onceTimeIdle = false;
            for (int n = 1; n <= 9; ++n) CountAttack(n) = 0;
        }
    } else {
        onceTimeIdle = true;
        isIdleAnimation = false;
    }
    if (IsInState(anim::kHitKnockdown)) {
        thuTuAttack = 0;
        isInscreaseMana = true;
    }
    struct HitState {
        uint32_t name;
        bool* flag;
    };
    const HitState hitStates[5] = {{anim::kHit01, &isHit01Animation},
                                   {anim::kHit02, &isHit02Animation},
                                   {anim::kHit03, &isHit03Animation},
                                   {anim::kHitKnockdown, &isHitKnockdownAnimation},
                                   {anim::kGetUp, &isGetUpAnimation}};
    // Clearing matters as much as setting: the next Update reads four of these flags to decide
    // whether the opponent's push-back counter survives.
    for (const HitState& h : hitStates) {
        *h.flag = IsInState(h.name);
        if (*h.flag) {
            thuTuAttack = 0;
            isInscreaseMana = true;
        }
    }
}

void Player::GuardThreat(const Fighter* opponent) {
    Animator& a = *animator;
    // An active boxDefender on the opponent is the threat. The guard drops unless the direction
    // away from it is held: A with the opponent on the right, D with it on the left.
    // HeldDirections runs next and can raise the guard again in the same frame.
    if (opponent && opponent->boxDefender && opponent->boxDefender->activeSelf()) {
        if (direction == 1 && !isPressA) a.SetBool(idGaurd, false);
        if (direction == -1 && !isPressD) a.SetBool(idGaurd, false);
    } else if (isCanGaurd && !IsInState(anim::kHitKnockdown) && !IsInState(anim::kGetUp)) {
        // With the threat gone the guard is lowered once, since clearing the flag closes this
        // branch. During a knockdown or while getting up the branch is held back and the flag
        // stays set.
        isCanGaurd = false;
        a.SetBool(idGaurd, false);
    }
}

void Player::GuardWhileHoldingAway() {
    Animator& a = *animator;
    // With isCanGaurd set the guard goes up from any state but the two dodges. Without it, holding
    // away works just while knocked down or getting up, so the fighter can rise guarding;
    // HeldDirections then limits how long that guard lasts.
    bool raise = isCanGaurd ? !(IsInState(anim::kStepBack) || IsInState(anim::kEvade))
                            : IsInState(anim::kHitKnockdown) || IsInState(anim::kGetUp);
    if (!raise) return;
    a.SetBool(idGaurd, true);
    a.SetBool(idWalkBack, false);
}

void Player::ReleaseDirection(bool towardOpponent) {
    Animator& a = *animator;
    a.SetBool(idRun, false);
    a.SetBool(idWalkBack, false);
    // The velocity is cut only in the matching move, so letting go during an attack does not halt
    // its lunge here. Clearing the start flags below still stops RunMotion and WalkBackMotion from
    // driving a motion carried into the attack.
    if (IsInState(towardOpponent ? anim::kRun : anim::kWalkBack)) SetVelocity(Vector3::Zero());
    isStartRun = false;
    isStartWalkBack = false;
}

void Player::HeldDirections(const Input& input) {
    Animator& a = *animator;
    bool right = input.GetKey(KeyCode::D) || isPressD;
    bool left = input.GetKey(KeyCode::A) || isPressA;
    bool facingPlusX = FacingSign() > 0;
    uint32_t state = a.GetCurrentStateInfo(0).nameHash;
    // While reeling, a held direction neither runs nor walks back, but GuardWhileHoldingAway is
    // still asked and can raise the guard.
    bool reeling = state == anim::kHit01 || state == anim::kHit02 || state == anim::kHit03 ||
                   state == anim::kHitKnockdown || state == anim::kDefenseSkill;
    // The search starts at entry 1 of kAttack, leaving entry 0 out.
    bool movable = state == anim::kIdle || state == anim::kEvade || state == anim::kStepBack ||
                   std::find(std::begin(anim::kAttack) + 1, std::end(anim::kAttack), state) != std::end(anim::kAttack);

    // Toward the opponent while facing it runs; away while facing it walks back.
    auto run = [&] {
        // A state that is not movable keeps the parameter it has. RunMotion is called regardless,
        // so a run already under way keeps its speed.
        if (movable) a.SetBool(idRun, true);
        a.SetBool(idWalkBack, false);
        RunMotion();
    };
    auto walkBack = [&] {
        if (movable) a.SetBool(idWalkBack, true);
        a.SetBool(idRun, false);
        WalkBackMotion();
    };

    if (right && !reeling) {
        // With the opponent on the right and the fighter facing it, right runs and left walks
        // back. Direction 1 while still facing -x matches no branch, so nothing new starts until
        // the turn is done.
        if (direction == 1 && facingPlusX) run();
        else if (direction == -1 && facingPlusX) a.SetBool(idRun, false);
        else if (direction == -1 && !facingPlusX) walkBack();
    }
    if (isCanGaurd) {
        // Measures how long a guard stands without a threat; isCanGaurd holds the clock at 0.
        // ReadKeys runs later, so a held Z raises the guard again on the frame it times out.
        timeGaurdGetup = 0;
    } else if (IsInState(anim::kGaurd)) {
        timeGaurdGetup += world().time.deltaTime;
        if (timeGaurdGetup > kGuardWithoutThreat) {
            a.SetBool(idGaurd, false);
            timeGaurdGetup = 0;
        }
    }
    // Must follow the walk-back branch above: raising the guard clears the idWalkBack that branch
    // may just have set, so guarding wins over walking.
    if (right && direction == -1) GuardWhileHoldingAway();
    if (input.GetKeyUp(KeyCode::D)) ReleaseDirection(direction == 1);
    // ApplyPendingSwap clears isPressD and arms onceTimePressUpD when the fighters cross over in a
    // run or walk back. The release is then carried out once, without a key coming up.
    if (!isPressD && onceTimePressUpD) {
        ReleaseDirection(direction == 1);
        onceTimePressUpD = false;
    }

    // Handled after right, so with both directions held the parameters written for left are the
    // ones that stand.
    if (left && !reeling) {
        if (direction == 1 && facingPlusX) walkBack();
        else if (direction == -1 && facingPlusX) a.SetBool(idWalkBack, false);
        else if (direction == -1 && !facingPlusX) run();
    }
    if (left && direction == 1) GuardWhileHoldingAway();
    if (input.GetKeyUp(KeyCode::A)) ReleaseDirection(direction == -1);
    if (!isPressA && onceTimePressUpA) {
        ReleaseDirection(direction == -1);
        onceTimePressUpA = false;
    }
}

// A key names one attack, where an on-screen button covers a group, yet the same lists and limits
// apply. During the Skill there is no list and the key does nothing.
void Player::KeyAttack(int n) {
    const std::vector<int>* list = thuTuAttack == 10 ? nullptr : ListInForce();
    if (!list) return;
    Animator& a = *animator;
    int id = AttackId(n);
    for (int entry : *list) {
        // With one request waiting a second is accepted; with two waiting even a withdrawal is
        // refused. A number listed twice changes nothing more, as the second pass finds the
        // parameter already as wanted.
        if (entry != n || CountAttack(n) > 1 || CountAttackParametersSet() > 1) continue;
        if (IsAttackAnimation(n)) ClearIfSet(a, id);
        else if (!a.GetBool(id)) a.SetBool(id, true);
    }
}

void Player::ReadKeys(const Input& input, bool paused) {
    Animator& a = *animator;
    StatusCharacter& stats = *statusCharacter;
    if (paused) {
        // The release of Z is reported for a single frame, so ignoring it behind a panel would
        // leave the guard up.
        if (input.GetKeyUp(KeyCode::Z)) a.SetBool(idGaurd, false);
        return;
    }
    for (int n = 1; n <= 9; ++n)
        if (input.GetKeyDown(kAttackKeys[n - 1])) KeyAttack(n);
    // The skill key (and the pad's right shoulder) ignores the follow-up lists.
    if (input.GetKeyDown(KeyCode::M) || input.GetKeyDown(KeyCode::PadRightShoulder)) {
        if (isSkillAnimation) a.SetBool(idSkill, false);
        else if (stats.currentMana >= stats.maxMana) a.SetBool(idSkill, true);
    }
    // A second press during the dodge withdraws its request, as a second double tap does.
    if (input.GetKeyDown(KeyCode::E)) a.SetBool(idEvade, !isEvadeAnimation);
    if (input.GetKeyDown(KeyCode::Q)) a.SetBool(idStepBack, !isStepBackAnimation);
    if (input.GetKey(KeyCode::Z)) a.SetBool(idGaurd, true);
    if (input.GetKeyUp(KeyCode::Z)) a.SetBool(idGaurd, false);
    // Reads the held key, not the press, so the parameter is rewritten on each frame: set until
    // the defense skill shows as running, then cleared while it runs.
    if (input.GetKey(KeyCode::R) && stats.currentMana >= 0.5f * stats.maxMana)
        a.SetBool(idDefenseSkill, !isDefenseSkillAnimation);
}

// ---------------------------------------------------------------- animation events

void Player::SetIsAllowStartRun(int type) {
    // Ignored on a fighter of the other controller type: the window flags serve HeldDirections,
    // which runs for the Player type alone.
    if (typeController == TypeController::Player) AllowStartRun(type);
}

void Player::SetIsAllowStartWalkBack(int type) {
    if (typeController == TypeController::Player) AllowStartWalkBack(type);
}

// ---------------------------------------------------------------- online parameter mirror

void Player::MirrorParameters() {
    Animator* a = animator.Get();
    // Called at the end of Update, so it compares the values left after all of the frame's
    // requests; a parameter set and cleared within one frame is not sent.
    if (!a || !networkView || !world().network().InRoom()) return;
    const int ids[16] = {idRun,     idWalkBack, idAttack1, idAttack2, idAttack3, idAttack4,  idAttack5, idAttack6,
                         idAttack7, idAttack8,  idAttack9, idSkill,   idEvade,   idStepBack, idGaurd,   idDefenseSkill};
    // Paired with ids by position: the Skill is entry 11 and its last sent value is
    // tempBoolAnimator12. A parameter added to one array needs its partner at the same place in
    // the other.
    bool* sent[16] = {&tempBoolAnimator1,  &tempBoolAnimator2,  &tempBoolAnimator3,  &tempBoolAnimator4,
                      &tempBoolAnimator5,  &tempBoolAnimator6,  &tempBoolAnimator7,  &tempBoolAnimator8,
                      &tempBoolAnimator9,  &tempBoolAnimator10, &tempBoolAnimator11, &tempBoolAnimator12,
                      &tempBoolAnimator13, &tempBoolAnimator14, &tempBoolAnimator15, &tempBoolAnimator16};
    for (int k = 0; k < 16; ++k) {
        bool value = a->GetBool(ids[k]);
        if (value == *sent[k]) continue;
        idAnimator = ids[k];
        valueAnimator = value;
        // The sent value is stored only when the call reports success, so a failed send still
        // differs on the next frame and is tried again.
        if (SetBoolAnimator_RPC(idAnimator, valueAnimator)) *sent[k] = value;
    }
}

}  // namespace kestrune
