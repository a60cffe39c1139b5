// The connection state line of the online fight scene.
#include "online/network_status_label.h"

#include <cmath>

#include "match/game_manager.h"
#include "platform/game_object.h"
#include "platform/network_client.h"
#include "platform/reflect.h"
#include "platform/text.h"
#include "platform/world.h"

namespace kestrune {

// Update rewrites the status texts each frame from the client's connection state, then checks for
// a room; once in one, it disables the component and moves the match controller to its searching
// state.
const TypeInfo& NetworkStatusLabel::StaticType() {
    static const TypeInfo t = DefineType<NetworkStatusLabel, Behaviour>(
        "NetworkStatusLabel", {KESTRUNE_FIELD(NetworkStatusLabel, statusNetworkText)});
    return t;
}

std::string NetworkStatusLabel::SpacedName(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c >= 'A' && c <= 'Z') out += ' ';
        out += c;
    }
    return out;
}

void NetworkStatusLabel::Update() {
    World& w = world();
    NetworkClient& network = w.network();
    std::string s = SpacedName(ConnectionStateName(network.connectionState()));
    GameManager* gm = w.GetInstance<GameManager>();
    if (gm && gm->statusNetworkText) gm->statusNetworkText->text = s + gm->GetConnectingDots();
    if (statusNetworkText) {
        // Gives 0 to 3 dots, three changes a second: at 1.0 s it is 3, at 1.5 s 4.5 wraps to 0.5
        // and gives 0.
        int n = int(std::floor(std::fmod(w.time.timeSinceLevelLoad * 3.0, 4.0)));
        std::string dots;
        for (int i = 0; i < n; ++i) dots += " .";
        statusNetworkText->text = s + dots;
    }
    if (!network.InRoom()) return;
    // Disabling makes the handover happen once, so a later StatusGame::Start is not set back to
    // searching.
    SetEnabled(false);
    if (gm) {
        if (gm->timeSearchingForPlayer) gm->timeSearchingForPlayer->SetActive(true);
        gm->statusGame = StatusGame::SearchingForPlayer;
    }
}

}  // namespace kestrune
