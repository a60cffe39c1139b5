// TouchControls: when the fight's on-screen controls are drawn. "Always", "never", or (auto) while
// a touch or the mouse was the last thing used; hidden controls still take the keys and the pad,
// they are only not drawn. While the keyboard was used last, each button shows the key it answers
// to. Depends on behaviour.h, image.h, text.h and the desktop settings.
#pragma once

#include <vector>

#include "platform/behaviour.h"
#include "platform/object.h"

namespace kestrune {

class GameObject;
class Text;

class TouchControls : public Behaviour {
    KESTRUNE_COMPONENT(TouchControls)
public:
    static constexpr int kHintFontSize = 34;  // a key hint of one or two characters
    std::vector<Ref<GameObject>> controls;  // the on-screen arrows and buttons
    std::vector<Ref<Text>> keyHints;        // one per button that has a key; hidden until keys are used
    std::vector<int> hintActions;           // the bindable action of each hint
    bool pointerUsedLast = true;
    bool drawn = true;

    void Update() override;

private:
    void Draw(bool on);
};

}  // namespace kestrune
