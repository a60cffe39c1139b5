// Stage objects: colliders, looks, light and props.
#include "scenes/stage_template.h"

#include "content/facing_frame.h"
#include "content/stage_look.h"
#include "platform/collider.h"
#include "platform/game_object.h"
#include "platform/light.h"
#include "platform/mesh_renderer.h"
#include "platform/world.h"
#include "scenes/content_templates.h"

namespace kestrune {

namespace {

constexpr float kWallHeight = 30;
constexpr float kPlankWidth = 2;

// The position is the centre of the box, not a corner. It adds a collider and nothing to draw, so
// the floor and walls also exist in a stage built without visuals.
GameObject& StaticBox(World& w, GameObject& parent, const char* name, Vector3 position, Vector3 size) {
    GameObject& o = w.CreateObject(name, &parent);
    o.transform().localPosition = position;
    o.AddComponent<BoxCollider>().size = size;
    return o;
}

MeshRenderer& Draw(GameObject& o, MeshPtr mesh, float shininess) {
    MeshRenderer& r = o.AddComponent<MeshRenderer>();
    r.mesh = std::move(mesh);
    r.material.shininess = shininess;
    return r;
}

}  // namespace

// The index must be a valid stage, as it isn't checked. Look, colliders and sun are built in every
// case; meshes are added only when a visual model is asked for.
GameObject& BuildStage(World& w, const Content& content, int index, const TemplateOptions& options,
                       PartMeshes& meshes) {
    const StageDef& s = content.stages[size_t(index)];
    GameObject& root = w.CreateObject(StageTemplateName(index));

    StageLook& look = root.AddComponent<StageLook>();
    look.ambientLight = s.ambient;
    look.fogColor = s.fogColor;
    look.fogStartDistance = s.fogStart;
    look.fogEndDistance = s.fogEnd;
    look.skyTop = s.skyTop;
    look.skyHorizon = s.skyHorizon;
    look.skyBottom = s.skyBottom;

    // The floor's top is y = 0, where the fighters stand.
    GameObject& floor = StaticBox(w, root, "Floor", {0, -0.5f, 0}, {s.floorWidth, 1, s.floorDepth});
    // A wall is 1 thick and centred half a unit outside the arena, so its inner face lies exactly
    // on the limit: with arenaLeft = -8 it spans -9 to -8.
    StaticBox(w, root, "WallLeft", {s.arenaLeft - 0.5f, kWallHeight / 2, 0}, {1, kWallHeight, s.floorDepth});
    StaticBox(w, root, "WallRight", {s.arenaRight + 0.5f, kWallHeight / 2, 0}, {1, kWallHeight, s.floorDepth});

    GameObject& sun = w.CreateObject("Sun", &root);
    sun.transform().localPosition = {0, 12, 0};
    sun.transform().localRotation = LookRotation(s.lightDirection);
    Light& light = sun.AddComponent<Light>();
    light.color = s.lightColor;
    light.intensity = s.lightIntensity;
    light.shadows = s.shadows;
    light.shadowStrength = s.shadowStrength;

    if (options.visualModel) {
        std::vector<PropDef> planks;
        // Whole planks only. A width of 24 gives 12, with centres from -11 to 11.
        int count = int(s.floorWidth / kPlankWidth);
        for (int k = 0; k < count; ++k) {
            PropDef p;
            // Relative to the floor object, whose centre is at y = -0.5: the plank's top is 0.45 +
            // 0.05 - 0.5 = 0, level with the collider's top.
            p.position = {-s.floorWidth / 2 + kPlankWidth * (float(k) + 0.5f), 0.45f, 0};
            p.size = {kPlankWidth, 0.1f, s.floorDepth};
            p.color = k % 2 == 0 ? s.floorColor : s.floorStripe;
            planks.push_back(p);
        }
        Draw(floor, meshes.Merge(planks, "floor"), 0.15f).castShadows = false;

        PropDef wall;
        // The backdrop starts at y = -0.5, below the floor's surface, so its lower edge is hidden:
        // a height of 10 spans -0.5 to 9.5.
        wall.position = {0, s.backdropHeight / 2 - 0.5f, s.backdropDistance};
        wall.size = {s.floorWidth * 2, s.backdropHeight, 0.5f};
        wall.color = s.backdropColor;
        std::vector<PropDef> still = {wall};
        // Glowing props need their own emissive material, so they can't join the merged mesh. The
        // pointers refer to the stage's own list, which stays unchanged here.
        std::vector<const PropDef*> glowing;
        for (const PropDef& p : s.props) {
            if (p.glows) glowing.push_back(&p);
            else still.push_back(p);
        }
        Draw(w.CreateObject("Props", &root), meshes.Merge(still, "props"), 0.2f);
        for (size_t k = 0; k < glowing.size(); ++k) {
            const PropDef& p = *glowing[k];
            GameObject& o = w.CreateObject("Glow" + std::to_string(k), &root);
            // This mesh is made from shape and size alone, so the object has to carry the prop's
            // place and rotation.
            o.transform().localPosition = p.position;
            o.transform().SetLocalEulerAngles(p.rotation);
            MeshRenderer& r = Draw(o, meshes.Get(p.shape, p.size), 0.3f);
            r.material.baseColor = p.color;
            r.material.emissive = p.emissive;
            r.castShadows = false;
        }
    }
    // Left inactive as a template.
    root.SetActive(false);
    return root;
}

}  // namespace kestrune
