// Two (or more) phones side by side: Worlds with the whole game registered over the shipped
// content, meeting through a relay on the in-memory hub, stepped together at 60 frames a second.
// Each phone loads "GameplayOnline" with its own character, skin and stage.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fighters/enemy.h"
#include "fighters/player.h"
#include "fighters/status_character.h"
#include "match/camera_follow.h"
#include "match/game_manager.h"
#include "online/online_room_manager.h"
#include "platform/animator.h"
#include "platform/network_client.h"
#include "platform/network_view.h"
#include "platform/text.h"
#include "platform/world.h"
#include "rooms/memory_hub.h"
#include "rooms/relay/relay_server.h"
#include "state/game_prefs.h"
#include "support/shipped_content.h"

namespace kestrune::test {

constexpr float kFrame = 1.0f / 60.0f;

struct PhoneSetup {
    int character = 0;
    int skin = 0;
    int stage = 0;
    int elo = 1000;
    std::string mode = "Multiplayer";  // "ModeGame" as saved before the scene loads
};

struct Phone {
    std::unique_ptr<World> world = ShippedGameWorld();

    GameManager* gm() const { return world->GetInstance<GameManager>(); }
    OnlineRoomManager* room() const { return world->GetInstance<OnlineRoomManager>(); }
    NetworkClient& net() const { return world->network(); }
    GamePrefs prefs() const { return GamePrefs(*world); }
    // This phone's own fighter and the copy of the other one.
    Player* mine() const { return gm() ? gm()->player.Get() : nullptr; }
    Enemy* copy() const { return gm() ? gm()->enemy.Get() : nullptr; }
    bool LogHas(const std::string& fragment) const {
        for (const std::string& line : world->log.Recent())
            if (line.find(fragment) != std::string::npos) return true;
        return false;
    }
};

class OnlineRig {
public:
    explicit OnlineRig(rooms::MemoryNetwork network = {})
        : hub_(network), server_(hub_.Listen(), rooms::RoomCoreSettings{}, {}) {}

    // A phone that loads "GameplayOnline" now; it connects on its first frame.
    Phone& Add(const PhoneSetup& s = {}) {
        phones_.push_back(std::make_unique<Phone>());
        Phone& p = *phones_.back();
        World& w = *p.world;
        w.network().settings.hub = &hub_;
        GamePrefs prefs(w);
        prefs.SetModeGame(s.mode);
        prefs.SetMainIDSkin(s.character);
        prefs.SetSkinPlayer(s.skin);
        prefs.SetStage(s.stage);
        prefs.SetElo(s.elo);
        prefs.SetEffectSoundVolume(0);
        prefs.SetBackgroundSoundVolume(0);
        w.LoadSceneNow("GameplayOnline");
        return p;
    }
    void Step() {
        hub_.Advance(16);
        server_.Service(0);
        for (auto& p : phones_) p->world->Step(kFrame);
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) Step();
    }
    bool RunUntil(const std::function<bool()>& done, int frames = 1200) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    // Two phones meeting as in a room start: `a` first, `b` once `a` has its fighter.
    std::pair<Phone*, Phone*> Meet(const PhoneSetup& first = {}, const PhoneSetup& second = {1, 0, 3}) {
        Phone& a = Add(first);
        EXPECT_TRUE(RunUntil([&] { return a.mine() != nullptr; })) << "the first phone made no fighter";
        Phone& b = Add(second);
        EXPECT_TRUE(RunUntil([&] { return Playing(a) && Playing(b); })) << "the round did not start";
        return {&a, &b};
    }
    static bool Playing(const Phone& p) { return p.gm() && p.gm()->statusGame == StatusGame::Playing; }
    // Both fighters released on both phones (the ready handshake done).
    bool RunUntilFighting(Phone& a, Phone& b) {
        auto released = [](Phone& p) {
            CameraFollow* c = p.gm() ? p.gm()->FightCamera() : nullptr;
            return c && !c->isReadyCamera;
        };
        return RunUntil([&] { return released(a) && released(b); }, 900);
    }
    rooms::MemoryHub& hub() { return hub_; }

private:
    rooms::MemoryHub hub_;
    rooms::RelayServer server_;
    std::vector<std::unique_ptr<Phone>> phones_;
};

}  // namespace kestrune::test
