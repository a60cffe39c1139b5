// Hit spark and slash arc objects.
#include "scenes/effect_templates.h"

#include <cmath>

#include "scenes/content_templates.h"
#include "content/effect_pulse.h"
#include "platform/game_object.h"
#include "platform/mesh_builder.h"
#include "platform/mesh_renderer.h"
#include "platform/world.h"

namespace kestrune {

namespace {

MeshRenderer& Glow(GameObject& o, MeshPtr mesh, Color color) {
    MeshRenderer& r = o.AddComponent<MeshRenderer>();
    r.mesh = std::move(mesh);
    r.material.baseColor = color;
    r.material.emissive = color;
    r.material.unlit = true;
    r.castShadows = false;
    r.receiveShadows = false;
    return r;
}

}  // namespace

GameObject& BuildHitEffect(World& w, const TemplateOptions& options, PartMeshes& meshes) {
    GameObject& root = w.CreateObject(kHitTemplateName);
    root.AddComponent<EffectPulse>();
    GameObject& shape = w.CreateObject("Spark", &root);
    if (options.visualModel) {
        // Three crossed shards and a core.
        std::vector<PropDef> shards;
        const Color hot{1.0f, 0.85f, 0.45f, 1};
        for (int k = 0; k < 3; ++k) {
            PropDef p;
            p.shape = PartShape::Box;
            p.size = {0.06f, 0.55f, 0.06f};
            p.rotation = {0, float(k) * 30.0f, float(k) * 60.0f};
            p.color = hot;
            shards.push_back(p);
        }
        PropDef core;
        core.shape = PartShape::Sphere;
        core.size = {0.2f, 0.2f, 0.2f};
        core.color = {1, 1, 0.9f, 1};
        shards.push_back(core);
        Glow(shape, meshes.Merge(shards, "hit spark"), Color::White());
    }
    return root;
}

GameObject& BuildSlashEffect(World& w, const CharacterDef& c, const TemplateOptions& options, PartMeshes& meshes) {
    GameObject& root = w.CreateObject(SlashTemplateName(c.index));
    root.AddComponent<EffectPulse>();
    GameObject& shape = w.CreateObject("Arc", &root);
    if (options.visualModel) {
        // An arc of thin blades sweeping through the space in front of the fighter.
        std::vector<PropDef> arc;
        const int segments = 9;
        for (int k = 0; k < segments; ++k) {
            float a = (-70.0f + 140.0f * float(k) / float(segments - 1)) * kDeg2Rad;
            PropDef p;
            p.shape = PartShape::Box;
            p.position = {0, std::sin(a) * 0.6f, std::cos(a) * 0.6f - 0.3f};
            p.rotation = {-a * kRad2Deg, 0, 0};
            float taper = 1.0f - std::fabs(float(k) - (segments - 1) / 2.0f) / float(segments);
            p.size = {0.02f, 0.16f * taper, 0.2f};
            p.color = Color::White();
            arc.push_back(p);
        }
        Color accent = c.skins.empty() ? Color::White() : c.skins[0].Of(PaletteRole::Accent);
        Glow(shape, meshes.Merge(arc, "slash"), accent);
    }
    return root;
}

}  // namespace kestrune
