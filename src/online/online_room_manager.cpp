// Online room start: seats, this phone's fighter, the HUD mirror and the start check.
#include "online/online_room_manager.h"

#include <algorithm>

#include "fighters/enemy.h"
#include "fighters/player.h"
#include "fighters/skin_character.h"
#include "match/game_manager.h"
#include "platform/game_object.h"
#include "platform/network_client.h"
#include "platform/network_view.h"
#include "platform/rect_transform.h"
#include "platform/reflect.h"
#include "platform/text.h"
#include "platform/transform.h"
#include "platform/world.h"
#include "state/game_prefs.h"
#include "state/pref_keys.h"

namespace kestrune {

namespace {

// Takes the phone from joining a room to the start of the match. OnJoinedRoom starts a timed
// sequence that sends the seat call and then raises onceTime; the next Update answers that flag by
// creating the fighter for currentID. RegisterSeat fills listPlayer, which both the seat choice
// and the start check read. Update also runs the start check every frame, and it acts only while
// the match controller is searching for a player.
constexpr const char* kNamePlayer = "NiceBoy";

bool Seated(const Ref<Player>& seat) { return seat.Get() != nullptr; }

// Bars flip their scale too, so their drawing is reversed; counters only change sides, since a
// negative scale would turn their text into mirror writing. A second call undoes the first.
void MirrorX(RectTransform* r, bool scaleToo) {
    if (!r) return;
    r->anchoredPosition.x = -r->anchoredPosition.x;
    if (scaleToo) r->transform().localScale.x = -r->transform().localScale.x;
}

// A counter's texts keep to its outer edge: left-aligned ones become right-aligned and back.
void MirrorTextAlignment(RectTransform* r) {
    if (!r) return;
    for (GameObject* child : r->gameObject().children()) {
        Text* text = child->GetComponent<Text>();
        if (!text) continue;
        int a = int(text->alignment);
        int column = a % 3;  // left, centre, right within each row of the anchor table
        // Swaps columns 0 and 2 within a row: value 3 becomes 3 - 0 + 2 = 5, and 5 becomes 5 - 2 +
        // 0 = 3.
        if (column != 1) text->alignment = TextAnchor(a - column + (2 - column));
    }
}

}  // namespace

// The operation's name has to match the string that SetActivePositionPlayer_RPC sends.
const TypeInfo& OnlineRoomManager::StaticType() {
    static const TypeInfo t = DefineType<OnlineRoomManager, Behaviour>(
        "OnlineRoomManager",
        {KESTRUNE_FIELD(OnlineRoomManager, Player1), KESTRUNE_FIELD(OnlineRoomManager, Player2),
         KESTRUNE_FIELD(OnlineRoomManager, listPlayer), KESTRUNE_FIELD(OnlineRoomManager, currentID),
         KESTRUNE_FIELD(OnlineRoomManager, networkView), KESTRUNE_FIELD(OnlineRoomManager, onceTime),
         KESTRUNE_FIELD(OnlineRoomManager, countPlayer), KESTRUNE_FIELD(OnlineRoomManager, listPlayerGO),
         KESTRUNE_FIELD(OnlineRoomManager, templatePosition), KESTRUNE_FIELD(OnlineRoomManager, templateEulerAngles),
         KESTRUNE_FIELD(OnlineRoomManager, hpBarPlayer), KESTRUNE_FIELD(OnlineRoomManager, hpBarEnemy),
         KESTRUNE_FIELD(OnlineRoomManager, manaBarPlayer), KESTRUNE_FIELD(OnlineRoomManager, manaBarEnemy),
         KESTRUNE_FIELD(OnlineRoomManager, countHitPlayer), KESTRUNE_FIELD(OnlineRoomManager, countHitEnemy)},
        {Operation("SetActivePositionPlayer", &OnlineRoomManager::SetActivePositionPlayer)});
    return t;
}

OnlineRoomManager* OnlineRoomManager::Instance() {
    World* w = World::Current();
    return w ? w->GetInstance<OnlineRoomManager>() : nullptr;
}

void OnlineRoomManager::Awake() {
    world().SetInstance(this);
    networkView = GetComponent<NetworkView>();
    GamePrefs(world()).SetSizeRoom(kSizeRoom);  // before the connector reads it
}

void OnlineRoomManager::OnJoinedRoom() { StartCoroutine(StartInRoom()); }

// The fighter is not made here: the sequence only raises onceTime and leaves the work to Update.
// The seat call comes first because CreateOwnFighter reads the currentID that its receipt sets.
Sequence OnlineRoomManager::StartInRoom() {
    co_await WaitSeconds{kSeatDelay};
    SetActivePositionPlayer_RPC();
    co_await WaitSeconds{kCreateDelay};
    onceTime = true;
    co_await NextFrame{};
}

void OnlineRoomManager::SetActivePositionPlayer_RPC() {
    if (!networkView) {
        world().log.Error("OnlineRoomManager: no network view; the seat cannot be announced");
        return;
    }
    // Buffered, so players who join later receive the call as well.
    networkView->RPC("SetActivePositionPlayer", RpcTarget::AllBuffered);
}

// Works on a copy of the seat occupancy, so reserving a seat for someone else leaves listPlayer
// alone. With two empty seats and actors 1 and 2, phone 1 finds nobody earlier and picks seat 0;
// phone 2 reserves seat 0 for actor 1 and picks seat 1.
void OnlineRoomManager::SetActivePositionPlayer() {
    std::vector<bool> taken;
    for (const Ref<Player>& seat : listPlayer) taken.push_back(Seated(seat));

    // Players who entered before this phone and hold no seat yet will take the first free seats
    // before it: every phone sees the same order of entry, so no two phones pick the same seat
    // however close together they entered.
    NetworkClient& network = world().network();
    int me = network.localActorNumber();
    std::vector<int> actors = network.PlayerActors();
    // The ascending order lets the loop stop at the first actor that is not earlier than this
    // phone.
    std::sort(actors.begin(), actors.end());
    for (int actor : actors) {
        if (actor >= me) break;
        bool hasSeat = std::any_of(listPlayer.begin(), listPlayer.end(), [&](const Ref<Player>& seat) {
            return seat && seat->networkView && seat->networkView->ownerActor == actor;
        });
        // This player's seat is already marked in taken; reserving another would use up a seat
        // twice.
        if (hasSeat) continue;
        auto free = std::find(taken.begin(), taken.end(), false);
        if (free != taken.end()) *free = true;
    }
    auto free = std::find(taken.begin(), taken.end(), false);
    if (free != taken.end()) currentID = int(free - taken.begin());
}

void OnlineRoomManager::RegisterSeat(int idStart, Player& fighter) {
    if (idStart < 0 || idStart >= int(listPlayer.size())) {
        world().log.Warning("OnlineRoomManager: seat " + std::to_string(idStart) + " from \"" +
                            fighter.gameObject().name + "\" is outside the " + std::to_string(listPlayer.size()) +
                            " seats; ignored");
        return;
    }
    listPlayer[size_t(idStart)] = &fighter;
    // Only seats 0 and 1 have a side; a fighter in a higher seat is stored with its controller
    // type unchanged.
    if (idStart > 1) return;
    TypeController type = idStart == 0 ? TypeController::Player : TypeController::Enemy;
    fighter.typeController = type;
    // Enemy holds its own copy of the type, which has to agree with the Player's.
    if (Enemy* enemy = fighter.GetComponent<Enemy>()) enemy->typeController = type;
}

void OnlineRoomManager::Update() {
    if (onceTime) {
        CreateOwnFighter();
        // Cleared even when CreateOwnFighter gave up, so a failure is logged once and not tried
        // again each frame.
        onceTime = false;
    }
    CheckStart();
}

// Checks the character and the seat before anything is created, so a bad value leaves no half-made
// fighter in the room. Seat, skin and stage are sent after the network object exists, because the
// first two calls go through its components.
void OnlineRoomManager::CreateOwnFighter() {
    World& w = world();
    GamePrefs prefs(w);
    int character = prefs.MainIDSkin(int(listPlayerGO.size()));
    if (character < 0 || character >= int(listPlayerGO.size())) {
        w.log.Error("OnlineRoomManager: no online fighter template for character " + std::to_string(character));
        return;
    }
    if (currentID != 0 && currentID != 1) {
        w.log.Error("OnlineRoomManager: seat " + std::to_string(currentID) + " has no place; no fighter is made");
        return;
    }
    const TemplateRef& t = listPlayerGO[size_t(character)];
    Vector3 at = templatePosition;
    if (currentID == 0) Player1 = t;
    else {
        Player2 = t;
        at.x = -at.x;  // the second fighter stands mirrored to the first
    }
    GameObject* made = w.network().Instantiate(t.name, at, Quaternion::Euler(templateEulerAngles), 0);
    if (!made) return;
    Player* player = made->GetComponent<Player>();
    if (!player) {
        w.log.Error("OnlineRoomManager: template \"" + t.name + "\" has no Player");
        return;
    }
    player->SetIDStartPositionAndSkin_RPC(currentID, kNamePlayer);
    // The skin travels as stored; every phone's skin component checks it against its own list.
    if (SkinCharacter* skin = made->GetComponent<SkinCharacter>())
        skin->SetSkinOnline_RPC(w.prefs.GetInt(pref::kSkinPlayer));
    else w.log.Warning("OnlineRoomManager: template \"" + t.name + "\" has no SkinCharacter; its skin is not sent");
    // Only seat 0 sends the stage, so the phones do not announce competing choices.
    if (currentID == 0) {
        if (GameManager* gm = w.GetInstance<GameManager>()) gm->SetStage_RPC(prefs.Stage(int(gm->listStage.size())));
    } else {
        MirrorHud();
    }
}

void OnlineRoomManager::MirrorHud() {
    for (RectTransform* bar : {hpBarPlayer.Get(), hpBarEnemy.Get(), manaBarPlayer.Get(), manaBarEnemy.Get()})
        MirrorX(bar, true);
    for (RectTransform* counter : {countHitPlayer.Get(), countHitEnemy.Get()}) {
        MirrorX(counter, false);
        MirrorTextAlignment(counter);
    }
}

// Setting the status to Start is also what ends the checking, since later calls return at the
// first test.
void OnlineRoomManager::CheckStart() {
    GameManager* gm = world().GetInstance<GameManager>();
    if (!gm || gm->statusGame != StatusGame::SearchingForPlayer) return;
    countPlayer = int(std::count_if(listPlayer.begin(), listPlayer.end(), Seated));
    if (countPlayer != GamePrefs(world()).SizeRoom()) return;
    gm->statusGame = StatusGame::Start;
    // Drops the empty seats so that the list holds fighters only: four entries with two seated
    // shrink to two. With as many entries as fighters the loop does not run.
    while (countPlayer != int(listPlayer.size())) {
        auto empty =
            std::find_if(listPlayer.begin(), listPlayer.end(), [](const Ref<Player>& s) { return !Seated(s); });
        if (empty == listPlayer.end()) break;
        listPlayer.erase(empty);
    }
}

}  // namespace kestrune
