// Building the online fight scene.
#include "scenes/gameplay_online_scene.h"

#include <memory>
#include <string>
#include <vector>

#include "content/content.h"
#include "frontend/fight_sounds.h"
#include "frontend/procedural_sounds.h"
#include "frontend/ui_builder.h"
#include "match/camera_follow.h"
#include "match/debug_overlay_behaviour.h"
#include "match/game_manager.h"
#include "online/network_status_label.h"
#include "online/online_room_manager.h"
#include "online/random_match_connector.h"
#include "online/show_ping.h"
#include "platform/animator.h"
#include "platform/audio_source.h"
#include "platform/game_object.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/network_view.h"
#include "platform/post_process_volume.h"
#include "platform/rect_transform.h"
#include "platform/text.h"
#include "platform/world.h"
#include "scenes/content_templates.h"
#include "scenes/fight_front_end.h"
#include "scenes/fight_scene_kit.h"
#include "scenes/fighter_template.h"
#include "scenes/flow_scenes.h"
#include "scenes/front_scene_kit.h"
#include "scenes/gameplay_hud.h"
#include "scenes/gameplay_panels.h"
#include "scenes/gameplay_scene.h"

namespace kestrune {

namespace {

constexpr float kReferenceWidth = 1920;
constexpr int kSeats = 2;

struct OnlineAssets {
    GameplaySceneSetup setup;
    std::vector<std::string> onlineTemplates;
    Vector3 startPosition;
    Vector3 startEuler;
    AudioClipPtr footsteps;
    FightSoundNames fightSounds;
};

// A band across the top of the HUD, as wide as the reference canvas and centred on it, holding
// `members`: mirroring the band about its centre (x scale -1) moves them to the other side.
RectTransform& Band(World& w, GameObject& hud, const std::string& name, const std::vector<std::string>& members) {
    GameObject& band = MakeRect(w, hud, name, {kTop, {0.5f, 1}, {0, 0}, {kReferenceWidth, 1080}});
    for (const std::string& member : members)
        if (GameObject* o = hud.FindChild(member)) o->SetParent(&band, false);
    return *band.GetComponent<RectTransform>();
}

// The combo counter placed from the top centre with its pivot in the middle, so negating its x
// puts it where the other side's counter stands.
RectTransform* CentreAnchored(GameObject* counter) {
    RectTransform* r = counter ? counter->GetComponent<RectTransform>() : nullptr;
    if (!r) return nullptr;
    float fromLeft = r->anchorMin.x * kReferenceWidth + r->anchoredPosition.x;  // the pivot's x
    float centre = fromLeft + (0.5f - r->pivot.x) * r->sizeDelta.x;
    r->anchorMin = r->anchorMax = {0.5f, r->anchorMin.y};
    r->pivot.x = 0.5f;
    r->anchoredPosition.x = centre - kReferenceWidth / 2;
    return r;
}

Text& Label(World& w, GameObject& parent, const std::string& name, const UIRect& rect, const std::string& text,
            int size) {
    return MakeText(w, parent, name, rect, text,
                    TextStyle{size, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Color::White()});
}

void BuildGameplayOnline(World& w, const OnlineAssets& assets) {
    const GameplaySceneSetup& setup = assets.setup;
    AddRunServices(w);

    GameObject* controller = nullptr;
    GameManager& gm = BuildFightStage(w, setup, assets.fightSounds, assets.footsteps, controller);
    controller->AddComponent<NetworkView>().viewID = kGameManagerViewID;
    gm.statusNetwork = StatusNetwork::Online;
    gm.statusGame = StatusGame::Nothing;

    GameObject& hudCanvas = MakeCanvas(w, "HUDCanvas", kFightHudCanvasOrder);
    BuildFightHud(w, hudCanvas, gm, "", "");
    // The side names follow a language chosen on the fight's settings.
    if (gm.namePlayerText) Localized(*gm.namePlayerText, TextId::You);
    if (gm.nameEnemyText) Localized(*gm.nameEnemyText, TextId::Opponent);
    GameObject& hud = *gm.hudGO;
    // The back button stands beside the HUD, not in it: it is the way out while the HUD is hidden
    // during the search (the round's start hides it).
    if (GameObject* back = gm.buttonBackGO.Get()) back->SetParent(&hudCanvas, false);
    // The rating line stands on a dark plate: a knock-out leaves the stage in the bright skill look,
    // where white letters alone cannot be read.
    if (Text* elo = gm.eloText.Get()) {
        Image& plate =
            MakeImage(w, hud, "EloPlate", {kCenter, kCenter, {0, -160}, {760, 110}}, Rgba(14, 16, 26, 0.95f), 18);
        elo->gameObject().SetParent(&plate.gameObject(), false);
        if (auto* rect = elo->GetComponent<RectTransform>()) rect->anchoredPosition = {0, 0};
        elo->gameObject().SetActive(true);
        plate.gameObject().SetActive(false);
        gm.eloGO = &plate.gameObject();
    }

    GameObject& roomObject = w.CreateObject("OnlineRoomManager");
    roomObject.AddComponent<NetworkView>().viewID = kOnlineRoomManagerViewID;
    auto& room = roomObject.AddComponent<OnlineRoomManager>();
    room.listPlayer.resize(kSeats);
    for (const std::string& name : assets.onlineTemplates) room.listPlayerGO.push_back({name});
    room.templatePosition = assets.startPosition;
    room.templateEulerAngles = assets.startEuler;
    room.hpBarPlayer = &Band(w, hud, "HPBandPlayer", {"HPFramePlayer", "DamagedBarPlayer", "HPBarPlayer"});
    room.hpBarEnemy = &Band(w, hud, "HPBandEnemy", {"HPFrameEnemy", "DamagedBarEnemy", "HPBarEnemy"});
    // The round-win marks ride with the mana bars, so they stay by their owner's bars on seat 1.
    room.manaBarPlayer =
        &Band(w, hud, "ManaBandPlayer", {"ManaFramePlayer", "ManaBarPlayer", "ScorePlayer0", "ScorePlayer1"});
    room.manaBarEnemy =
        &Band(w, hud, "ManaBandEnemy", {"ManaFrameEnemy", "ManaBarEnemy", "ScoreEnemy0", "ScoreEnemy1"});
    room.countHitPlayer = CentreAnchored(gm.countHitPlayer.Get());
    room.countHitEnemy = CentreAnchored(gm.countHitEnemy.Get());
    roomObject.AddComponent<RandomMatchConnector>();

    // Above the HUD: the connection state, the searching clock and the ping.
    GameObject& panelCanvas = MakeCanvas(w, "PanelCanvas", kFightPanelCanvasOrder);
    Image& status = MakeImage(w, panelCanvas, "StatusPanel", {kCenter, kCenter, {0, -330}, {1300, 110}},
                              Rgba(14, 16, 26, 0.85f), 18);
    Text& statusText = Label(w, status.gameObject(), "StatusNetworkText", {kCenter, kCenter, {}, {1260, 100}}, "", 56);
    gm.statusNetworkText = &statusText;
    statusText.gameObject().AddComponent<NetworkStatusLabel>().statusNetworkText = &statusText;

    Image& searching = MakeImage(w, panelCanvas, "TimeSearchingForPlayer", {kCenter, kCenter, {0, 60}, {520, 200}},
                                 Rgba(14, 16, 26, 0.85f), 24);
    Label(w, searching.gameObject(), "Heading", {kTop, {0.5f, 1}, {0, -10}, {500, 60}}, "SEARCHING", 44);
    gm.timeSearchingText =
        &Label(w, searching.gameObject(), "TimeSearchingText", {kBottom, {0.5f, 0}, {0, 10}, {500, 120}}, "00:00", 110);
    searching.gameObject().SetActive(false);
    gm.timeSearchingForPlayer = &searching.gameObject();

    // Under the right-hand name, clear of the bars.
    Text& ping = Label(w, panelCanvas, "PingText", {kTopRight, {1, 1}, {-40, -196}, {300, 50}}, "PING: 0", 34);
    ping.gameObject().AddComponent<ShowPing>();

    GameObject& pause = BuildPausePanel(w, panelCanvas, gm, TextId::FightMenu);
    BuildMoveList(w, panelCanvas, gm, setup.characters);
    Menu& menu = AddMenu(w, &pause);
    // The panels answer the keys and the pad as in the offline fight.
    AddFightFrontEnd(w, panelCanvas, pause, gm, menu, gm.listProfile);
    w.CreateObject("DebugOverlay").AddComponent<DebugOverlay>();
}

}  // namespace

void RegisterGameplayOnlineScene(World& world, const Content& content, std::shared_ptr<const SoundBank> sounds) {
    auto assets = std::make_shared<OnlineAssets>();
    assets->setup = GameplaySetupFromContent(content);
    for (const CharacterDef& c : content.characters)
        assets->onlineTemplates.push_back(FighterTemplateName(FighterSide::Online, c.index));
    assets->startPosition = FighterStartPosition(content, FighterSide::Online);
    assets->startEuler = FighterStartRotation(content, FighterSide::Online).EulerAngles();
    if (!sounds) sounds = MakeSoundBank();
    assets->footsteps = sounds->footsteps;
    // The same templates as the offline fight's (registering them again changes nothing).
    assets->fightSounds = RegisterFightSounds(world, *sounds, assets->setup.fightMusic);
    world.scenes.Register({"GameplayOnline", -1, [assets](World& w) { BuildGameplayOnline(w, *assets); }});
}

}  // namespace kestrune
