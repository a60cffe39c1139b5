// OnlineRoomManager: the room controller of the online fight scene. Once the phone is in a room it
// takes a seat ("SetActivePositionPlayer"), creates this phone's fighter as a network object (seat
// 1 mirrored in x), announces its seat, skin and (seat 0) the stage, mirrors the HUD for seat 1,
// and starts the match when both seats hold a fighter. The seat is chosen from the relay's order
// of entry, so two phones entering together never both take seat 0.
// Depends on the engine's network client, Player and GameManager.
#pragma once

#include <vector>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/network_callbacks.h"
#include "platform/object.h"
#include "platform/sequence.h"
#include "platform/template_registry.h"

namespace kestrune {

class NetworkView;
class Player;
class RectTransform;

class OnlineRoomManager : public Behaviour, public NetworkCallbacks {
    KESTRUNE_COMPONENT(OnlineRoomManager)
public:
    static constexpr int kSizeRoom = 2;
    static constexpr float kSeatDelay = 0.5f;
    static constexpr float kCreateDelay = 0.04f;

    // The current World's room controller; null outside the online fight scene.
    static OnlineRoomManager* Instance();

    TemplateRef Player1, Player2;
    std::vector<Ref<Player>> listPlayer;  // seats; the scene gives 2 empty entries
    int currentID = 0;
    Ref<NetworkView> networkView;
    bool onceTime = false;
    int countPlayer = 0;
    std::vector<TemplateRef> listPlayerGO;  // the online fighter template per character
    // The online templates' own pose (they all share it): seat 0 stands there, seat 1 mirrored.
    Vector3 templatePosition;
    Vector3 templateEulerAngles;
    Ref<RectTransform> hpBarPlayer, hpBarEnemy, manaBarPlayer, manaBarEnemy;
    Ref<RectTransform> countHitPlayer, countHitEnemy;

    void SetActivePositionPlayer_RPC();
    // The receipt: the first seat without a fighter that no player who entered the room earlier
    // still waits to fill (unchanged when none is left).
    void SetActivePositionPlayer();
    // "SetIDStartPositionAndSkin" received by `fighter`: seat `idStart` is that fighter. A seat
    // outside the list is logged and ignored.
    void RegisterSeat(int idStart, Player& fighter);

    void Awake() override;
    void Update() override;
    void OnJoinedRoom() override;

private:
    Sequence StartInRoom();
    void CreateOwnFighter();
    void MirrorHud();
    void CheckStart();
};

}  // namespace kestrune
