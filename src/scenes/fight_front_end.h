// The front end's part of a fight scene: keyboard and pad navigation over the pause panel (Escape
// or pad B resumes), the move list and the settings panel (opened from the pause, closing back to
// it still paused); and when the on-screen controls are drawn, with their keys shown on them.
// Depends on the HUD's objects (by the match controller's fields), the settings panel and the
// navigation.
#pragma once

#include <vector>

#include "platform/post_process_profile.h"

namespace kestrune {

class GameManager;
class GameObject;
class Menu;
class World;

void AddFightFrontEnd(World& world, GameObject& panelCanvas, GameObject& pausePanel, GameManager& gm, Menu& menu,
                      const std::vector<PostProcessProfilePtr>& profiles);

}  // namespace kestrune
