// UI drawing read back: an Image of a known colour lands on the pixels its anchored rectangle
// gives (at the canvas's scale to the window), its looks (rounded corners, outline, gradient, fill,
// a button's tint) show, and Texts in every font put ink on the screen.
#include <algorithm>

#include "platform/button.h"
#include "platform/canvas.h"
#include "platform/image.h"
#include "platform/rect_transform.h"
#include "platform/text.h"
#include "render_fixture.h"

namespace kestrune::test {
namespace {

class UiRenderTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (HasFatalFailure()) return;
        AddCamera();
        canvas = &world->CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<RectTransform>().Stretch();
    }
    // An element anchored at the canvas's lower left, in reference pixels (the window is 1/6 of
    // 1920 x 1080, so 6 reference pixels make one screen pixel).
    GameObject& Element(float x, float y, float w, float h) {
        GameObject& o = world->CreateObject("Element", canvas);
        RectTransform& rt = o.AddComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = {0, 0};
        rt.pivot = {0, 0};
        rt.anchoredPosition = {x, y};
        rt.sizeDelta = {w, h};
        return o;
    }
    int Ink(const Pixels& p, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += std::max({p.At(x, y)[0], p.At(x, y)[1], p.At(x, y)[2]}) > 60;
        return n;
    }
    GameObject* canvas = nullptr;
};

TEST_F(UiRenderTest, ImageLandsOnItsAnchoredRectangle) {
    const Color green{0.2f, 0.8f, 0.4f, 1};
    Element(120, 60, 480, 240).AddComponent<Image>().color = green;  // screen x 20..100, y 130..170
    Pixels p = Render();
    ExpectColour(p.At(60, 150), green, 2, "inside");
    ExpectColour(p.At(21, 131), green, 2, "just inside the top left");
    ExpectColour(p.At(98, 168), green, 2, "just inside the bottom right");
    for (auto [x, y] : {std::pair{18, 150}, {102, 150}, {60, 128}, {60, 172}})
        ExpectColour(p.At(x, y), Color::Black(), 2, "outside");
}

TEST_F(UiRenderTest, ImageLooksShow) {
    const Color red{1, 0, 0, 1};
    Image& rounded = Element(60, 600, 600, 360).AddComponent<Image>();  // screen x 10..110, y 20..80
    rounded.color = red;
    rounded.cornerRadius = 120;
    Image& outlined = Element(900, 600, 600, 360).AddComponent<Image>();  // x 150..250, y 20..80
    outlined.color = red;
    outlined.outlineColor = {0, 0, 1, 1};
    outlined.outlineWidth = 36;
    Image& gradient = Element(60, 60, 600, 360).AddComponent<Image>();  // x 10..110, y 110..170
    gradient.color = red;
    gradient.useGradient = true;
    gradient.gradientTop = {0, 1, 0, 1};
    GameObject& bar = Element(900, 60, 600, 360);  // x 150..250, y 110..170
    Image& fill = bar.AddComponent<Image>();
    fill.color = Color::White();
    fill.fillAmount = 0.5f;
    Button& button = bar.AddComponent<Button>();
    button.interactable = false;  // the unusable look: dimmed

    Pixels p = Render();
    ExpectColour(p.At(60, 50), red, 2, "rounded: centre");
    ExpectColour(p.At(11, 21), Color::Black(), 8, "rounded: the corner is cut");
    ExpectColour(p.At(200, 21), {0, 0, 1, 1}, 2, "outline at the edge");
    ExpectColour(p.At(200, 50), red, 2, "fill inside the outline");
    const uint8_t* top = p.At(60, 112);
    const uint8_t* bottom = p.At(60, 168);
    EXPECT_GT(top[1], 200);
    EXPECT_LT(top[0], 40);
    EXPECT_GT(bottom[0], 200);
    EXPECT_LT(bottom[1], 40);
    const uint8_t* filled = p.At(170, 140);
    EXPECT_GT(filled[0], 60) << "left half filled";
    EXPECT_LT(filled[0], 160) << "and dimmed by the unusable tint (half transparent)";
    ExpectColour(p.At(230, 140), Color::Black(), 2, "right half empty");
}

TEST_F(UiRenderTest, TextsPutInkOnTheScreenInEveryFont) {
    struct Case {
        const char* text;
        TextFont font;
        FontStyle style;
    };
    const Case cases[] = {
        {"FIGHT!!! 99", TextFont::Display, FontStyle::Bold},
        {"Round 1", TextFont::Body, FontStyle::Normal},
        {"\xe4\xb8\xad\xe6\x96\x87", TextFont::Body, FontStyle::Bold},  // Chinese
    };
    Pixels empty = Render();
    EXPECT_EQ(Ink(empty, 0, 0, kWidth, kHeight), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GameObject& o = Element(300, 300, 1320, 480);  // screen x 50..270, y 50..130
        Text& t = o.AddComponent<Text>();
        t.text = c.text;
        t.font = c.font;
        t.fontStyle = c.style;
        t.fontSize = 200;
        t.alignment = TextAnchor::MiddleCenter;
        Pixels p = Render();
        int inside = Ink(p, 50, 50, 270, 130);
        EXPECT_GT(inside, 150) << "ink inside the text's rectangle";
        EXPECT_EQ(Ink(p, 0, 0, kWidth, kHeight), inside) << "and none outside it";
        world->Destroy(&o);
    }
}

}  // namespace
}  // namespace kestrune::test
