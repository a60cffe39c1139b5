// UINavigation: drives a screen's buttons and sliders without a mouse. Each panel holds rows of
// controls; the arrow keys (a pad's d-pad and stick arrive as them) move a focus ring, Up / Down
// between rows and Left / Right along a row (on a slider Left / Right move its value), Return or
// pad A presses the focused button, Escape or pad B presses the panel's back button. Panels stack
// by the order they were shown, whoever showed them: the newest shown panel takes the focus, and
// when it hides the one beneath gets its focus back. Controls that are not usable are skipped.
// The ring shows once a navigation key is pressed and hides again when a pointer is used.
// Depends on behaviour.h, button.h, slider.h and input.h.
//
// Usage, in a scene builder:
//   auto& nav = world.CreateObject("Navigation").AddComponent<UINavigation>();
//   int screen = nav.AddPanel(nullptr);             // the screen itself, always open, no back
//   nav.AddRow(screen, {&arcade, &versus});         // a row of two buttons
//   nav.AddRow(screen, {&settings});
//   int settingsPanel = nav.AddPanel(&panelObject, &closeButton);  // back presses closeButton
//   nav.AddRow(settingsPanel, {&musicSlider});
// A panel opened on the frame a key went down ignores that key (the key that opened it), and so
// does the navigation on the frame it is enabled again. A text field among a panel's buttons that
// is being typed into keeps the keys to itself.
#pragma once

#include <vector>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/object.h"

namespace kestrune {

class Button;
class GameObject;
class Image;
class Slider;

// One focusable control: a button or a slider.
struct NavItem {
    Ref<Button> button;
    Ref<Slider> slider;

    NavItem(Button* b);  // NOLINT(google-explicit-constructor): rows read as lists
    NavItem(Slider* s);  // NOLINT(google-explicit-constructor)
    bool IsUsable() const;
    Image* RingImage() const;  // where the ring is drawn: the button's image, the slider's own
};

class UINavigation : public Behaviour {
    KESTRUNE_COMPONENT(UINavigation)
public:
    static constexpr float kSliderStep = 0.05f;
    static constexpr float kRingWidth = 7;  // reference pixels

    Color ringColor{1.0f, 0.84f, 0.2f, 1};
    // While this object is shown (a fade), navigation takes no keys.
    Ref<GameObject> blocker;

    // `root` null: the screen itself (always open). `back` may be null: back then does nothing.
    int AddPanel(GameObject* root, Button* back = nullptr);
    void AddRow(int panel, std::vector<NavItem> items);
    // Empties a panel's rows (a screen whose buttons are rebuilt); the focus goes to its first item.
    void ClearRows(int panel);

    // The panel that has the focus now: the newest open one; -1 when none is open.
    int TopPanel() const { return stack_.empty() ? -1 : stack_.back(); }
    // True when a panel with a root (not the bare screen) is open.
    bool PanelOpen() const;
    // True when the focused panel has a back button, so Escape and pad B are its to press.
    bool BackTaken() const;
    // The focused control of the top panel, or null.
    Button* FocusedButton() const;
    Slider* FocusedSlider() const;
    bool ringShown() const { return ringShown_; }
    // Moves the focus to a control of its panel (e.g. the preset now chosen); false when absent.
    bool Focus(Component* control);

    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Panel {
        Ref<GameObject> root;
        Ref<Button> back;
        std::vector<std::vector<NavItem>> rows;
        int row = 0, column = 0;
        int openedFrame = -1;
        bool screen = false;  // the screen itself: open while it has rows
        bool open = false;
    };

    void RefreshStack();
    bool FieldTakesKeys(const Panel& p) const;
    void Move(int dRow, int dColumn);
    void FocusFirstUsable(Panel& p);
    const NavItem* Current(const Panel& p) const;
    void ShowRing(const NavItem* item);
    void HideRing();

    std::vector<Panel> panels_;
    std::vector<int> stack_;  // open panels, oldest first
    bool ringShown_ = false;
    int enabledFrame_ = -1;  // keys of the frame it was switched back on belong to whoever did that
    // The image the ring sits on and what it looked like before.
    Ref<Image> ringImage_;
    Color savedOutline;
    float savedOutlineWidth = 0;
};

}  // namespace kestrune
