// BackgroundLogo: the start-up logo screen. The background goes from white to black in a quarter
// second, then back to white over the next one and a half while the (white) logo fades in with it;
// after three and a half seconds the main menu loads. Depends on behaviour.h and image.h.
#pragma once

#include "platform/behaviour.h"
#include "platform/object.h"

namespace kestrune {

class Image;
class Text;

class BackgroundLogo : public Behaviour {
    KESTRUNE_COMPONENT(BackgroundLogo)
public:
    static constexpr float kDarkAt = 0.25f;     // seconds: black
    static constexpr float kBrightSpan = 1.5f;  // seconds from black back to white
    static constexpr float kLoadAfter = 3.5f;   // seconds: the menu loads on the first frame after

    Ref<Image> background, logo;
    Ref<Text> nameText;  // the game's name under the mark: fades with it
    float time = 0;
    float color = 1;  // the background's grey level

    void Update() override;
};

}  // namespace kestrune
