// SDL events into the input model.
#include "platform/sdl/input_device.h"

#include "platform/sdl/log_relay.h"

namespace kestrune {

namespace {
// Turns SDL events into queued key, text and pointer events, and hands window-level requests back
// to the caller. Keys come from several sources, each with its own set: keyboard and mouse buttons
// share one, and each pad has one for buttons and one for its stick. Set changes one source and
// Refresh combines them all, queueing an event only when the combined state changes. Pointers are
// tracked apart, with the last position of each held one kept so that ReleaseEverything can lift
// it there.
constexpr int kStickPress = 16000;    // about half way: the arrow goes down
// The gap between the two limits stops an arrow from flickering when the stick rests near one of
// them: at 13000 an arrow that is down stays down, and one that is up stays up.
constexpr int kStickRelease = 11000;  // and comes back up a little nearer the centre
}  // namespace

InputDevice::~InputDevice() {
    for (auto& [id, pad] : pads_)
        if (pad.controller) SDL_GameControllerClose(pad.controller);
}

KeyCode InputDevice::KeyFromSdl(SDL_Keycode k) {
    // The arithmetic relies on KeyCode listing letters, digits and F keys consecutively, in the
    // same order as SDL: SDLK_c is two past SDLK_a, so it becomes the code two past KeyCode::A.
    if (k >= SDLK_a && k <= SDLK_z) return KeyCode(int(KeyCode::A) + int(k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return KeyCode(int(KeyCode::Alpha0) + int(k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return KeyCode(int(KeyCode::F1) + int(k - SDLK_F1));
    switch (k) {
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_AC_BACK: return KeyCode::Escape;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        default: return KeyCode::None;
    }
}

// The d-pad gives the same arrow codes as the stick and the keyboard, which is why Refresh has to
// look at every source before it reports a release.
KeyCode InputDevice::KeyFromControllerButton(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return KeyCode::LeftArrow;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return KeyCode::RightArrow;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return KeyCode::UpArrow;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return KeyCode::DownArrow;
        case SDL_CONTROLLER_BUTTON_A: return KeyCode::PadA;
        case SDL_CONTROLLER_BUTTON_B: return KeyCode::PadB;
        case SDL_CONTROLLER_BUTTON_X: return KeyCode::PadX;
        case SDL_CONTROLLER_BUTTON_Y: return KeyCode::PadY;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return KeyCode::PadLeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return KeyCode::PadRightShoulder;
        case SDL_CONTROLLER_BUTTON_START:
        case SDL_CONTROLLER_BUTTON_BACK: return KeyCode::Escape;
        default: return KeyCode::None;
    }
}

void InputDevice::OpenControllers() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* c = SDL_GameControllerOpen(i);
        if (!c) {
            log_.Warning(std::string("Input: cannot open game controller: ") + SDL_GetError());
            continue;
        }
        // Devices are opened by index, but later events name a pad by its instance id, so that id
        // is the key in pads_.
        SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        if (pads_.count(id)) {
            // SDL counts the opens of a controller, so this close gives back only the extra one
            // and the stored handle stays usable.
            SDL_GameControllerClose(c);  // already ours (the added event came first)
            continue;
        }
        pads_[id].controller = c;
        const char* name = SDL_GameControllerName(c);
        log_.Info(std::string("Input: game controller \"") + (name ? name : "?") + "\" connected");
    }
}

// Works out whether any source holds the key and compares that with the last state reported. With
// Left held on both the keyboard and a d-pad, letting go of the d-pad leaves held true and queues
// nothing; the up event follows when the keyboard lets go as well.
void InputDevice::Refresh(KeyCode key, Input& input) {
    size_t k = size_t(key);
    bool held = keyboard_[k];
    for (const auto& [id, pad] : pads_) held = held || pad.buttons[k] || pad.stick[k];
    if (held == combined_[k]) return;
    combined_[k] = held;
    input.QueueKey(key, held);
}

// KeyCode::None is turned away here, so callers can pass unmapped keys and buttons straight on.
// The source has to be a set that Refresh reads, or the change would have no effect.
void InputDevice::Set(KeySet& source, KeyCode key, bool down, Input& input) {
    if (key == KeyCode::None) return;
    source[size_t(key)] = down;
    Refresh(key, input);
}

// Treats each axis as two arrow keys, and an arrow's present state picks the limit it is tested
// against. From rest, 16001 on the x axis presses Right, 12000 keeps it down and 11000 lets it go.
void InputDevice::UpdateStick(Pad& pad, Input& input) {
    auto axis = [&](int value, KeyCode negative, KeyCode positive) {
        bool neg = pad.stick[size_t(negative)], pos = pad.stick[size_t(positive)];
        bool newNeg = neg ? value < -kStickRelease : value < -kStickPress;
        bool newPos = pos ? value > kStickRelease : value > kStickPress;
        if (newNeg != neg) Set(pad.stick, negative, newNeg, input);
        if (newPos != pos) Set(pad.stick, positive, newPos, input);
    };
    axis(pad.leftX, KeyCode::LeftArrow, KeyCode::RightArrow);
    axis(pad.leftY, KeyCode::UpArrow, KeyCode::DownArrow);  // the stick's y grows downwards
}

// Only a finger going down may allocate an id. Motion or lifting of a finger not in the table, for
// example one forgotten by ReleaseEverything, gives -1, and Handle drops the event.
int InputDevice::FingerPointer(SDL_FingerID finger, bool allocate) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) return it->second;
    if (!allocate) return -1;
    // The lowest pointer id no finger holds now.
    int id = 1;
    // The search starts at 1 because 0 is the mouse. With fingers holding 1 and 3, the next finger
    // gets 2.
    for (;;) {
        bool taken = false;
        for (const auto& [f, p] : fingers_) taken = taken || p == id;
        if (!taken) break;
        ++id;
    }
    fingers_[finger] = id;
    return id;
}

WindowAction InputDevice::Handle(const SDL_Event& e, Input& input, float sx, float sy, int windowWidth,
                                 int windowHeight) {
    switch (e.type) {
        case SDL_QUIT: return WindowAction::Close;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool down = e.type == SDL_KEYDOWN;
            SDL_Keycode k = e.key.keysym.sym;
            // These presses return before Set, so they are not queued as keys. When such a key is
            // released, Refresh finds it already up and queues nothing.
            if (down && !e.key.repeat) {
                if (k == SDLK_F11 || (k == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))
                    return WindowAction::ToggleFullscreen;
                if (k == SDLK_F12) return WindowAction::Screenshot;
            }
            // Auto-repeat is dropped, so a held key gives a single down event. The window keys
            // above skip repeats as well, so holding F11 toggles fullscreen once.
            if (e.key.repeat) return WindowAction::None;
            Set(keyboard_, KeyFromSdl(k), down, input);
            return WindowAction::None;
        }
        case SDL_TEXTINPUT: input.QueueText(e.text.text); return WindowAction::None;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return WindowAction::None;  // a finger, handled below
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // The right button is only a key; the left one is both a key and pointer 0.
            if (e.button.button == SDL_BUTTON_RIGHT) Set(keyboard_, KeyCode::Mouse1, down, input);
            if (e.button.button != SDL_BUTTON_LEFT) return WindowAction::None;
            Set(keyboard_, KeyCode::Mouse0, down, input);
            PointerEvent p;
            p.type = down ? PointerEvent::Type::Down : PointerEvent::Type::Up;
            p.pointerId = 0;
            p.position = {float(e.button.x) * sx, float(e.button.y) * sy};
            if (down) heldPointers_[0] = p.position;
            else heldPointers_.erase(0);
            input.QueuePointer(p);
            return WindowAction::None;
        }
        case SDL_MOUSEMOTION: {
            // Entry 0 exists only while the left button is down, so moving the mouse without it
            // queues nothing.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !heldPointers_.count(0)) return WindowAction::None;
            PointerEvent p;
            p.type = PointerEvent::Type::Move;
            p.pointerId = 0;
            p.position = {float(e.motion.x) * sx, float(e.motion.y) * sy};
            heldPointers_[0] = p.position;
            input.QueuePointer(p);
            return WindowAction::None;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            bool isDown = e.type == SDL_FINGERDOWN, isUp = e.type == SDL_FINGERUP;
            int id = FingerPointer(e.tfinger.fingerId, isDown);
            if (id < 0) return WindowAction::None;
            PointerEvent p;
            p.type = isDown ? PointerEvent::Type::Down : isUp ? PointerEvent::Type::Up : PointerEvent::Type::Move;
            p.pointerId = id;
            // SDL gives touch positions as fractions of the window. An x of 0.5 in a window 800
            // wide, with sx at 2, becomes 0.5 * 800 * 2 = 800 drawable pixels.
            p.position = {e.tfinger.x * float(windowWidth) * sx, e.tfinger.y * float(windowHeight) * sy};
            if (isUp) {
                // The event already carries the id, so it can be freed here for the next finger
                // that goes down.
                fingers_.erase(e.tfinger.fingerId);
                heldPointers_.erase(id);
            } else {
                heldPointers_[id] = p.position;
            }
            input.QueuePointer(p);
            return WindowAction::None;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            // In this event `which` is a device index, whereas the removal, button and axis events
            // carry the instance id that pads_ is keyed by.
            if (!SDL_IsGameController(e.cdevice.which)) return WindowAction::None;
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
            if (!c) {
                log_.Warning(std::string("Input: cannot open game controller: ") + SDL_GetError());
                return WindowAction::None;
            }
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            // OpenControllers may have opened this pad already; the second open is then given back
            // and the existing record kept.
            if (pads_.count(id)) {
                SDL_GameControllerClose(c);
                return WindowAction::None;
            }
            pads_[id].controller = c;
            const char* name = SDL_GameControllerName(c);
            log_.Info(std::string("Input: game controller \"") + (name ? name : "?") + "\" connected");
            return WindowAction::None;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads_.find(e.cdevice.which);
            if (it == pads_.end()) return WindowAction::None;
            SDL_GameController* c = it->second.controller;
            // The record goes before the refresh so that its sets no longer count, while a key
            // another device still holds stays down. The handle is copied out first because
            // erasing destroys the record.
            pads_.erase(it);
            for (size_t k = 0; k < kKeys; ++k) Refresh(KeyCode(k), input);  // what it held comes up
            if (c) SDL_GameControllerClose(c);
            log_.Info("Input: game controller disconnected");
            return WindowAction::None;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto it = pads_.find(e.cbutton.which);
            if (it == pads_.end()) return WindowAction::None;
            Set(it->second.buttons, KeyFromControllerButton(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN,
                input);
            return WindowAction::None;
        }
        case SDL_CONTROLLERAXISMOTION: {
            auto it = pads_.find(e.caxis.which);
            if (it == pads_.end()) return WindowAction::None;
            // An event brings one axis only; the other keeps its last value, and UpdateStick tests
            // both again. Other axes, such as the triggers and the right stick, are ignored.
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) it->second.leftX = e.caxis.value;
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) it->second.leftY = e.caxis.value;
            else return WindowAction::None;
            UpdateStick(it->second, input);
            return WindowAction::None;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseEverything(input);
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) return WindowAction::Close;
            return WindowAction::None;
        default: return WindowAction::None;
    }
}

// Clears all the sources before refreshing, so each key that was down gets one up event however
// many devices held it. The stick positions are kept: a stick still pushed over presses its arrow
// again at its next axis event. A finger still on the screen is ignored until it goes down anew.
void InputDevice::ReleaseEverything(Input& input) {
    keyboard_.fill(false);
    for (auto& [id, pad] : pads_) {
        pad.buttons.fill(false);
        pad.stick.fill(false);
    }
    for (size_t k = 0; k < kKeys; ++k) Refresh(KeyCode(k), input);
    input.ReleaseAll();
    // A pointer that was down comes up where it was, so no button stays pressed.
    for (const auto& [id, pos] : heldPointers_) {
        PointerEvent p;
        p.type = PointerEvent::Type::Up;
        p.pointerId = id;
        p.position = pos;
        input.QueuePointer(p);
    }
    // Cleared only after the loop above has read the positions. With both tables empty, a late
    // mouse motion or finger lift finds no held pointer and queues no second release.
    heldPointers_.clear();
    fingers_.clear();
}

}  // namespace kestrune
