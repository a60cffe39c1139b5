// The debug overlay's keys and its per-frame drawing.
#include "match/debug_overlay_behaviour.h"

#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace kestrune {

namespace {

// Breaks a long line at spaces into pieces of at most `columns` characters; the pieces after the
// first are indented so they read as its continuation.
std::vector<std::string> Wrap(const std::string& line, size_t columns) {
    std::vector<std::string> out;
    std::string rest = line;
    const std::string indent = "      ";
    while (rest.size() > columns) {
        size_t cut = rest.rfind(' ', columns);
        if (cut == std::string::npos || cut <= indent.size()) cut = columns;
        out.push_back(rest.substr(0, cut));
        size_t next = rest.find_first_not_of(' ', cut);
        rest = next == std::string::npos ? std::string() : indent + rest.substr(next);
    }
    if (!rest.empty() || out.empty()) out.push_back(rest);
    return out;
}

}  // namespace

const TypeInfo& DebugOverlay::StaticType() {
    static const TypeInfo t = DefineType<DebugOverlay, Behaviour>(
        "DebugOverlay", {KESTRUNE_FIELD(DebugOverlay, showBoxes), KESTRUNE_FIELD(DebugOverlay, showInspector)});
    return t;
}

Color DebugOverlay::ColorFor(DebugBoxClass kind) {
    switch (kind) {
        case DebugBoxClass::Attack: return {1.0f, 0.85f, 0.1f, 1.0f};  // yellow
        case DebugBoxClass::Damage: return {1.0f, 0.15f, 0.2f, 1.0f};  // red
        case DebugBoxClass::Guard: return {0.15f, 0.6f, 1.0f, 1.0f};   // blue
        case DebugBoxClass::Other: break;
    }
    return {0.8f, 0.8f, 0.8f, 0.5f};  // dim grey: bodies, floor, walls
}

void DebugOverlay::Update() {
    const Input& input = world().input;
    if (input.GetKeyDown(KeyCode::F1)) showBoxes = !showBoxes;
    if (input.GetKeyDown(KeyCode::F2)) showInspector = !showInspector;
}

// After the animators have moved this frame's boxes (step 6 of the frame).
void DebugOverlay::LateUpdate() {
    if (!showBoxes && !showInspector) return;
    World& w = world();
    DebugDraw& draw = w.graphics().debugDraw();
    if (showBoxes) {
        for (const DebugBox& box : CollectDebugBoxes(w))
            draw.WireBox(box.center, box.size, box.rotation, ColorFor(box.kind));
        for (const DebugRoot& root : CollectFighterRoots(w)) draw.Point(root.position, kRootCrossSize, RootColor());
    }
    if (showInspector) {
        const Color head{1.0f, 0.93f, 0.6f, 1.0f}, body{0.88f, 0.9f, 0.95f, 1.0f};
        for (const std::string& line : InspectorLines(w))
            for (const std::string& piece : Wrap(line, kInspectorColumns))
                draw.Text(piece, piece.rfind("  ", 0) == 0 ? body : head);
    }
}

}  // namespace kestrune
