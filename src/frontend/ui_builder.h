// Small builders for UI elements in code: a canvas, a rectangle placed by anchor, pivot, position
// and size (reference pixels of the 1920 x 1080 canvas, y up), and the usual elements on it: a
// picture, a text label, a button with a label, a bar. Scene builders lay whole screens out with
// these. Depends on the UI model (rect_transform.h, image.h, text.h, button.h, canvas.h).
#pragma once

#include <string>

#include "platform/math.h"
#include "platform/text.h"

namespace kestrune {

class Button;
class GameObject;
class Image;
class World;

// Where an element sits in its parent: `anchor` and `pivot` as fractions (0, 0 lower left), then
// `position` from the anchor to the pivot and `size`, in reference pixels.
struct UIRect {
    Vector2 anchor{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 position;
    Vector2 size{100, 100};
};

// Common anchors.
constexpr Vector2 kTopLeft{0, 1}, kTop{0.5f, 1}, kTopRight{1, 1}, kLeft{0, 0.5f}, kCenter{0.5f, 0.5f}, kRight{1, 0.5f},
    kBottomLeft{0, 0}, kBottom{0.5f, 0}, kBottomRight{1, 0};

struct TextStyle {
    int fontSize = 36;
    TextFont font = TextFont::Body;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    Color color = Color::White();
};

GameObject& MakeCanvas(World& world, const std::string& name, int sortingOrder);
// An empty element: a RectTransform only.
GameObject& MakeRect(World& world, GameObject& parent, const std::string& name, const UIRect& rect);
// An element filling its parent.
GameObject& MakeStretched(World& world, GameObject& parent, const std::string& name);
Image& MakeImage(World& world, GameObject& parent, const std::string& name, const UIRect& rect, Color color,
                 float cornerRadius = 0);
Text& MakeText(World& world, GameObject& parent, const std::string& name, const UIRect& rect, const std::string& text,
               const TextStyle& style);
// A rounded button with a centred label child "Label".
Button& MakeButton(World& world, GameObject& parent, const std::string& name, const UIRect& rect, Color color,
                   const std::string& label, const TextStyle& labelStyle);

Color Rgba(int r, int g, int b, float a = 1);

}  // namespace kestrune
