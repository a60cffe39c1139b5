// Layout of RectTransforms under their canvas and the draw list. Each element's frame maps its
// local reference pixels to screen pixels; a child's frame is its parent's composed with the
// child's anchors, pivot and local scale (rotation plays no part in UI layout).
#include "platform/internal/ui_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/button.h"
#include "platform/canvas.h"
#include "platform/game_object.h"
#include "platform/image.h"
#include "platform/rect_transform.h"
#include "platform/text.h"
#include "platform/world.h"

namespace kestrune {

namespace {

struct Frame {
    Rect local;
    Vector2 scale;
    Vector2 offset;
};

// The canvas surface: y up in reference pixels, mapped onto the screen with y down.
Frame RootFrame(int screenWidth, int screenHeight) {
    float f = Canvas::ScaleFactor(screenWidth, screenHeight);
    Vector2 size = Canvas::Size(screenWidth, screenHeight);
    return {{0, 0, size.x, size.y}, {f, -f}, {0, float(screenHeight)}};
}

// An object without a RectTransform takes its parent's rectangle as it is.
Frame ChildFrame(const Frame& parent, const GameObject& child) {
    const RectTransform* rt = child.GetComponent<RectTransform>();
    if (!rt) return parent;
    const Rect& p = parent.local;
    Vector2 aMin{p.x + rt->anchorMin.x * p.width, p.y + rt->anchorMin.y * p.height};
    Vector2 aMax{p.x + rt->anchorMax.x * p.width, p.y + rt->anchorMax.y * p.height};
    Vector2 size{aMax.x - aMin.x + rt->sizeDelta.x, aMax.y - aMin.y + rt->sizeDelta.y};
    Vector2 pivotAt{aMin.x + (aMax.x - aMin.x) * rt->pivot.x + rt->anchoredPosition.x,
                    aMin.y + (aMax.y - aMin.y) * rt->pivot.y + rt->anchoredPosition.y};
    Vector3 s = child.transform().localScale;
    Frame f;
    f.local = {pivotAt.x - size.x * rt->pivot.x, pivotAt.y - size.y * rt->pivot.y, size.x, size.y};
    // Scaling about the pivot: parent(pivot + s * (q - pivot)).
    f.scale = {parent.scale.x * s.x, parent.scale.y * s.y};
    f.offset = {parent.scale.x * pivotAt.x * (1 - s.x) + parent.offset.x,
                parent.scale.y * pivotAt.y * (1 - s.y) + parent.offset.y};
    return f;
}

ElementLayout ToLayout(const Frame& f, const Canvas* canvas) {
    ElementLayout l;
    l.canvas = canvas;
    l.local = f.local;
    l.scale = f.scale;
    l.offset = f.offset;
    Vector2 a = l.ToScreen({f.local.x, f.local.y});
    Vector2 b = l.ToScreen({f.local.x + f.local.width, f.local.y + f.local.height});
    l.screen = {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    return l;
}

template <class G>
const G* FirstEnabled(const GameObject& o) {
    for (G* g : o.GetComponents<G>())
        if (g->isActiveAndEnabled()) return g;
    return nullptr;
}

// The tint of a Button on the image's object or one of its ancestors that targets this image.
Color TintFor(const Image& image, const GameObject& object, const GameObject& canvasObject) {
    for (const GameObject* o = &object; o; o = o->parent()) {
        for (Button* b : o->GetComponents<Button>())
            if (b->isActiveAndEnabled() && b->TargetImage() == &image) return b->TintColor();
        if (o == &canvasObject) break;
    }
    return Color::White();
}

void Visit(GameObject& o, const Frame& frame, const Canvas& canvas, std::vector<UIDrawItem>& out) {
    UIDrawItem item;
    item.object = &o;
    item.image = FirstEnabled<Image>(o);
    item.text = FirstEnabled<Text>(o);
    item.layout = ToLayout(frame, &canvas);
    if (item.image) item.tint = TintFor(*item.image, o, canvas.gameObject());
    out.push_back(item);
    for (GameObject* child : o.children())
        if (child->activeSelf()) Visit(*child, ChildFrame(frame, *child), canvas, out);
}

// Root canvases: the first Canvas met going down each active branch.
void FindCanvases(GameObject& o, std::vector<const Canvas*>& out) {
    if (!o.activeSelf()) return;
    if (const Canvas* c = o.GetComponent<Canvas>()) {
        if (c->enabled()) out.push_back(c);
        return;
    }
    for (GameObject* child : o.children()) FindCanvases(*child, out);
}

}  // namespace

Vector2 ElementLayout::ToScreen(Vector2 p) const { return {p.x * scale.x + offset.x, p.y * scale.y + offset.y}; }

Vector2 ElementLayout::ToLocal(Vector2 p) const {
    if (scale.x == 0 || scale.y == 0) return {0, 0};
    return {(p.x - offset.x) / scale.x, (p.y - offset.y) / scale.y};
}

float ElementLayout::PixelsPerUnit() const { return std::fabs(scale.y); }

ElementLayout LayoutElement(const GameObject& object, int screenWidth, int screenHeight) {
    std::vector<const GameObject*> chain;  // object up to the root canvas's object
    const Canvas* canvas = nullptr;
    size_t canvasAt = 0;
    for (const GameObject* o = &object; o; o = o->parent()) {
        chain.push_back(o);
        if (const Canvas* c = o->GetComponent<Canvas>()) {
            canvas = c;
            canvasAt = chain.size() - 1;
        }
    }
    if (!canvas) return {};
    Frame f = RootFrame(screenWidth, screenHeight);
    for (size_t i = canvasAt; i-- > 0;) f = ChildFrame(f, *chain[i]);
    return ToLayout(f, canvas);
}

std::vector<UIDrawItem> CollectDrawList(const World& world, int screenWidth, int screenHeight) {
    std::vector<const Canvas*> canvases;
    for (GameObject* root : world.RootObjects()) FindCanvases(*root, canvases);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<UIDrawItem> out;
    Frame root = RootFrame(screenWidth, screenHeight);
    for (const Canvas* c : canvases) Visit(c->gameObject(), root, *c, out);
    return out;
}

}  // namespace kestrune
