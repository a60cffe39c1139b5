// Devices into the input model through the window's event pump: keys, the mouse and several
// fingers as pointers, focus loss, and a game controller plugged in while running (SDL's virtual
// controller) mapped onto the arrow and attack keys.
#include <SDL.h>

#include "platform/sdl/input_device.h"
#include "render_fixture.h"

namespace kestrune::test {
namespace {

// Pushes made input into SDL's event queue and checks what the game's input model makes of it. The
// Push helpers only queue an event; Frame pumps the queue into world->input and then steps the
// world, so a test reads its results after Frame. Held keys carry over from frame to frame, while
// the pointer events read are those of the latest frame. The controller test sets a virtual
// joystick's state instead, and the last test calls the static key mappings directly.
void PushKey(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// Takes window coordinates, as SDL reports the mouse. The zeroed event leaves the mouse id at 0,
// not the id SDL gives to mouse events it makes from touches.
void PushMouse(bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// Finger positions run from 0 to 1 across the window, unlike the mouse's, so the test expects them
// multiplied by the drawable size.
void PushFinger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

class InputDeviceTest : public RenderTest {
protected:
    // Pumping comes first so that the step already sees this frame's input. A failed assertion
    // here leaves only this helper; the test goes on.
    void Frame() {
        ASSERT_TRUE(window->PumpEvents(*world));
        world->Step(1.0f / 60);
    }
    // The server's own cursor may add moves of the held mouse; the presses are what count.
    std::vector<PointerEvent> Downs() const {
        std::vector<PointerEvent> out;
        for (const PointerEvent& p : world->input.pointerEvents())
            if (p.type == PointerEvent::Type::Down) out.push_back(p);
        return out;
    }
};

TEST_F(InputDeviceTest, KeysPointersAndFocusLoss) {
    PushKey(SDLK_LEFT, true);
    PushKey(SDLK_j, true);
    PushMouse(true, 40, 30);
    PushFinger(SDL_FINGERDOWN, 77, 0.5f, 0.5f);
    PushFinger(SDL_FINGERDOWN, 78, 0.25f, 0.75f);
    Frame();
    const Input& in = world->input;
    EXPECT_TRUE(in.GetKeyDown(KeyCode::LeftArrow));
    EXPECT_TRUE(in.GetKey(KeyCode::J));
    EXPECT_TRUE(in.GetKey(KeyCode::Mouse0)) << "the left mouse button";
    std::vector<PointerEvent> downs = Downs();
    // Must stop the test on a mismatch, because the lines below index three entries.
    ASSERT_EQ(downs.size(), 3u);
    // These references point into downs, which is assigned again in the next frame; don't use them
    // after that.
    const PointerEvent& mouse = downs[0];
    EXPECT_EQ(mouse.pointerId, 0);
    // Window units become drawable pixels: x 40 stays 40 when the drawable is 320 wide and becomes
    // 80 when it is 640.
    EXPECT_FLOAT_EQ(mouse.position.x, 40 * float(window->drawableWidth()) / kWidth);
    const PointerEvent& f1 = downs[1];
    const PointerEvent& f2 = downs[2];
    EXPECT_EQ(f1.pointerId, 1);
    EXPECT_EQ(f2.pointerId, 2) << "a second finger at the same time";
    EXPECT_FLOAT_EQ(f1.position.x, 0.5f * float(window->drawableWidth()));
    EXPECT_FLOAT_EQ(f2.position.y, 0.75f * float(window->drawableHeight()));

    PushFinger(SDL_FINGERUP, 77, 0.5f, 0.5f);  // the first finger lifts; the second still holds
    // The lift is queued before this press, so pointer id 1 is free again by the time finger 79
    // needs one; it gets 1, not 3.
    PushFinger(SDL_FINGERDOWN, 79, 0.9f, 0.1f);
    Frame();
    downs = Downs();
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].pointerId, 1) << "a freed pointer id is used again";
    EXPECT_TRUE(in.GetKey(KeyCode::LeftArrow)) << "still held";

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    ASSERT_EQ(SDL_PushEvent(&focus), 1);
    Frame();
    // No key-up was pushed for the arrow: the release comes from the focus loss alone.
    EXPECT_TRUE(in.GetKeyUp(KeyCode::LeftArrow));
    EXPECT_FALSE(in.GetKey(KeyCode::J));
    EXPECT_FALSE(in.GetKey(KeyCode::Mouse0));
    int ups = 0;
    for (const PointerEvent& p : in.pointerEvents()) ups += p.type == PointerEvent::Type::Up;
    // They are pointer 0 (the mouse), 1 (finger 79) and 2 (finger 78). Finger 77 came up a frame
    // earlier and isn't counted.
    EXPECT_EQ(ups, 3) << "the mouse and both fingers still down come up";
}

TEST_F(InputDeviceTest, WindowKeysAreNotGameKeys) {
    PushKey(SDLK_F12, true);
    Frame();
    EXPECT_FALSE(world->input.GetKey(KeyCode::F12));
}

TEST_F(InputDeviceTest, ControllerPluggedInWhileRunningDrivesTheArrowAndAttackKeys) {
    // Six axes, every controller button and no hats. The result is a device index, or negative on
    // failure.
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    Frame();  // the added event opens it
    // SDL counts opens of the same joystick, so this handle is the test's own, used to set the
    // stick's state, and needs its own close.
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    ASSERT_TRUE(stick) << SDL_GetError();
    const Input& in = world->input;

    ASSERT_EQ(SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1), 0) << SDL_GetError();
    // Setting a virtual button only stores the value; SDL sends events for it when it next updates
    // its joysticks. The second frame leaves room for them to arrive.
    Frame();
    Frame();
    EXPECT_TRUE(in.GetKey(KeyCode::PadA)) << "A presses the attack button under the thumb";

    // SDL takes a stick's first report as its resting value and sends only what follows.
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 100), 0);
    Frame();
    // About 92% of the way to the left end, -32768; the 100 before it is under 1% of the range.
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -30000), 0);
    Frame();
    Frame();
    EXPECT_TRUE(in.GetKey(KeyCode::LeftArrow)) << "the left stick pushed left";

    // The keyboard and the controller hold the same key: it stays down until both let go.
    PushKey(SDLK_LEFT, true);
    Frame();
    // The stick centres while the keyboard still holds Left, so the key may not come up yet.
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 0), 0);
    Frame();
    Frame();
    EXPECT_TRUE(in.GetKey(KeyCode::LeftArrow));
    PushKey(SDLK_LEFT, false);
    Frame();
    EXPECT_FALSE(in.GetKey(KeyCode::LeftArrow));

    // Gives back only the test's handle. Button A was never released, so the last check can pass
    // only if unplugging releases it.
    SDL_JoystickClose(stick);
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
    Frame();
    Frame();
    EXPECT_FALSE(in.GetKey(KeyCode::PadA)) << "unplugged: what it held comes up";
}

TEST(InputMapping, ControllerButtonsMapOntoTheGameKeys) {
    struct Case {
        int button;
        KeyCode key;
    };
    // Only the first entry names Case: the list's element type is deduced from it, and the bare
    // braces then convert. Start and Back share Escape, and Guide maps to no key.
    for (Case c : {Case{SDL_CONTROLLER_BUTTON_DPAD_LEFT, KeyCode::LeftArrow},
                   {SDL_CONTROLLER_BUTTON_DPAD_UP, KeyCode::UpArrow},
                   {SDL_CONTROLLER_BUTTON_A, KeyCode::PadA},
                   {SDL_CONTROLLER_BUTTON_B, KeyCode::PadB},
                   {SDL_CONTROLLER_BUTTON_X, KeyCode::PadX},
                   {SDL_CONTROLLER_BUTTON_Y, KeyCode::PadY},
                   {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, KeyCode::PadLeftShoulder},
                   {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, KeyCode::PadRightShoulder},
                   {SDL_CONTROLLER_BUTTON_START, KeyCode::Escape},
                   {SDL_CONTROLLER_BUTTON_BACK, KeyCode::Escape},
                   {SDL_CONTROLLER_BUTTON_GUIDE, KeyCode::None}})
        EXPECT_EQ(InputDevice::KeyFromControllerButton(c.button), c.key) << c.button;
    EXPECT_EQ(InputDevice::KeyFromSdl(SDLK_q), KeyCode::Q);
    EXPECT_EQ(InputDevice::KeyFromSdl(SDLK_7), KeyCode::Alpha7);
    EXPECT_EQ(InputDevice::KeyFromSdl(SDLK_ESCAPE), KeyCode::Escape);
    EXPECT_EQ(InputDevice::KeyFromSdl(SDLK_CAPSLOCK), KeyCode::None);
}

}  // namespace
}  // namespace kestrune::test
