// Closing a panel.
#include "frontend/ui_panel.h"

#include "frontend/sound_manager.h"
#include "platform/game_object.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace kestrune {

const TypeInfo& UIPanel::StaticType() {
    static const TypeInfo t = DefineType<UIPanel, Behaviour>("UIPanel", {KESTRUNE_FIELD(UIPanel, isNormalTimeScale)},
                                                             {Operation("ClosePanel", &UIPanel::ClosePanel)});
    return t;
}

void UIPanel::ClosePanel() {
    // The sequence's first step runs now; hiding the panel stops the rest, which never matters.
    if (isNormalTimeScale) StartCoroutine(ReturnTimeScaleNormal());
    gameObject().SetActive(false);
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayClickRight();
}

Sequence UIPanel::ReturnTimeScaleNormal() {
    World& w = world();
    while (w.time.timeScale != 1) {
        w.time.timeScale = 1;
        co_await NextFrame{};
    }
    co_await NextFrame{};
}

}  // namespace kestrune
