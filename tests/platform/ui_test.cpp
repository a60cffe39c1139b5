// The headless UI model: canvas layout at screen sizes that match width or height, hit testing of
// the topmost usable element, several pointers at once, clicks and their refusals, sliders, and
// the scenario runner reaching UI fields and clicks by name.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/button.h"
#include "platform/canvas.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/internal/event_system.h"
#include "platform/internal/scenario_runner.h"
#include "platform/internal/ui_layout.h"
#include "platform/pointer_handlers.h"
#include "platform/rect_transform.h"
#include "platform/slider.h"
#include "platform/text.h"
#include "platform/world.h"
#include "world_fixture.h"

namespace kestrune {
namespace {

using test::StepFrames;

// Builds small canvases in code and checks where elements land on screen, which one a pointer
// reaches and what the handlers then see. The helpers place elements in canvas units with y up,
// while the layout and the input queue work in screen pixels with y down. Pointer events are
// queued on the world's input and take effect at the next step, where the event system ties each
// pointer id to the object it pressed. Clicks and presses can also be sent to a named object,
// directly or from a scenario script, and a refusal then gives its reason as text.
struct Placement {
    Vector2 pos, size;
    // With anchor and pivot both left at zero, pos is the element's lower left corner measured
    // from its parent's lower left corner.
    Vector2 anchor{0, 0};
    Vector2 pivot{0, 0};
};

GameObject& Element(World& w, const char* name, GameObject* parent, Placement p) {
    GameObject& o = w.CreateObject(name, parent);
    auto& rt = o.AddComponent<RectTransform>();
    // Equal anchors span no part of the parent, so sizeDelta is the whole size of the element.
    // Tests that want stretching move anchorMax afterwards.
    rt.anchorMin = rt.anchorMax = p.anchor;
    rt.pivot = p.pivot;
    rt.anchoredPosition = p.pos;
    rt.sizeDelta = p.size;
    return o;
}

GameObject& MakeCanvas(World& w, const char* name, int sortingOrder = 0) {
    GameObject& o = w.CreateObject(name);
    o.AddComponent<RectTransform>();
    o.AddComponent<Canvas>().sortingOrder = sortingOrder;
    return o;
}

Button& MakeButton(World& w, const char* name, GameObject* parent, Placement p) {
    GameObject& o = Element(w, name, parent, p);
    // The Image comes with every button because it is what a pointer hits: a button whose image is
    // not a raycast target is passed over in the hit test.
    o.AddComponent<Image>();
    return o.AddComponent<Button>();
}

// Compares within a thousandth of a pixel, since positions pass through float scale factors such
// as 0.5625.
void ExpectRect(const Rect& r, Rect want, const std::string& what) {
    EXPECT_NEAR(r.x, want.x, 1e-3) << what;
    EXPECT_NEAR(r.y, want.y, 1e-3) << what;
    EXPECT_NEAR(r.width, want.width, 1e-3) << what;
    EXPECT_NEAR(r.height, want.height, 1e-3) << what;
}

// Canvas coordinates (y up, 1920 x 1080 screen, scale 1) to screen pixels (y down).
Vector2 At(float x, float y) { return {x, 1080 - y}; }

TEST(UiLayout, AnchoredElementsAtScreensMatchingHeightOrWidth) {
    World w;
    GameObject& canvas = MakeCanvas(w, "Canvas");
    GameObject& lowerLeft = Element(w, "LowerLeft", &canvas, {{10, 20}, {100, 50}});
    GameObject& upperRight = Element(w, "UpperRight", &canvas, {{-10, -10}, {200, 100}, {1, 1}, {1, 1}});
    upperRight.transform().localScale = {0.5f, 0.5f, 1};  // scales about its pivot, the corner
    // Centred in its parent and shrunk by the parent's scale. On the 2560 wide screen the parent
    // covers x 2450 to 2550 and y 10 to 60, so its centre is (2500, 35), and the 50 unit square
    // becomes 25 pixels starting at (2487.5, 22.5).
    GameObject& inUpperRight = Element(w, "InUpperRight", &upperRight, {{0, 0}, {50, 50}, {0.5f, 0.5f}, {0.5f, 0.5f}});
    GameObject& inset = Element(w, "Inset", &canvas, {{0, 0}, {-40, -40}});
    // Anchors at opposite corners make the size the parent's plus sizeDelta: 2560 - 40 = 2520 wide
    // and 1080 - 40 = 1040 high, which leaves a margin of 20 on each side.
    inset.GetComponent<RectTransform>()->anchorMax = {1, 1};
    inset.GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
    // A bar mirrored the way the online HUD mirrors it: x of the position and of the scale negated.
    GameObject& bar = Element(w, "Bar", &canvas, {{50, -20}, {400, 30}, {0.5f, 1}, {0, 1}});
    // The pivot is the left edge, at 1280 + 50 = 1330 on the wide screen. The negative scale makes
    // the bar grow leftwards from there, so it covers 930 to 1330.
    bar.transform().localScale = {-1, 1, 1};

    struct Case {
        int width, height;
        float scale;
        Rect lowerLeft, upperRight, inUpperRight, inset, bar;
    };
    // Expected rectangles are in pixels from the top left. LowerLeft on the first screen has its
    // bottom 20 above the lower edge and is 50 high, so its top is 1080 - 20 - 50 = 1010. On the
    // second screen the same 70 units are 39.375 pixels, which gives 1040.625.
    const Case cases[] = {
        // 2560 x 1080 is wider than the reference: scale by height, the canvas is 2560 wide.
        {2560,
         1080,
         1,
         {10, 1010, 100, 50},
         {2450, 10, 100, 50},
         {2487.5f, 22.5f, 25, 25},
         {20, 20, 2520, 1040},
         {930, 20, 400, 30}},
        // 1080 x 1080 is taller: scale by width (0.5625), the canvas is 1920 tall.
        {1080,
         1080,
         0.5625f,
         {5.625f, 1040.625f, 56.25f, 28.125f},
         {1018.125f, 5.625f, 56.25f, 28.125f},
         {1039.21875f, 12.65625f, 14.0625f, 14.0625f},
         {11.25f, 11.25f, 1057.5f, 1057.5f},
         {343.125f, 11.25f, 225, 16.875f}},
    };
    for (const Case& c : cases) {
        std::string at = std::to_string(c.width) + "x" + std::to_string(c.height);
        // ScreenRect is given no size, so it has to come from the input. LayoutElement and
        // CollectDrawList take the size as arguments, and both ways must agree for the comparisons
        // below.
        w.input.SetScreenSize(c.width, c.height);
        EXPECT_FLOAT_EQ(Canvas::ScaleFactor(c.width, c.height), c.scale) << at;
        ExpectRect(w.events().ScreenRect(*lowerLeft.GetComponent<RectTransform>()), c.lowerLeft, at + " LowerLeft");
        ExpectRect(w.events().ScreenRect(*upperRight.GetComponent<RectTransform>()), c.upperRight, at + " UpperRight");
        ExpectRect(w.events().ScreenRect(*inUpperRight.GetComponent<RectTransform>()), c.inUpperRight,
                   at + " InUpperRight");
        ExpectRect(w.events().ScreenRect(*inset.GetComponent<RectTransform>()), c.inset, at + " Inset");
        ExpectRect(w.events().ScreenRect(*bar.GetComponent<RectTransform>()), c.bar, at + " Bar");
        // The screen rectangle has a positive width even for a mirrored bar, so the sign of the
        // scale is the one trace of the mirroring.
        EXPECT_LT(LayoutElement(bar, c.width, c.height).scale.x, 0) << at << ": the renderer must see the mirror";

        // The draw list lays out the same rectangles, parents before children.
        std::vector<UIDrawItem> items = CollectDrawList(w, c.width, c.height);
        // The canvas itself is an item too, followed by its five descendants. InUpperRight comes
        // right after its parent and before the parent's next sibling, so the walk goes depth
        // first.
        ASSERT_EQ(items.size(), 6u) << at;
        EXPECT_EQ(items[0].object, &canvas);
        EXPECT_EQ(items[2].object, &upperRight);
        EXPECT_EQ(items[3].object, &inUpperRight);
        for (const UIDrawItem& item : items)
            ExpectRect(item.layout.screen, LayoutElement(*item.object, c.width, c.height).screen,
                       at + " draw list " + item.object->name);
    }
}

TEST(UiEvents, HitTestPicksTheTopmostUsableElement) {
    World w;
    w.input.SetScreenSize(1920, 1080);
    // Created first but sorted above the main canvas.
    GameObject& overlay = MakeCanvas(w, "OverlayCanvas", 1);
    // Overlaps Back between x 700 and 800. Creation order would put Back on top at (750, 50), so
    // that case shows that the sorting order of the canvas decides first.
    MakeButton(w, "Overlay", &overlay, {{700, 0}, {200, 100}});
    GameObject& canvas = MakeCanvas(w, "Canvas", 0);
    MakeButton(w, "Back", &canvas, {{0, 0}, {800, 800}});
    Button& front = MakeButton(w, "Front", &canvas, {{100, 100}, {200, 200}});
    // Covers canvas x and y 50 to 100, outside Front's own rectangle. It has no handler, so a hit
    // on it goes up to the parent that has one.
    Element(w, "Icon", &front.gameObject(), {{-50, -50}, {50, 50}}).AddComponent<Image>();  // sticks out of Front
    // Drawn over the corner of Front and over Back. An unusable button lets the hit through to
    // whatever lies below, which is Front at (275, 275) but Back at (320, 320).
    MakeButton(w, "Unusable", &canvas, {{250, 250}, {100, 100}}).interactable = false;
    MakeButton(w, "Hidden", &canvas, {{400, 400}, {100, 100}}).gameObject().SetActive(false);
    Element(w, "Label", &canvas, {{500, 100}, {100, 100}}).AddComponent<Text>().text = "not a target";
    Button& ghost = MakeButton(w, "Ghost", &canvas, {{500, 300}, {100, 100}});
    ghost.GetComponent<Image>()->raycastTarget = false;
    // Unlike an unusable button, an image with no handler on itself or its parents ends the
    // search: the hit at (650, 650) is nothing, though Back lies below it.
    Element(w, "Panel", &canvas, {{600, 600}, {100, 100}}).AddComponent<Image>();  // no handler: shields
    GameObject& off = Element(w, "OffHandlers", &canvas, {{0, 700}, {100, 100}});
    off.AddComponent<Image>();
    off.AddComponent<PointerHandlers>().SetEnabled(false);

    struct Case {
        Vector2 canvasPoint;
        const char* want;  // "" for nothing
    };
    const Case cases[] = {
        {{50, 50}, "Back"},     {{200, 200}, "Front"},  {{75, 75}, "Front"},   // the icon acts for Front
        {{275, 275}, "Front"},  {{320, 320}, "Back"},                          // unusable button skipped
        {{450, 450}, "Back"},   {{550, 150}, "Back"},   {{550, 350}, "Back"},  // inactive, label, no target
        {{50, 750}, "Back"},                                                   // disabled handlers skipped
        {{650, 650}, ""},                                                      // the panel stops it
        {{750, 50}, "Overlay"}, {{850, 50}, "Overlay"}, {{1500, 900}, ""},
    };
    for (const Case& c : cases) {
        GameObject* hit = w.events().Raycast(At(c.canvasPoint.x, c.canvasPoint.y));
        // A miss is a null pointer, turned into an empty name so that it can be compared with the
        // table.
        EXPECT_EQ(hit ? hit->name : std::string(), c.want) << "at " << c.canvasPoint.x << ", " << c.canvasPoint.y;
    }
}

struct Counts {
    int downs = 0, ups = 0, clicks = 0, otherClicks = 0;
};

TEST(UiEvents, OneFingerHoldsAnArrowWhileAnotherTapsAButton) {
    World w;
    w.input.SetScreenSize(1920, 1080);
    GameObject& canvas = MakeCanvas(w, "Canvas");
    GameObject& arrow = Element(w, "Left", &canvas, {{0, 0}, {200, 200}});
    arrow.AddComponent<Image>();
    auto& handlers = arrow.AddComponent<PointerHandlers>();
    Button& attack = MakeButton(w, "Attack", &canvas, {{1000, 0}, {200, 200}});
    Button& other = MakeButton(w, "Other", &canvas, {{1400, 0}, {200, 200}});
    Counts n;
    handlers.onPointerDown.AddListener([&] { ++n.downs; });
    handlers.onPointerUp.AddListener([&] { ++n.ups; });
    attack.onClick.AddListener([&] { ++n.clicks; });
    other.onClick.AddListener([&] { ++n.otherClicks; });
    // This only queues the event. Counters and pressed states change at the next StepFrames, and
    // events queued together are handled in the order they were added.
    auto pointer = [&](PointerEvent::Type type, int id, Vector2 p) { w.input.QueuePointer({type, id, p}); };
    using T = PointerEvent::Type;

    pointer(T::Down, 1, At(100, 100));
    StepFrames(w, 1);
    EXPECT_EQ(n.downs, 1);
    // The press is remembered per pointer id, which lets a second finger act on another element
    // without releasing this one.
    EXPECT_EQ(w.events().PressedObject(1), &arrow);

    pointer(T::Down, 2, At(1100, 100));
    StepFrames(w, 1);
    EXPECT_TRUE(attack.pressed());
    EXPECT_EQ(attack.TintColor(), attack.pressedColor);
    std::vector<UIDrawItem> items = CollectDrawList(w, 1920, 1080);
    // Item 0 is the canvas and item 1 the arrow, following the order of creation under the canvas.
    EXPECT_EQ(items[2].object, &attack.gameObject());
    EXPECT_EQ(items[2].tint, attack.pressedColor) << "the renderer tints the pressed button's image";

    // Lifted at another point than the press, but still inside Attack, which spans x 1000 to 1200
    // and y 0 to 200. A click needs the same element, not the same position.
    pointer(T::Up, 2, At(1150, 150));
    StepFrames(w, 1);
    EXPECT_EQ(n.clicks, 1);
    EXPECT_FALSE(attack.pressed());
    EXPECT_EQ(n.ups, 0) << "the arrow is still held by the other finger";
    EXPECT_EQ(w.events().PressedObject(1), &arrow);

    // The arrow's finger slides onto the button and lifts there: the arrow gets its up, no click.
    pointer(T::Move, 1, At(500, 500));
    // The up goes to the object that took the down, wherever the finger is now, so a held arrow
    // cannot get stuck when the finger slides off it.
    pointer(T::Up, 1, At(1100, 100));
    StepFrames(w, 1);
    EXPECT_EQ(n.ups, 1);
    EXPECT_EQ(n.clicks, 1);
    EXPECT_EQ(w.events().PressedObject(1), nullptr);

    // Down on one button, up on another: neither clicks; the first is released.
    pointer(T::Down, 0, At(1100, 100));
    pointer(T::Up, 0, At(1500, 100));
    StepFrames(w, 1);
    EXPECT_EQ(n.clicks, 1);
    EXPECT_EQ(n.otherClicks, 0);
    EXPECT_FALSE(attack.pressed());

    // Down and up on the same button within one frame is a click.
    pointer(T::Down, 0, At(1500, 100));
    pointer(T::Up, 0, At(1500, 100));
    StepFrames(w, 1);
    EXPECT_EQ(n.otherClicks, 1);
}

TEST(UiEvents, ClicksAndPointersByNameRefuseWhatIsNotUsable) {
    World w;
    GameObject& canvas = MakeCanvas(w, "Canvas");
    int clicks = 0;
    // The listener captures the shared counter by reference, so a click that gets through on a
    // wrong button would show up in the count as well.
    auto counted = [&](const char* name) -> Button& {
        Button& b = MakeButton(w, name, &canvas, {{0, 0}, {100, 100}});
        b.onClick.AddListener([&] { ++clicks; });
        return b;
    };
    Button& usable = counted("Usable");
    counted("NotInteractable").interactable = false;
    counted("Disabled").SetEnabled(false);
    counted("Inactive").gameObject().SetActive(false);
    Element(w, "Plain", &canvas, {{0, 0}, {10, 10}}).AddComponent<Image>();

    struct Case {
        const char* name;
        bool ok;
        const char* reason;
    };
    const Case cases[] = {
        {"Usable", true, ""},
        {"NotInteractable", false, "the Button on \"NotInteractable\" is not interactable"},
        {"Disabled", false, "the Button on \"Disabled\" is disabled"},
        {"Inactive", false, "\"Inactive\" is inactive"},
        {"Plain", false, "no Button on \"Plain\""},
    };
    for (const Case& c : cases) {
        std::string reason;
        int before = clicks;
        // The lookup has to include inactive objects, or the Inactive case would find nothing to
        // dereference.
        EXPECT_EQ(w.events().Click(*w.FindIncludingInactive(c.name), reason), c.ok) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
        // A refusal must not only return false but also leave the listeners uncalled.
        EXPECT_EQ(clicks - before, c.ok ? 1 : 0) << c.name;
    }
    // Button.Click itself does nothing once the button is not interactable.
    usable.interactable = false;
    usable.Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(usable.TintColor(), usable.disabledColor);
    usable.interactable = true;

    std::string reason;
    EXPECT_FALSE(w.events().PointerDown(*w.Find("NotInteractable"), 0, reason));
    EXPECT_EQ(reason, "the Button on \"NotInteractable\" is not interactable");
    // Pointer 3 was never pressed, so the refusal concerns the pointer and not the button, which
    // is usable again at this point.
    EXPECT_FALSE(w.events().PointerUp(usable.gameObject(), 3, reason));
    EXPECT_EQ(reason, "pointer 3 is not down");
    EXPECT_FALSE(w.events().PointerDown(*w.Find("Plain"), 0, reason));
    EXPECT_TRUE(w.events().PointerDown(usable.gameObject(), 0, reason));
    EXPECT_TRUE(w.events().PointerUp(usable.gameObject(), 0, reason));
    EXPECT_EQ(clicks, 2) << "down and up by name on the same button click it";

    // Handlers replaced from inside a click take effect from the next click on.
    int replaced = 0;
    usable.onClick.RemoveAllListeners();
    // This listener removes itself while it runs and then still uses what it captured, so the
    // event has to keep it alive until it returns.
    usable.onClick.AddListener([&] {
        ++replaced;
        usable.onClick.RemoveAllListeners();
        usable.onClick.AddListener([&] { replaced += 10; });
    });
    usable.Click();
    usable.Click();
    // The first click adds 1 and the second adds 10. Had the new listener already run within the
    // first click, the total would be 21.
    EXPECT_EQ(replaced, 11);
}

TEST(UiEvents, SliderFollowsTheDragClampedAndReportsOnlyChanges) {
    World w;
    w.input.SetScreenSize(1920, 1080);
    GameObject& canvas = MakeCanvas(w, "Canvas");
    GameObject& o = Element(w, "Volume", &canvas, {{100, 100}, {400, 40}});
    o.AddComponent<Image>();
    // Fill and Handle are not handed to the slider anywhere in this test; both exist as children
    // before the Slider is added, and it moves them by their anchors.
    GameObject& fill = Element(w, "Fill", &o, {{0, 0}, {0, 0}});
    fill.AddComponent<Image>();
    // Spans the full height and none of the width. With a zero sizeDelta, the right anchor alone
    // sets how much of the track is filled.
    fill.GetComponent<RectTransform>()->anchorMax = {0, 1};
    GameObject& handle = Element(w, "Handle", &o, {{0, 0}, {20, 40}});
    handle.AddComponent<Image>();
    auto& slider = o.AddComponent<Slider>();
    std::vector<float> changes;
    slider.onValueChanged.AddListener([&](float v) { changes.push_back(v); });
    auto pointer = [&](PointerEvent::Type type, float canvasX) { w.input.QueuePointer({type, 0, At(canvasX, 120)}); };
    using T = PointerEvent::Type;

    // The track starts at x 100 and is 400 wide, so the value is (200 - 100) / 400 = 0.25.
    pointer(T::Down, 200);  // a quarter of the way along
    StepFrames(w, 1);
    EXPECT_FLOAT_EQ(slider.value(), 0.25f);
    pointer(T::Move, 900);  // far past the right end
    // Both moves clamp to 1, so the second is no change and adds nothing to the list.
    pointer(T::Move, 950);
    StepFrames(w, 1);
    EXPECT_FLOAT_EQ(slider.value(), 1);
    pointer(T::Move, 0);
    pointer(T::Up, 0);
    // If it were still dragging, this would set (300 - 100) / 400 = 0.5 and add a fourth entry.
    pointer(T::Move, 300);  // after the up the pointer no longer drags
    StepFrames(w, 1);
    EXPECT_FLOAT_EQ(slider.value(), 0);
    EXPECT_EQ(changes, (std::vector<float>{0.25f, 1, 0}));

    // 1.5 is clamped to 1 and reported because the value was 0. Setting 1 again is silent, and 0.6
    // is reported.
    slider.SetValue(1.5f);
    slider.SetValue(1);
    slider.SetValue(0.6f);
    EXPECT_EQ(changes, (std::vector<float>{0.25f, 1, 0, 1, 0.6f}));
    EXPECT_FLOAT_EQ(fill.GetComponent<RectTransform>()->anchorMax.x, 0.6f);
    EXPECT_FLOAT_EQ(handle.GetComponent<RectTransform>()->anchorMin.x, 0.6f);
    // 0.6 of the 400 wide track is 240, and the top edge is at 1080 - 100 - 40 = 940.
    ExpectRect(w.events().ScreenRect(*fill.GetComponent<RectTransform>()), {100, 940, 240, 40}, "fill at 0.6");

    slider.interactable = false;
    // Taken as a drag, this press would have set the value to 0.125.
    pointer(T::Down, 150);
    StepFrames(w, 1);
    EXPECT_FLOAT_EQ(slider.value(), 0.6f) << "an unusable slider does not take the drag";
}

TEST(UiEvents, ScenarioRunnerReadsUiFieldsAndClicksByName) {
    World w;
    w.log.SetEcho(false);
    GameObject& canvas = MakeCanvas(w, "Canvas");
    Button& attack = MakeButton(w, "Attack", &canvas, {{0, 0}, {100, 100}});
    GameObject& bar = Element(w, "HPBar", &canvas, {{0, 0}, {300, 40}});
    // Each click takes 100 off the bar's width, which lets the script observe a click by reading a
    // field.
    attack.onClick.AddListener([&] { bar.GetComponent<RectTransform>()->sizeDelta.x -= 100; });
    auto& arrow = Element(w, "Arrow", &canvas, {{0, 0}, {10, 10}}).AddComponent<PointerHandlers>();
    int held = 0;
    arrow.onPointerDown.AddListener([&] { ++held; });
    arrow.onPointerUp.AddListener([&] { --held; });

    std::ostringstream out;
    ScenarioRunner runner(w, out);
    EXPECT_TRUE(
        runner.RunText("expect HPBar/RectTransform.sizeDelta == [300, 40]\n"
                       "click Attack\n"
                       "expect HPBar/RectTransform.sizeDelta ~= [200, 40]\n"
                       "set Attack/Button.interactable false\n"
                       "expect Attack/Button.interactable == false\n"
                       "set Attack/RectTransform.anchoredPosition [5, 6]\n"
                       "expect Attack/RectTransform.anchoredPosition == [5, 6]\n"
                       "pointer down Arrow\n",
                       "ui.kscn"))
        << out.str();
    // The script presses the arrow and never lifts, so the press outlasts the run and the count
    // stays at 1.
    EXPECT_EQ(held, 1);
    EXPECT_EQ(attack.GetComponent<RectTransform>()->anchoredPosition, (Vector2{5, 6}));
    // The first script left the button not interactable, and that state lives in the world, so
    // this second run fails. The width checked below stays at 200, which shows that no listener
    // ran.
    EXPECT_FALSE(runner.RunText("click Attack\n", "refused.kscn"));
    EXPECT_NE(out.str().find("not interactable"), std::string::npos) << out.str();
    EXPECT_FLOAT_EQ(bar.GetComponent<RectTransform>()->sizeDelta.x, 200);
}

}  // namespace
}  // namespace kestrune
