// The scenario command `pilot on [LEVEL]` / `pilot off`: a computer pilot (LocalPilot, level 1..5,
// 3 when left out) at the local fighter's controls before every frame the runner steps, through the
// same arrows, buttons and keys a player uses, so a scenario can play fights through the real
// scenes. Depends on the scenario runner and LocalPilot.
#pragma once

namespace kestrune {

class ScenarioRunner;

void AddPilotCommand(ScenarioRunner& runner);

}  // namespace kestrune
