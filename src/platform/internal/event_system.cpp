// Pointer routing to the UI: hit tests over the draw list, presses per pointer, releases and
// clicks. A raycast-target graphic with no handler above it (a panel's background) stops the
// pointer there, so a panel shields the controls beneath it; a graphic whose handler is unusable
// (a button that is not interactable) lets the pointer through to what lies under it.
#include "platform/internal/event_system.h"

#include <algorithm>

#include "platform/button.h"
#include "platform/canvas.h"
#include "platform/game_object.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/pointer_handlers.h"
#include "platform/rect_transform.h"
#include "platform/slider.h"
#include "platform/text.h"
#include "platform/world.h"

namespace kestrune {

namespace {

bool HasHandler(const GameObject& o) {
    return o.GetComponent<Button>() || o.GetComponent<PointerHandlers>() || o.GetComponent<Slider>();
}

// The nearest object from `o` up (not above `top`, when given) with a Button, PointerHandlers or
// Slider: the element a pointer on `o` acts on.
GameObject* ReceiverOf(GameObject& o, const GameObject* top) {
    for (GameObject* p = &o; p; p = p->parent()) {
        if (HasHandler(*p)) return p;
        if (p == top) break;
    }
    return nullptr;
}

bool Usable(const GameObject& receiver) {
    for (Button* b : receiver.GetComponents<Button>())
        if (b->IsUsable()) return true;
    for (PointerHandlers* h : receiver.GetComponents<PointerHandlers>())
        if (h->isActiveAndEnabled()) return true;
    for (Slider* s : receiver.GetComponents<Slider>())
        if (s->IsUsable()) return true;
    return false;
}

std::string Quoted(const GameObject& o) { return "\"" + o.name + "\""; }

std::string WhyUnusable(const GameObject& receiver) {
    if (!receiver.activeInHierarchy()) return Quoted(receiver) + " is inactive";
    Button* b = receiver.GetComponent<Button>();
    Slider* s = receiver.GetComponent<Slider>();
    if (b && b->enabled() && !b->interactable) return "the Button on " + Quoted(receiver) + " is not interactable";
    if (s && s->enabled() && !s->interactable) return "the Slider on " + Quoted(receiver) + " is not interactable";
    return "the handlers on " + Quoted(receiver) + " are disabled";
}

bool TakesHits(const UIDrawItem& item) {
    return (item.image && item.image->raycastTarget) || (item.text && item.text->raycastTarget);
}

}  // namespace

EventSystem::EventSystem(World& world) : world_(world) {}

void EventSystem::ProcessPointers(const Input& input) {
    if (input.pointerEvents().empty()) return;
    // A copy: handlers may queue more input, which belongs to the next frame.
    std::vector<PointerEvent> events = input.pointerEvents();
    for (const PointerEvent& e : events) {
        switch (e.type) {
            case PointerEvent::Type::Down:
                if (GameObject* r = Raycast(e.position)) Down(*r, e.pointerId, &e.position);
                else Release(e.pointerId, nullptr);
                break;
            case PointerEvent::Type::Move:
                if (const Press* p = FindPress(e.pointerId)) Drag(*p, e.position);
                break;
            case PointerEvent::Type::Up:
                if (FindPress(e.pointerId)) Release(e.pointerId, Raycast(e.position));
                break;
        }
    }
}

GameObject* EventSystem::Raycast(Vector2 p) const {
    std::vector<UIDrawItem> items = CollectDrawList(world_, world_.input.screenWidth(), world_.input.screenHeight());
    for (size_t i = items.size(); i-- > 0;) {
        const UIDrawItem& item = items[i];
        if (!TakesHits(item) || !item.layout.screen.Contains(p)) continue;
        GameObject* receiver = ReceiverOf(*item.object, &item.layout.canvas->gameObject());
        if (!receiver) return nullptr;  // a plain graphic stops the pointer
        if (Usable(*receiver)) return receiver;
    }
    return nullptr;
}

bool EventSystem::Click(GameObject& object, std::string& reason) {
    std::vector<Button*> buttons = object.GetComponents<Button>();
    if (buttons.empty()) {
        reason = "no Button on " + Quoted(object);
        return false;
    }
    for (Button* b : buttons)
        if (b->IsUsable()) {
            b->Click();
            return true;
        }
    if (!object.activeInHierarchy()) reason = Quoted(object) + " is inactive";
    else if (std::none_of(buttons.begin(), buttons.end(), [](Button* b) { return b->enabled(); }))
        reason = "the Button on " + Quoted(object) + " is disabled";
    else reason = "the Button on " + Quoted(object) + " is not interactable";
    return false;
}

bool EventSystem::Click(GameObject& object) {
    std::string reason;
    return Click(object, reason);
}

bool EventSystem::PointerDown(GameObject& object, int pointerId, std::string& reason) {
    GameObject* r = ReceiverOf(object, nullptr);
    if (!r) {
        reason = Quoted(object) + " has no Button, PointerHandlers or Slider on it or above it";
        return false;
    }
    if (!Usable(*r)) {
        reason = WhyUnusable(*r);
        return false;
    }
    Down(*r, pointerId, nullptr);
    return true;
}

bool EventSystem::PointerDown(GameObject& object, int pointerId) {
    std::string reason;
    return PointerDown(object, pointerId, reason);
}

bool EventSystem::PointerUp(GameObject& object, int pointerId, std::string& reason) {
    if (!FindPress(pointerId)) {
        reason = "pointer " + std::to_string(pointerId) + " is not down";
        return false;
    }
    GameObject* r = ReceiverOf(object, nullptr);
    Release(pointerId, r && Usable(*r) ? r : nullptr);
    return true;
}

bool EventSystem::PointerUp(GameObject& object, int pointerId) {
    std::string reason;
    return PointerUp(object, pointerId, reason);
}

Rect EventSystem::ScreenRect(const RectTransform& rect) const {
    return LayoutElement(rect.gameObject(), world_.input.screenWidth(), world_.input.screenHeight()).screen;
}

GameObject* EventSystem::PressedObject(int pointerId) const {
    const Press* p = FindPress(pointerId);
    return p ? p->receiver.Get() : nullptr;
}

const EventSystem::Press* EventSystem::FindPress(int pointerId) const {
    for (const Press& p : presses_)
        if (p.pointerId == pointerId) return &p;
    return nullptr;
}

void EventSystem::Down(GameObject& receiver, int pointerId, const Vector2* screenPoint) {
    // A second down without an up: the device lost the up, so the old press ends without a click.
    Release(pointerId, nullptr);
    Ref<GameObject> target(&receiver);
    presses_.push_back({pointerId, target});
    UpdatePressed(receiver);
    for (PointerHandlers* h : receiver.GetComponents<PointerHandlers>())
        if (target && h->isActiveAndEnabled()) h->onPointerDown.Invoke();
    if (screenPoint && target) Drag({pointerId, target}, *screenPoint);
}

void EventSystem::Drag(const Press& press, Vector2 screenPoint) {
    Ref<GameObject> target = press.receiver;  // the press itself may go while handlers run
    GameObject* r = target.Get();
    if (!r) return;
    for (Slider* s : r->GetComponents<Slider>()) {
        if (!target || !s->IsUsable()) continue;
        ElementLayout l = LayoutElement(*r, world_.input.screenWidth(), world_.input.screenHeight());
        if (!l.canvas || l.local.width <= 0) continue;
        // In local units, so a mirrored slider still runs from its own left edge.
        s->SetValue((l.ToLocal(screenPoint).x - l.local.x) / l.local.width);
    }
}

void EventSystem::Release(int pointerId, GameObject* upReceiver) {
    auto it = std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.pointerId == pointerId; });
    if (it == presses_.end()) return;
    Ref<GameObject> target = it->receiver;
    presses_.erase(it);
    GameObject* r = target.Get();
    if (!r) return;
    UpdatePressed(*r);
    for (PointerHandlers* h : r->GetComponents<PointerHandlers>())
        if (target && h->isActiveAndEnabled()) h->onPointerUp.Invoke();
    if (upReceiver != r) return;
    for (Button* b : r->GetComponents<Button>())
        if (target) b->Click();
}

void EventSystem::UpdatePressed(GameObject& receiver) {
    bool held =
        std::any_of(presses_.begin(), presses_.end(), [&](const Press& p) { return p.receiver.Get() == &receiver; });
    for (Button* b : receiver.GetComponents<Button>()) b->pressed_ = held && b->IsUsable();
}

}  // namespace kestrune
