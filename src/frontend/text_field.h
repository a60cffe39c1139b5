// TextField: a one-line field the player types into. A click (or Return on its focus) starts
// typing, typed characters go to the end, Backspace removes the last one, Return or a click
// elsewhere ends it. Its label shows the text with a caret while typing. With a preference key it
// starts from the stored text and stores every change. Depends on behaviour.h, text.h and
// button.h (the field's own button takes the click).
#pragma once

#include <string>

#include "platform/behaviour.h"
#include "platform/object.h"

namespace kestrune {

class Text;

class TextField : public Behaviour {
    KESTRUNE_COMPONENT(TextField)
public:
    static constexpr size_t kMaxLength = 24;  // bytes

    std::string text;
    Ref<Text> textComponent;
    bool typing = false;
    std::string prefKey;  // empty: the text is not kept

    void BeginTyping();
    // While typing, and on the frame typing ended, the keys are the field's (Return ends it, and
    // must not press the focused button again).
    bool TakesKeys() const;
    void Start() override;
    void Update() override;

private:
    void Show();
    int beganFrame_ = -1;
    int endedFrame_ = -1;
};

}  // namespace kestrune
