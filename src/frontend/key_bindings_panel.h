// KeyBindingsPanel: the controls page of the settings. Each action has a key button and, for the
// five on-screen buttons, a pad button; pressing one waits for the next key (or pad button), binds
// it when no other action holds it and says which action does when one does. Escape cancels the
// wait. While waiting the page's navigation is held, so the key pressed binds and does nothing
// else. Depends on behaviour.h, the key bindings and the navigation.
#pragma once

#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/object.h"

namespace kestrune {

class Text;
class UINavigation;

class KeyBindingsPanel : public Behaviour {
    KESTRUNE_COMPONENT(KeyBindingsPanel)
public:
    static constexpr int kCapFontSize = 30;  // a key button's label, one or two characters
    std::vector<Ref<Text>> keyLabels;  // index = action
    std::vector<Ref<Text>> padLabels;  // index = action; empty refs for actions without a pad button
    Ref<Text> statusText;
    Ref<UINavigation> navigation;
    int listeningAction = -1;
    bool listeningPad = false;

    void Listen(int action, bool pad);
    void ResetAll();
    void RefreshLabels();
    void Start() override { RefreshLabels(); }
    void Update() override;
    void OnDisable() override;

private:
    void StopListening();
    int listenFrame_ = -1;
};

}  // namespace kestrune
