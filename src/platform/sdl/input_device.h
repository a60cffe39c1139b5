// Turns SDL events into the input model: keys (by their layout's meaning), mouse buttons and
// touch fingers as pointers (pointer 0 the mouse, 1.. fingers, several at once), and game
// controllers with hot-plug mapped onto the same keys: d-pad and left stick as the arrows, A / B /
// X / Y and the shoulders as the pad codes PadA .. PadRightShoulder (the game presses its attack
// buttons and its skill key with them), Start and Back as Escape. A key held by two
// devices stays down until both let go. Window-level keys (F11, Alt+Enter, F12) come back as
// actions for the window. Depends on input.h and SDL2's event and game controller API.
#pragma once

#include <SDL.h>

#include <array>
#include <map>

#include "platform/input.h"

namespace kestrune {

class LogRelay;

enum class WindowAction { None, ToggleFullscreen, Screenshot, Close };

class InputDevice {
public:
    explicit InputDevice(LogRelay& log) : log_(log) {}
    ~InputDevice();
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    // Opens the controllers already plugged in.
    void OpenControllers();
    // `pixelScale` converts window coordinates to drawable pixels (HiDPI); `windowSize` is the
    // window's size in its own coordinates (for touch positions, given as fractions).
    WindowAction Handle(const SDL_Event& e, Input& input, float pixelScaleX, float pixelScaleY, int windowWidth,
                        int windowHeight);
    // Focus went: every key and pointer held is let go.
    void ReleaseEverything(Input& input);

    static KeyCode KeyFromSdl(SDL_Keycode key);
    static KeyCode KeyFromControllerButton(int button);  // KeyCode::None for unmapped buttons

private:
    static constexpr size_t kKeys = size_t(KeyCode::Count);
    using KeySet = std::array<bool, kKeys>;
    struct Pad {
        SDL_GameController* controller = nullptr;
        KeySet buttons{};
        KeySet stick{};
        int leftX = 0, leftY = 0;
    };
    void Set(KeySet& source, KeyCode key, bool down, Input& input);
    void Refresh(KeyCode key, Input& input);
    void UpdateStick(Pad& pad, Input& input);
    int FingerPointer(SDL_FingerID finger, bool allocate);

    LogRelay& log_;
    KeySet keyboard_{};
    KeySet combined_{};
    std::map<SDL_JoystickID, Pad> pads_;
    std::map<SDL_FingerID, int> fingers_;  // finger -> pointer id
    std::map<int, Vector2> heldPointers_;  // pointer id -> last position, while down
};

}  // namespace kestrune
