// Hands the frame's pointer events to the UI, in order: a down presses the topmost usable element,
// a move drags the slider it holds, an up releases what that pointer pressed (wherever it is by
// then) and clicks when it lands on the same element. Pointers are independent (0 the mouse, 1..
// fingers). Depends on ui_layout.h, input.h and the UI components.
#pragma once

#include <string>
#include <vector>

#include "platform/internal/ui_layout.h"
#include "platform/object.h"

namespace kestrune {

class GameObject;
class Input;
class RectTransform;
class World;

class EventSystem {
public:
    explicit EventSystem(World& world);
    void ProcessPointers(const Input& input);

    // The first usable Button on the object runs its click handlers; false with a reason when the
    // object has none, or it is inactive, disabled or not interactable.
    bool Click(GameObject& object, std::string& reason);
    bool Click(GameObject& object);
    // A pointer going down / up on the element of the object (or of its nearest ancestor with a
    // Button, PointerHandlers or Slider), as if it had been hit there. Up releases whatever that
    // pointer pressed and clicks when it is this element; false with a reason when the element is
    // missing or not usable, or (up) when the pointer is not down.
    bool PointerDown(GameObject& object, int pointerId, std::string& reason);
    bool PointerDown(GameObject& object, int pointerId = 0);
    bool PointerUp(GameObject& object, int pointerId, std::string& reason);
    bool PointerUp(GameObject& object, int pointerId = 0);

    // The screen rectangle of an element at the current screen size (pixels, top-left origin).
    Rect ScreenRect(const RectTransform& rect) const;
    // The element a pointer at this screen point would press now, or null.
    GameObject* Raycast(Vector2 screenPoint) const;
    // What the pointer holds pressed, or null when it is up.
    GameObject* PressedObject(int pointerId) const;

private:
    struct Press {
        int pointerId = 0;
        Ref<GameObject> receiver;
    };

    void Down(GameObject& receiver, int pointerId, const Vector2* screenPoint);
    void Drag(const Press& press, Vector2 screenPoint);
    void Release(int pointerId, GameObject* upReceiver);
    void UpdatePressed(GameObject& receiver);
    const Press* FindPress(int pointerId) const;

    World& world_;
    std::vector<Press> presses_;
};

}  // namespace kestrune
