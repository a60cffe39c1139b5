// Where UI elements land on the screen: the rectangle of one element, and every element of every
// canvas in draw order (what the window build draws and what hit tests walk backwards).
// Reference pixels have y up; screen pixels have their origin at the top left, as pointer events.
// Depends on canvas.h, rect_transform.h and the object hierarchy.
#pragma once

#include <vector>

#include "platform/math.h"

namespace kestrune {

class Canvas;
class GameObject;
class Image;
class RectTransform;
class Text;
class World;

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    // Half-open, so two elements sharing an edge never both contain a point on it.
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

struct ElementLayout {
    const Canvas* canvas = nullptr;  // the root canvas the element lies under; null: on no canvas
    Rect screen;                     // screen pixels, top-left origin, width and height >= 0
    Rect local;                      // the element's own rectangle in its local reference pixels
    // local -> screen: screen = local * scale + offset, per axis. scale.y < 0 (y flips);
    // scale.x < 0 where a local scale mirrors the element (a bar filling from the other side).
    Vector2 scale;
    Vector2 offset;

    Vector2 ToScreen(Vector2 localPoint) const;
    Vector2 ToLocal(Vector2 screenPoint) const;  // (0, 0) when the element has no extent
    // Screen pixels per reference pixel vertically: font sizes, corner radii, outline widths.
    float PixelsPerUnit() const;
};

// The layout of one element; `canvas` is null when the object is on no active canvas.
ElementLayout LayoutElement(const GameObject& object, int screenWidth, int screenHeight);

struct UIDrawItem {
    GameObject* object = nullptr;
    const Image* image = nullptr;  // its first enabled Image, if any
    const Text* text = nullptr;    // its first enabled Text, if any
    ElementLayout layout;
    Color tint = Color::White();  // a Button's tint for this Image, white when none applies
};

// Every active element of every active, enabled root canvas, in draw order: canvases by
// ascending sortingOrder (creation order among equals), inside a canvas depth-first, parents
// before their children, earlier siblings before later ones. Later items draw on top.
std::vector<UIDrawItem> CollectDrawList(const World& world, int screenWidth, int screenHeight);

}  // namespace kestrune
