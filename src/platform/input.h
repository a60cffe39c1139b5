// The input model: keys held / pressed this frame / released this frame, the back key, the two
// virtual buttons and pointer events for the UI. Devices (the window, a gamepad, a scenario file)
// queue changes between frames; the World applies them at the start of the next frame.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/math.h"

namespace kestrune {

enum class KeyCode {
    None,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Escape,
    Space,
    Return,
    Backspace,
    Tab,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Mouse0,
    Mouse1,
    // A gamepad's face buttons (by position: A south, B east, X west, Y north) and shoulders: they
    // press the on-screen attack buttons or stand for a fight key, so they get codes of their own
    // beside the keys and can be bound apart from them.
    PadA,
    PadB,
    PadX,
    PadY,
    PadLeftShoulder,
    PadRightShoulder,
    Count
};

// Names as scenario files and messages write them: "A", "0", "Escape", "Left", "F1", "Mouse0",
// "PadA", "PadLB", "PadRB".
KeyCode KeyFromName(std::string_view name);
std::string KeyName(KeyCode key);

struct PointerEvent {
    enum class Type { Down, Up, Move };
    Type type = Type::Down;
    int pointerId = 0;  // 0 the mouse, 1.. touch fingers
    Vector2 position;   // screen pixels, origin at the top left
};

class Input {
public:
    // Device side.
    void QueueKey(KeyCode key, bool down);
    void QueuePointer(const PointerEvent& e) { queuedPointers_.push_back(e); }
    void QueueText(std::string utf8) { queuedText_ += utf8; }
    void SetScreenSize(int width, int height) {
        screenWidth_ = width;
        screenHeight_ = height;
    }
    // Drops every held key (the window lost focus): each held key reads as released next frame.
    void ReleaseAll();
    // Rebinding: from now on a device's `physical` key reads as `logical` (KeyCode::None: it reads
    // as nothing). Keys without an entry read as themselves. Held keys are let go first, so no key
    // stays down under its old meaning.
    void SetKeyMap(const std::vector<std::pair<KeyCode, KeyCode>>& physicalToLogical);
    void ClearKeyMap() { SetKeyMap({}); }
    // What a device key reads as under the map.
    KeyCode Translate(KeyCode physical) const { return keyMap_[Index(physical)]; }

    // Frame side: called by the World first thing in a frame.
    void BeginFrame();

    bool GetKey(KeyCode key) const { return held_[Index(key)]; }
    bool GetKeyDown(KeyCode key) const { return down_[Index(key)]; }
    bool GetKeyUp(KeyCode key) const { return up_[Index(key)]; }
    // The device back key (Escape; a gamepad's Back button maps onto it).
    bool GetBackKeyDown() const { return GetKeyDown(KeyCode::Escape); }
    // Virtual buttons: "Fire1" (F7) and "Fire2" (F8), the render-scale steps. An unknown name reads
    // false.
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;

    const std::vector<PointerEvent>& pointerEvents() const { return pointers_; }
    const std::string& textThisFrame() const { return text_; }
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }

private:
    static size_t Index(KeyCode k) { return size_t(k); }
    struct KeyChange {
        KeyCode key;
        bool down;
    };
    static constexpr size_t kKeys = size_t(KeyCode::Count);
    std::array<bool, kKeys> held_{}, down_{}, up_{};
    std::array<KeyCode, kKeys> keyMap_ = IdentityMap();
    static std::array<KeyCode, kKeys> IdentityMap();
    std::vector<KeyChange> queuedKeys_;
    std::vector<PointerEvent> queuedPointers_, pointers_;
    std::string queuedText_, text_;
    int screenWidth_ = 1920, screenHeight_ = 1080;
};

}  // namespace kestrune
