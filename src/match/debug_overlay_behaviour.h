// DebugOverlay: the training aid of the fight scene. F1 shows every active box collider as a wire
// box coloured by its class (attack, damage, guard; the rest dim) and the fighters' roots as small
// crosses; F2 shows the inspector lines of both fighters. While on, it fills the frame's debug-draw
// list from what debug_overlay.h gathers. Depends on behaviour.h, debug_draw.h and debug_overlay.h.
#pragma once

#include <cstddef>

#include "match/debug_overlay.h"
#include "platform/behaviour.h"
#include "platform/math.h"

namespace kestrune {

class DebugOverlay : public Behaviour {
    KESTRUNE_COMPONENT(DebugOverlay)
public:
    bool showBoxes = false;      // F1
    bool showInspector = false;  // F2

    static constexpr float kRootCrossSize = 0.35f;
    // The flag lines run long: wrapped, the panel keeps to the left of the screen.
    static constexpr size_t kInspectorColumns = 100;

    void Update() override;
    void LateUpdate() override;

    static Color ColorFor(DebugBoxClass kind);
    static Color RootColor() { return {0.3f, 1.0f, 0.35f, 1.0f}; }
};

}  // namespace kestrune
