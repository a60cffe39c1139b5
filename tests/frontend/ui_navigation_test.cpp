// Keyboard and pad navigation: moving the ring over rows, skipping controls that cannot be used,
// sliders on Left / Right, the panel stack and the key that opened a panel.
#include <gtest/gtest.h>

#include <string>

#include "frontend/ui_builder.h"
#include "frontend/ui_navigation.h"
#include "platform/button.h"
#include "platform/game_object.h"
#include "platform/image.h"
#include "platform/reflect.h"
#include "platform/slider.h"
#include "platform/world.h"

namespace kestrune::test {
namespace {

// Shows its panel when Escape goes down, in Update, as the menu's back key rule does.
class OpenOnEscape : public Behaviour {
    KESTRUNE_COMPONENT(OpenOnEscape)
public:
    Ref<GameObject> panel;
    void Update() override {
        if (panel && !panel->activeSelf() && world().input.GetKeyDown(KeyCode::Escape)) panel->SetActive(true);
    }
};

const TypeInfo& OpenOnEscape::StaticType() {
    static const TypeInfo t = DefineType<OpenOnEscape, Behaviour>("OpenOnEscape", {}, {});
    return t;
}

struct NavWorld {
    World world;
    GameObject* canvas = nullptr;
    UINavigation* nav = nullptr;
    std::string clicks;

    NavWorld() {
        world.types.Register(UINavigation::StaticType());
        canvas = &MakeCanvas(world, "Canvas", 0);
        nav = &world.CreateObject("Navigation").AddComponent<UINavigation>();
    }
    Button& AddButton(GameObject& parent, const std::string& name) {
        Button& b = MakeButton(world, parent, name, {}, Color::White(), name, {});
        b.onClick.AddListener([this, name] { clicks += name + ";"; });
        return b;
    }
    void Tap(KeyCode key) {
        world.input.QueueKey(key, true);
        world.Step(1.0f / 60);
        world.input.QueueKey(key, false);
        world.Step(1.0f / 60);
    }
    std::string Focused() const {
        Button* b = nav->FocusedButton();
        return b ? b->gameObject().name : "";
    }
};

TEST(UINavigation, ArrowsMoveTheRingOverRowsAndSkipWhatCannotBeUsed) {
    NavWorld n;
    Button& a = n.AddButton(*n.canvas, "A");
    Button& b = n.AddButton(*n.canvas, "B");
    Button& c = n.AddButton(*n.canvas, "C");
    Button& d = n.AddButton(*n.canvas, "D");
    int screen = n.nav->AddPanel(nullptr);
    n.nav->AddRow(screen, {&a, &b});
    n.nav->AddRow(screen, {&c});
    n.nav->AddRow(screen, {&d});
    n.world.Step(1.0f / 60);
    EXPECT_EQ(n.Focused(), "A");
    EXPECT_FALSE(n.nav->ringShown());
    // The first key only shows the ring; the focused button wears it.
    n.Tap(KeyCode::RightArrow);
    EXPECT_TRUE(n.nav->ringShown());
    EXPECT_EQ(a.TargetImage()->outlineWidth, UINavigation::kRingWidth);
    n.Tap(KeyCode::RightArrow);
    EXPECT_EQ(n.Focused(), "B");
    EXPECT_NE(a.TargetImage()->outlineWidth, UINavigation::kRingWidth);  // the old look comes back
    n.Tap(KeyCode::DownArrow);  // the row below has one column: the nearest control
    EXPECT_EQ(n.Focused(), "C");
    n.Tap(KeyCode::UpArrow);
    EXPECT_EQ(n.Focused(), "A");
    c.interactable = false;
    n.Tap(KeyCode::DownArrow);  // C cannot be used: the ring jumps over it
    EXPECT_EQ(n.Focused(), "D");
    n.Tap(KeyCode::DownArrow);  // and wraps to the top
    EXPECT_EQ(n.Focused(), "A");
    n.Tap(KeyCode::Return);
    n.Tap(KeyCode::PadA);
    EXPECT_EQ(n.clicks, "A;A;");
    // A pointer hides the ring until the next navigation key.
    n.world.input.QueuePointer({PointerEvent::Type::Move, 0, {1, 1}});
    n.world.Step(1.0f / 60);
    EXPECT_FALSE(n.nav->ringShown());
}

TEST(UINavigation, TheNewestPanelTakesTheFocusAndBackReturnsIt) {
    NavWorld n;
    Button& open = n.AddButton(*n.canvas, "Open");
    GameObject& panel = MakeStretched(n.world, *n.canvas, "Panel");
    Button& close = n.AddButton(panel, "Close");
    close.onClick.AddListener([&panel] { panel.SetActive(false); });
    GameObject& sliderObject = MakeRect(n.world, panel, "Volume", {});
    sliderObject.AddComponent<Image>();
    Slider& slider = sliderObject.AddComponent<Slider>();
    slider.SetValue(0.5f);
    open.onClick.AddListener([&panel] { panel.SetActive(true); });
    panel.SetActive(false);

    int screen = n.nav->AddPanel(nullptr);
    n.nav->AddRow(screen, {&open});
    int settings = n.nav->AddPanel(&panel, &close);
    n.nav->AddRow(settings, {&slider});
    n.nav->AddRow(settings, {&close});

    n.Tap(KeyCode::DownArrow);  // shows the ring
    n.Tap(KeyCode::Return);
    EXPECT_EQ(n.nav->TopPanel(), settings);
    EXPECT_TRUE(n.nav->PanelOpen());
    EXPECT_EQ(n.nav->FocusedSlider(), &slider);
    n.Tap(KeyCode::RightArrow);
    EXPECT_NEAR(slider.value(), 0.55f, 1e-5f);
    n.Tap(KeyCode::LeftArrow);
    n.Tap(KeyCode::LeftArrow);
    EXPECT_NEAR(slider.value(), 0.45f, 1e-5f);
    n.Tap(KeyCode::PadB);  // back presses the panel's close button
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_EQ(n.nav->TopPanel(), screen);
    EXPECT_EQ(n.Focused(), "Open");
    EXPECT_EQ(n.clicks, "Open;Close;");
}

TEST(UINavigation, APanelOpenedByAKeyIgnoresThatKey) {
    NavWorld n;
    GameObject& panel = MakeStretched(n.world, *n.canvas, "Exit");
    Button& stay = n.AddButton(panel, "Stay");
    stay.onClick.AddListener([&panel] { panel.SetActive(false); });
    panel.SetActive(false);
    n.nav->AddPanel(&panel, &stay);
    // Something else opens the panel on Escape during the frame's updates (the back key rule).
    n.world.CreateObject("Opener").AddComponent<OpenOnEscape>().panel = &panel;
    n.Tap(KeyCode::Escape);
    EXPECT_TRUE(panel.activeSelf());
    n.Tap(KeyCode::Escape);  // a fresh press closes it
    EXPECT_FALSE(panel.activeSelf());
}

}  // namespace
}  // namespace kestrune::test
