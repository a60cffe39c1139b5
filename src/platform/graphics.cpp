// Graphics settings, frame timings, profiles and the renderer's scene lookups.
#include "platform/graphics.h"

#include <algorithm>
#include <cmath>

#include "platform/camera.h"
#include "platform/effect_emitter.h"
#include "platform/light.h"
#include "platform/mesh_renderer.h"
#include "platform/post_process_volume.h"
#include "platform/world.h"

namespace kestrune {

// Holds the World's picture settings and answers the renderer's questions about what to draw. The
// camera fallback, profile and Collect lookups share one walk of the live hierarchy,
// ForEachActiveObject, and nothing is cached, so each call reflects the scene as it stands. Frame
// timings take two steps: the renderer reports into a short history, and readers see only the copy
// made by the last capture.
Graphics::Graphics(World& world) : world_(world) {}

int Graphics::screenWidth() const { return world_.input.screenWidth(); }
int Graphics::screenHeight() const { return world_.input.screenHeight(); }

void Graphics::ResizeBuffers(float widthScale, float heightScale) {
    // NaN fails both comparisons and becomes 1.
    widthScale_ = widthScale >= 0.5f ? std::min(widthScale, 1.0f) : widthScale < 0.5f ? 0.5f : 1.0f;
    heightScale_ = heightScale >= 0.5f ? std::min(heightScale, 1.0f) : heightScale < 0.5f ? 0.5f : 1.0f;
}

int Graphics::ScaledSize(float factor, int size) {
    // In single precision: a scale that stepped to a hair above 0.6 still gives 0.6 of the screen
    // (1152, not 1153, of 1920), as the product rounds to the whole number it stands for.
    return std::max(1, int(std::ceil(factor * float(size))));
}

// A copy, so timings reported later leave the captured ones unchanged until the next capture.
void Graphics::CaptureFrameTimings() { captured_.assign(reported_.begin(), reported_.end()); }

int Graphics::GetLatestTimings(int count, FrameTiming* out) const {
    if (count <= 0 || !out) return 0;
    int n = std::min(count, int(captured_.size()));
    for (int i = 0; i < n; ++i) out[i] = captured_[size_t(i)];
    return n;
}

void Graphics::ReportFrameTiming(const FrameTiming& timing) {
    // Newest goes to the front; a 17th report pushes the oldest off the back.
    reported_.push_front(timing);
    if (reported_.size() > size_t(kTimingHistory)) reported_.pop_back();
}

template <class F>
void Graphics::ForEachActiveObject(F&& visit) const {
    // An explicit stack gives parents before children. Roots and children are pushed in reverse so
    // that the first is popped first. Skipping an object also skips its subtree, since its
    // children are never pushed, which is why testing activeSelf alone is enough.
    std::vector<GameObject*> stack;
    std::vector<GameObject*> roots = world_.RootObjects();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(*it);
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (!o->activeSelf() || o->IsDestroyRequested()) continue;
        visit(*o);
        const auto& kids = o->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
}

Camera* Graphics::MainCamera() const {
    for (GameObject* o : world_.FindGameObjectsWithTag("MainCamera"))
        for (Camera* c : o->GetComponents<Camera>())
            if (c->enabled) return c;
    return nullptr;
}

// The strict comparison keeps the first of equals: with depths 0, 1, 1 the second camera is drawn.
Camera* Graphics::RenderingCamera() const {
    if (Camera* main = MainCamera()) return main;
    Camera* best = nullptr;
    ForEachActiveObject([&](GameObject& o) {
        for (Camera* c : o.GetComponents<Camera>())
            if (c->enabled && (!best || c->depth > best->depth)) best = c;
    });
    return best;
}

PostProcessProfilePtr Graphics::CreateProfile(const std::string& name) {
    auto p = std::make_shared<PostProcessProfile>();
    p->name = name;
    // Replacing an entry drops only the map's share; holders of the old profile keep it alive.
    profiles_[name] = p;
    return p;
}

void Graphics::AddProfile(const PostProcessProfilePtr& profile) {
    // Filed under the name it has now; renaming the profile later does not move the entry.
    if (profile) profiles_[profile->name] = profile;
}

PostProcessProfilePtr Graphics::FindProfile(const std::string& name) const {
    auto it = profiles_.find(name);
    return it == profiles_.end() ? nullptr : it->second;
}

// Volumes without a profile are passed over, so an empty one with high priority does not hide a
// lower one. Equal priorities go to the first in hierarchy order.
PostProcessProfilePtr Graphics::ActiveProfile() const {
    const PostProcessVolume* best = nullptr;
    ForEachActiveObject([&](GameObject& o) {
        for (PostProcessVolume* v : o.GetComponents<PostProcessVolume>())
            if (v->enabled && v->profile && (!best || v->priority > best->priority)) best = v;
    });
    return best ? best->profile : nullptr;
}

void Graphics::CollectRenderers(std::vector<const MeshRenderer*>& out) const {
    // Emptied first so a caller can reuse one vector each frame. The pointers do not own the
    // renderers and must not be kept after those are destroyed.
    out.clear();
    ForEachActiveObject([&](GameObject& o) {
        for (const auto& c : o.components())
            if (auto* r = dynamic_cast<const MeshRenderer*>(c.get()))
                if (r->enabled && r->mesh && !r->IsDestroyRequested()) out.push_back(r);
    });
}

void Graphics::CollectEffects(std::vector<const EffectEmitter*>& out) const {
    out.clear();
    ForEachActiveObject([&](GameObject& o) {
        for (const auto& c : o.components())
            if (auto* e = dynamic_cast<const EffectEmitter*>(c.get()))
                if (e->isActiveAndEnabled() && !e->IsDestroyRequested()) out.push_back(e);
    });
}

void Graphics::CollectLights(std::vector<const Light*>& out) const {
    out.clear();
    // Once the limit is reached, further lights are left out by hierarchy order, not by brightness
    // or distance.
    ForEachActiveObject([&](GameObject& o) {
        for (Light* l : o.GetComponents<Light>())
            if (l->enabled && out.size() < size_t(Light::kMaxLights)) out.push_back(l);
    });
}

}  // namespace kestrune
