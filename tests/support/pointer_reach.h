// Whether a player can reach every control of a screen with the mouse: a pointer at the middle of
// each usable button, slider or pressable arrow lands on it, not on a picture, label or panel drawn
// over it.
#pragma once

#include <string>
#include <vector>

#include "platform/button.h"
#include "platform/game_object.h"
#include "platform/internal/event_system.h"
#include "platform/pointer_handlers.h"
#include "platform/rect_transform.h"
#include "platform/slider.h"
#include "platform/world.h"

namespace kestrune::test {

inline void CollectControls(GameObject& o, std::vector<GameObject*>& out) {
    if (!o.activeSelf()) return;
    Button* b = o.GetComponent<Button>();
    Slider* s = o.GetComponent<Slider>();
    PointerHandlers* h = o.GetComponent<PointerHandlers>();
    if ((b && b->IsUsable()) || (s && s->isActiveAndEnabled()) || (h && h->isActiveAndEnabled())) out.push_back(&o);
    for (GameObject* c : o.children()) CollectControls(*c, out);
}

inline bool Within(GameObject* hit, GameObject& control) {
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
        if (&t->gameObject() == &control) return true;
    return false;
}

// The controls under `top` (the whole scene when null) that a pointer at their middle misses, each
// named with what it lands on instead.
inline std::string Unreachable(World& w, GameObject* top) {
    std::vector<GameObject*> controls;
    if (top) CollectControls(*top, controls);
    else
        for (GameObject* root : w.RootObjects()) CollectControls(*root, controls);
    if (controls.empty()) return "no control to reach";
    std::string out;
    for (GameObject* c : controls) {
        RectTransform* rect = c->GetComponent<RectTransform>();
        if (!rect) continue;
        Rect r = w.events().ScreenRect(*rect);
        GameObject* hit = w.events().Raycast({r.x + r.width / 2, r.y + r.height / 2});
        if (!Within(hit, *c)) out += " " + c->name + " (under " + (hit ? hit->name : std::string("nothing")) + ")";
    }
    return out;
}

}  // namespace kestrune::test
