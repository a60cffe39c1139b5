// UI element builders.
#include "frontend/ui_builder.h"

#include "platform/button.h"
#include "platform/canvas.h"
#include "platform/game_object.h"
#include "platform/image.h"
#include "platform/rect_transform.h"
#include "platform/world.h"

namespace kestrune {

// Creates objects in the world and fills in their components, returning a reference to the new
// element for further changes. The builders stack up: MakeImage and MakeText start from MakeRect,
// and MakeButton is an image with a Button on the same object and a text child. A canvas is made
// without a parent; the other elements need one passed in.
GameObject& MakeCanvas(World& world, const std::string& name, int sortingOrder) {
    GameObject& o = world.CreateObject(name);
    o.AddComponent<RectTransform>();
    o.AddComponent<Canvas>().sortingOrder = sortingOrder;
    return o;
}

GameObject& MakeRect(World& world, GameObject& parent, const std::string& name, const UIRect& rect) {
    GameObject& o = world.CreateObject(name, &parent);
    auto& r = o.AddComponent<RectTransform>();
    // Both anchors are the same point, so the element does not stretch with its parent and
    // sizeDelta is simply its size.
    r.anchorMin = rect.anchor;
    r.anchorMax = rect.anchor;
    r.pivot = rect.pivot;
    r.anchoredPosition = rect.position;
    r.sizeDelta = rect.size;
    return o;
}

GameObject& MakeStretched(World& world, GameObject& parent, const std::string& name) {
    GameObject& o = world.CreateObject(name, &parent);
    // No UIRect here: the parent's size decides, so the element follows it when it changes.
    o.AddComponent<RectTransform>().Stretch();
    return o;
}

Image& MakeImage(World& world, GameObject& parent, const std::string& name, const UIRect& rect, Color color,
                 float cornerRadius) {
    // The Image sits on the rectangle's own object, so a caller reaches the RectTransform through
    // the image's gameObject().
    GameObject& o = MakeRect(world, parent, name, rect);
    auto& image = o.AddComponent<Image>();
    image.color = color;
    image.cornerRadius = cornerRadius;
    image.raycastTarget = false;  // decoration lets pointers through; buttons switch it on
    return image;
}

Text& MakeText(World& world, GameObject& parent, const std::string& name, const UIRect& rect, const std::string& text,
               const TextStyle& style) {
    GameObject& o = MakeRect(world, parent, name, rect);
    auto& t = o.AddComponent<Text>();
    t.text = text;
    t.fontSize = style.fontSize;
    t.font = style.font;
    t.fontStyle = style.fontStyle;
    t.alignment = style.alignment;
    t.color = style.color;
    return t;
}

Button& MakeButton(World& world, GameObject& parent, const std::string& name, const UIRect& rect, Color color,
                   const std::string& label, const TextStyle& labelStyle) {
    // The corner radius is a quarter of the height: a button 100 high gets corners of 25.
    Image& image = MakeImage(world, parent, name, rect, color, rect.size.y * 0.25f);
    // MakeImage leaves this off; without it pointers would pass through the button.
    image.raycastTarget = true;
    image.outlineColor = Rgba(255, 255, 255, 0.55f);
    image.outlineWidth = 3;
    auto& button = image.gameObject().AddComponent<Button>();
    // The label has the button's size and sits centred on it, so the alignment in labelStyle works
    // against the button's edges.
    MakeText(world, image.gameObject(), "Label", {kCenter, kCenter, {}, rect.size}, label, labelStyle);
    return button;
}

// Red, green and blue are 0 to 255 but alpha is already a fraction: Rgba(255, 255, 255, 0.55f) is
// white at 55 %. Nothing is clamped.
Color Rgba(int r, int g, int b, float a) { return {float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, a}; }

}  // namespace kestrune
