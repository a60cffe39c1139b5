// The double tap both fighters read from their two held directions (the local fighter's arrows,
// the computer opponent's held directions): press flags, release flags and the tap counts. What a
// double tap asks for stays with each controller. Depends on fighter.h and the World's clock.
#include "fighters/fighter.h"

#include "platform/world.h"

namespace kestrune {

namespace {

constexpr float kDoubleTapHold = 0.3f;  // a press held longer forgets the count

struct TapSide {
    bool& pressed;     // isPressD / isPressA
    bool& releaseDue;  // onceTimePressUpD / onceTimePressUpA
    bool& pressEdge;   // onceTimePressD / onceTimePressA
    int& count;
    float& heldFor;
    int& otherCount;  // a press on this side forgets the other side's taps
};

// True when this frame's press is the second tap on this side.
bool CountSide(TapSide side, bool held, float dt) {
    side.heldFor += dt;
    if (side.heldFor > kDoubleTapHold) side.count = 0;
    if (!held) {
        side.pressed = false;
        side.pressEdge = true;
        side.heldFor = 0;
        return false;
    }
    side.releaseDue = true;
    side.pressed = true;
    side.otherCount = 0;
    if (side.pressEdge) {
        side.count += 1;
        side.pressEdge = false;
    }
    if (side.count < 2) return false;
    side.count = 0;
    return true;
}

}  // namespace

Fighter::DoubleTaps Fighter::CountDoubleTaps(bool holdRight, bool holdLeft) {
    float dt = world().time.deltaTime;
    DoubleTaps taps;
    taps.right =
        CountSide({isPressD, onceTimePressUpD, onceTimePressD, countPressD, timePressD, countPressA}, holdRight, dt);
    taps.left =
        CountSide({isPressA, onceTimePressUpA, onceTimePressA, countPressA, timePressA, countPressD}, holdLeft, dt);
    return taps;
}

}  // namespace kestrune
