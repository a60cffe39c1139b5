// The ping label.
#include "online/show_ping.h"

#include <string>

#include "platform/game_object.h"
#include "platform/network_client.h"
#include "platform/reflect.h"
#include "platform/text.h"
#include "platform/world.h"

namespace kestrune {

// Start takes the Text on the component's own object, replacing a pingText set before, and Update
// writes the client's current ping there, doing nothing when no Text was found.
const TypeInfo& ShowPing::StaticType() {
    static const TypeInfo t = DefineType<ShowPing, Behaviour>("ShowPing", {KESTRUNE_FIELD(ShowPing, pingText)});
    return t;
}

void ShowPing::Start() { pingText = GetComponent<Text>(); }

void ShowPing::Update() {
    if (pingText) pingText->text = "PING: " + std::to_string(world().network().GetPing());
}

}  // namespace kestrune
