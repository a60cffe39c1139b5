// The online fight scene "GameplayOnline": the match controller online (statusGame Nothing) with
// the fight HUD, whose bars sit in groups the room controller mirrors for seat 1; the status panel
// (connection state and dots, the matchmaking connector and the status label), the searching panel
// and its clock, the ping label; the room controller with two empty seats and the 16 online fighter
// templates; the fight camera, the stages (hidden until "SetStage" decides) and the running sounds.
// Depends on the content's template names, the UI builders and the game's controllers.
#pragma once

#include <memory>

namespace kestrune {

struct Content;
struct SoundBank;
class World;

// View ids of the scene's two network objects (the same on every phone).
inline constexpr int kGameManagerViewID = 1;
inline constexpr int kOnlineRoomManagerViewID = 2;

// Registers the scene "GameplayOnline"; call after RegisterGameplayScene (it uses its profiles).
void RegisterGameplayOnlineScene(World& world, const Content& content, std::shared_ptr<const SoundBank> sounds = {});

}  // namespace kestrune
