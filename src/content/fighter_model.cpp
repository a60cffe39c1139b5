// Skeleton, body parts, hair and weapons of the procedural fighter model.
#include "content/fighter_model.h"

#include <algorithm>

#include "content/fighter_skin.h"
#include "platform/game_object.h"
#include "platform/mesh_renderer.h"
#include "platform/world.h"

namespace kestrune {

namespace {

using R = PaletteRole;

// Builds a fighter's body out of simple shapes hung on a tree of bone objects. BuildFighterModel
// creates the bones from the hips outward and dresses them, while Hair and Piece only return lists
// of parts; BuildParts turns such lists into objects with a mesh and a colour. Along the way the
// FighterSkin on "Body" collects each renderer with its palette role, and each hair or outfit
// group with the skins that wear it. Choosing the skin comes last, when those records are
// complete.
PartDef P(PartShape shape, Vector3 position, Vector3 size, R role, Vector3 rotation = {}) {
    PartDef p;
    p.shape = shape;
    p.position = position;
    p.size = size;
    p.role = role;
    p.rotation = rotation;
    return p;
}

// Hair and headgear, around the head's pivot (the neck); the head's centre is 0.17 above it.
std::vector<PartDef> Hair(const std::string& style) {
    using S = PartShape;
    std::vector<PartDef> h;
    // The cap that several styles start from. It appends to h, so calling it first makes it part 0
    // of the style.
    auto cap = [&] { h.push_back(P(S::Sphere, {0, 0.25f, -0.01f}, {0.24f, 0.14f, 0.26f}, R::Hair)); };
    if (style == "short") cap();
    else if (style == "long") {
        cap();
        h.push_back(P(S::Box, {0, 0.1f, -0.12f}, {0.22f, 0.3f, 0.08f}, R::Hair));
    } else if (style == "ponytail") {
        cap();
        h.push_back(P(S::Capsule, {0, 0.12f, -0.16f}, {0.07f, 0.3f, 0.07f}, R::Hair, {30, 0, 0}));
    } else if (style == "beard") {
        cap();
        h.push_back(P(S::Box, {0, 0.07f, 0.1f}, {0.18f, 0.12f, 0.1f}, R::Hair));
    } else if (style == "braids") {
        cap();
        h.push_back(P(S::Capsule, {0.1f, 0.05f, -0.08f}, {0.06f, 0.3f, 0.06f}, R::Hair));
        h.push_back(P(S::Capsule, {-0.1f, 0.05f, -0.08f}, {0.06f, 0.3f, 0.06f}, R::Hair));
    } else if (style == "spiky") {
        h.push_back(P(S::Cone, {0, 0.32f, 0}, {0.09f, 0.16f, 0.09f}, R::Hair));
        // The side cones mirror each other: x and the turn about z both change sign, so each leans
        // outward on its own side.
        h.push_back(P(S::Cone, {0.07f, 0.3f, -0.02f}, {0.08f, 0.14f, 0.08f}, R::Hair, {0, 0, -25}));
        h.push_back(P(S::Cone, {-0.07f, 0.3f, -0.02f}, {0.08f, 0.14f, 0.08f}, R::Hair, {0, 0, 25}));
    } else if (style == "mohawk") {
        h.push_back(P(S::Box, {0, 0.31f, 0}, {0.05f, 0.1f, 0.26f}, R::Hair));
    } else if (style == "hood") {
        // This hood is cloth, so it takes the primary colour of the skin and not the hair colour.
        h.push_back(P(S::Sphere, {0, 0.2f, -0.03f}, {0.29f, 0.31f, 0.31f}, R::Primary));
        h.push_back(P(S::Box, {0, 0.06f, -0.1f}, {0.26f, 0.16f, 0.12f}, R::Primary));
    } else if (style == "topknot") {
        cap();
        h.push_back(P(S::Sphere, {0, 0.35f, -0.04f}, {0.09f, 0.09f, 0.09f}, R::Hair));
    } else if (style == "helmet") {
        h.push_back(P(S::Sphere, {0, 0.24f, 0}, {0.28f, 0.21f, 0.3f}, R::Metal));
        h.push_back(P(S::Box, {0, 0.17f, 0.12f}, {0.22f, 0.04f, 0.05f}, R::Trim));
    }
    // An unknown style name also ends here with an empty list. BuildFighterModel still makes a
    // group for it, with nothing inside.
    return h;  // "bald": nothing
}

// The bones an outfit piece hangs on.
struct Bones {
    // Plain pointers to bones that BuildFighterModel creates. They must be set before Piece runs,
    // because parts listed for a null bone are dropped.
    GameObject *hips = nullptr, *chest = nullptr, *head = nullptr;
    GameObject *arm[2] = {}, *fore[2] = {}, *leg[2] = {}, *shin[2] = {};  // 0 left, 1 right
};

// One outfit piece as parts per bone, sized by the model's height `h` and build `b`.
std::vector<std::pair<GameObject*, std::vector<PartDef>>> Piece(const std::string& name, const Bones& k, float h,
                                                                float b) {
    using S = PartShape;
    // One entry per bone, because a piece may span several: the cape has one part list on the
    // chest and one on the hips, so its halves follow their own bones when the body bends. Heights
    // scale with h, widths and depths with b, and thin layers keep a fixed thickness.
    std::vector<std::pair<GameObject*, std::vector<PartDef>>> out;
    // Makes the same piece for the left and the right bone, passing -1 or 1 as the side. The
    // pieces below ignore it, since they are centred on their bone in x.
    auto both = [&](GameObject* const(&bones)[2], auto make) {
        for (int side = 0; side < 2; ++side) out.push_back({bones[side], make(side == 0 ? -1.0f : 1.0f)});
    };
    if (name == "cape") {
        out.push_back({k.chest,
                       {P(S::Box, {0, 0.24f * h, -0.17f * b}, {0.5f * b, 0.56f * h, 0.03f}, R::Secondary, {5, 0, 0}),
                        P(S::Box, {0, 0.52f * h, -0.1f * b}, {0.5f * b, 0.06f, 0.16f * b}, R::Trim)}});
        out.push_back(
            {k.hips, {P(S::Box, {0, -0.3f * h, -0.21f * b}, {0.54f * b, 0.62f * h, 0.03f}, R::Secondary, {9, 0, 0})}});
    } else if (name == "hood") {
        // Headgear has fixed sizes because the head sphere in BuildFighterModel does not scale
        // with height or build either. This sphere shares its centre with the one of the "hood"
        // hair style and is 0.01 larger on each axis, so with both worn the surfaces do not
        // coincide.
        out.push_back({k.head,
                       {P(S::Sphere, {0, 0.2f, -0.03f}, {0.3f, 0.32f, 0.32f}, R::Secondary),
                        P(S::Box, {0, 0.05f, -0.12f}, {0.28f, 0.18f, 0.12f}, R::Secondary)}});
    } else if (name == "helm") {
        out.push_back({k.head,
                       {P(S::Sphere, {0, 0.24f, 0}, {0.29f, 0.22f, 0.31f}, R::Metal),
                        P(S::Box, {0, 0.36f, -0.01f}, {0.04f, 0.09f, 0.3f}, R::Accent),
                        P(S::Box, {0, 0.15f, 0.13f}, {0.05f, 0.1f, 0.03f}, R::Metal)}});
    } else if (name == "hat") {
        out.push_back({k.head,
                       {P(S::Cylinder, {0, 0.29f, 0}, {0.56f, 0.03f, 0.56f}, R::Secondary),
                        P(S::Cylinder, {0, 0.37f, 0}, {0.25f, 0.14f, 0.25f}, R::Secondary),
                        P(S::Cylinder, {0, 0.32f, 0}, {0.26f, 0.03f, 0.26f}, R::Accent)}});
    } else if (name == "headband") {
        out.push_back({k.head,
                       {P(S::Torus, {0, 0.23f, 0}, {0.27f, 0.05f, 0.29f}, R::Accent),
                        P(S::Box, {0.02f, 0.2f, -0.17f}, {0.05f, 0.16f, 0.02f}, R::Accent, {0, 0, 15})}});
    } else if (name == "mask") {
        out.push_back({k.head, {P(S::Box, {0, 0.1f, 0.1f}, {0.22f, 0.11f, 0.07f}, R::Secondary)}});
    } else if (name == "horns") {
        out.push_back({k.head,
                       {P(S::Cone, {0.12f, 0.35f, 0}, {0.06f, 0.2f, 0.06f}, R::Trim, {0, 0, -28}),
                        P(S::Cone, {-0.12f, 0.35f, 0}, {0.06f, 0.2f, 0.06f}, R::Trim, {0, 0, 28})}});
    } else if (name == "scarf") {
        out.push_back({k.chest,
                       {P(S::Torus, {0, 0.53f * h, 0.01f}, {0.3f * b, 0.08f, 0.28f * b}, R::Accent),
                        P(S::Box, {0.08f, 0.33f * h, -0.15f * b}, {0.08f, 0.38f * h, 0.03f}, R::Accent, {8, 0, -6})}});
    } else if (name == "tabard") {
        out.push_back({k.chest, {P(S::Box, {0, 0.24f * h, 0.135f * b}, {0.26f * b, 0.46f * h, 0.02f}, R::Trim)}});
        out.push_back({k.hips,
                       {P(S::Box, {0, -0.2f * h, 0.14f * b}, {0.26f * b, 0.4f * h, 0.02f}, R::Trim),
                        P(S::Box, {0, -0.2f * h, -0.14f * b}, {0.26f * b, 0.4f * h, 0.02f}, R::Trim)}});
    } else if (name == "robe") {
        out.push_back({k.hips,
                       {P(S::Cylinder, {0, -0.34f * h, 0}, {0.5f * b, 0.66f * h, 0.36f * b}, R::Primary),
                        P(S::Torus, {0, -0.66f * h, 0}, {0.52f * b, 0.04f, 0.38f * b}, R::Trim)}});
    } else if (name == "skirt") {
        out.push_back({k.hips, {P(S::Cylinder, {0, -0.14f * h, 0}, {0.46f * b, 0.28f * h, 0.32f * b}, R::Secondary)}});
    } else if (name == "belt") {
        out.push_back({k.hips,
                       {P(S::Torus, {0, 0.07f * h, 0}, {0.4f * b, 0.07f, 0.28f * b}, R::Trim),
                        P(S::Box, {0, 0.07f * h, 0.13f * b}, {0.08f, 0.07f, 0.03f}, R::Metal)}});
    } else if (name == "sash") {
        out.push_back({k.chest,
                       {P(S::Box, {0, 0.27f * h, 0.13f * b}, {0.09f, 0.62f * h, 0.02f}, R::Accent, {0, 0, 35}),
                        P(S::Box, {0, 0.27f * h, -0.13f * b}, {0.09f, 0.62f * h, 0.02f}, R::Accent, {0, 0, -35})}});
    } else if (name == "coat") {
        out.push_back({k.chest, {P(S::Box, {0, 0.3f * h, 0}, {0.45f * b, 0.46f * h, 0.29f * b}, R::Primary)}});
        // The lower coat has a back and two side panels but no front one, which leaves the legs
        // visible from the front.
        out.push_back({k.hips,
                       {P(S::Box, {0, -0.27f * h, -0.14f * b}, {0.44f * b, 0.5f * h, 0.03f}, R::Primary),
                        P(S::Box, {0.21f * b, -0.27f * h, 0}, {0.03f, 0.5f * h, 0.26f * b}, R::Primary),
                        P(S::Box, {-0.21f * b, -0.27f * h, 0}, {0.03f, 0.5f * h, 0.26f * b}, R::Primary)}});
    } else if (name == "breastplate") {
        out.push_back({k.chest,
                       {P(S::Box, {0, 0.3f * h, 0.01f}, {0.45f * b, 0.36f * h, 0.3f * b}, R::Metal),
                        P(S::Box, {0, 0.3f * h, 0.165f * b}, {0.05f, 0.3f * h, 0.02f}, R::Accent)}});
    } else if (name == "pauldrons") {
        // The pauldrons hang on the chest and not on the arms, so they stay in place when an arm
        // swings.
        out.push_back({k.chest,
                       {P(S::Sphere, {0.28f * b, 0.5f * h, 0}, {0.24f * b, 0.16f, 0.26f * b}, R::Metal),
                        P(S::Sphere, {-0.28f * b, 0.5f * h, 0}, {0.24f * b, 0.16f, 0.26f * b}, R::Metal)}});
    } else if (name == "bracers") {
        both(k.fore, [&](float) {
            return std::vector<PartDef>{
                P(S::Cylinder, {0, -0.16f * h, 0}, {0.13f * b, 0.15f * h, 0.13f * b}, R::Metal)};
        });
    } else if (name == "gauntlets") {
        // The centre at -0.29 * h is the hand position in BuildFighterModel; the two must change
        // together or the gauntlet leaves the hand.
        both(k.fore, [&](float) {
            return std::vector<PartDef>{P(S::Sphere, {0, -0.29f * h, 0}, {0.15f, 0.15f, 0.15f}, R::Trim)};
        });
    } else if (name == "boots") {
        both(k.shin, [&](float) {
            return std::vector<PartDef>{P(S::Cylinder, {0, -0.3f * h, 0}, {0.16f * b, 0.26f * h, 0.16f * b}, R::Trim)};
        });
    } else if (name == "greaves") {
        both(k.shin, [&](float) {
            return std::vector<PartDef>{P(S::Box, {0, -0.2f * h, 0.055f}, {0.13f * b, 0.32f * h, 0.05f}, R::Metal)};
        });
    } else if (name == "fur") {
        // Fur uses the hair role, so its colour changes with the hair colour of the skin.
        out.push_back({k.chest, {P(S::Torus, {0, 0.5f * h, 0}, {0.46f * b, 0.12f, 0.36f * b}, R::Hair)}});
    }
    // An unknown piece name gives an empty list, and then no group is made for it.
    return out;
}

// A bone is a bare pivot without a mesh. The parts are its children, so turning the bone carries
// them along. The names given here must form the paths in FighterBonePaths, or clips would not
// find their bones.
GameObject& Bone(World& w, GameObject& parent, const char* name, Vector3 position) {
    GameObject& b = w.CreateObject(name, &parent);
    b.transform().localPosition = position;
    return b;
}

}  // namespace

// Makes one child object per part, named by the prefix and its place in the list, such as "Face0"
// to "Face3". With a null skin the parts still get their colours from the palette, but no
// FighterSkin learns of them.
void BuildParts(World& world, GameObject& parent, const std::vector<PartDef>& parts, Vector3 offset,
                const SkinDef& palette, PartMeshes& meshes, const std::string& prefix, FighterSkin* skin) {
    for (size_t i = 0; i < parts.size(); ++i) {
        const PartDef& p = parts[i];
        GameObject& o = world.CreateObject(prefix + std::to_string(i), &parent);
        // The offset is added in the parent's frame and is not turned by the part's own rotation,
        // so a whole weapon can be moved to the hand without changing its shape.
        o.transform().localPosition = p.position + offset;
        o.transform().SetLocalEulerAngles(p.rotation);
        MeshRenderer& r = o.AddComponent<MeshRenderer>();
        r.mesh = meshes.Get(p.shape, p.size);
        r.material.baseColor = palette.Of(p.role);
        // Shininess depends on the role alone and not on the palette: 0.8 for metal, 0.45 for
        // accents and 0.2 for the rest.
        r.material.shininess = p.role == R::Metal ? 0.8f : p.role == R::Accent ? 0.45f : 0.2f;
        if (skin) skin->parts.push_back({Ref<MeshRenderer>(&r), p.role});
    }
}

// Returns the "Body" object below the given parent. Positions are local to the parent bone and
// scale with the model: at height 1.1 the hips stand at 1.045 and the chest pivots 0.11 above
// them. Parents are created before their children, and "Body" gets its FighterSkin before any part
// is made, since each part is recorded there.
GameObject& BuildFighterModel(World& world, GameObject& parent, const CharacterDef& c, PartMeshes& meshes, int skin) {
    using S = PartShape;
    const ModelDef& m = c.model;
    const float h = m.height, b = m.build;
    // An index out of range falls back to the first skin. With 5 skins, both -1 and 5 become 0;
    // with no skins it is 0 as well.
    if (skin < 0 || skin >= int(c.skins.size())) skin = 0;
    const SkinDef fallback{};  // only for a character without skins, which the validator refuses
    const SkinDef& palette = c.skins.empty() ? fallback : c.skins[size_t(skin)];

    GameObject& body = Bone(world, parent, "Body", {});
    FighterSkin& fs = body.AddComponent<FighterSkin>();
    fs.skins = c.skins;
    auto dress = [&](GameObject& bone, const std::vector<PartDef>& parts, const std::string& prefix,
                     Vector3 offset = {}) { BuildParts(world, bone, parts, offset, palette, meshes, prefix, &fs); };

    GameObject& hips = Bone(world, body, "Hips", {0, 0.95f * h, 0});
    // The trim band lies at 0.1 * h, the very height where the chest bone pivots, so it sits over
    // the joint at the waist.
    dress(hips,
          {P(S::Box, {0, 0, 0}, {0.34f * b, 0.2f * h, 0.22f * b}, R::Secondary),
           P(S::Box, {0, 0.1f * h, 0}, {0.36f * b, 0.07f, 0.24f * b}, R::Trim)},
          "Pelvis");

    GameObject& chest = Bone(world, hips, "Chest", {0, 0.1f * h, 0});
    std::vector<PartDef> torso = {P(S::Box, {0, 0.27f * h, 0}, {0.4f * b, 0.5f * h, 0.25f * b}, R::Primary)};
    // Pads belong to the model and not to an outfit, so they are plain torso parts outside the
    // groups that skins show or hide.
    if (m.pads) {
        torso.push_back(P(S::Sphere, {0.24f * b, 0.5f * h, 0}, {0.17f * b, 0.1f, 0.2f * b}, R::Trim));
        torso.push_back(P(S::Sphere, {-0.24f * b, 0.5f * h, 0}, {0.17f * b, 0.1f, 0.2f * b}, R::Trim));
    }
    dress(chest, torso, "Torso");

    GameObject& head = Bone(world, chest, "Head", {0, 0.56f * h, 0});
    Bones bones;
    bones.hips = &hips;
    bones.chest = &chest;
    bones.head = &head;
    dress(head,
          {P(S::Cylinder, {0, 0.03f * h, 0}, {0.1f, 0.08f * h, 0.1f}, R::Skin),
           P(S::Sphere, {0, 0.17f, 0}, {0.22f, 0.26f, 0.24f}, R::Skin),
           P(S::Box, {0.05f, 0.19f, 0.115f}, {0.04f, 0.025f, 0.02f}, R::Hair),
           P(S::Box, {-0.05f, 0.19f, 0.115f}, {0.04f, 0.025f, 0.02f}, R::Hair)},
          "Face");

    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? -1.0f : 1.0f;  // 0: left (-x), 1: right (+x)
        GameObject& arm = Bone(world, chest, side == 0 ? "ArmL" : "ArmR", {x * 0.25f * b, 0.48f * h, 0});
        dress(arm, {P(S::Capsule, {0, -0.15f * h, 0}, {0.11f * b, 0.32f * h, 0.11f * b}, R::Primary)}, "Upper");
        // The elbow lies 0.3 * h below the shoulder, and the upper arm's capsule is centred
        // halfway, at -0.15 * h. Moving the joint means moving the capsule as well.
        GameObject& fore = Bone(world, arm, "ForeArm", {0, -0.3f * h, 0});
        bones.arm[side] = &arm;
        bones.fore[side] = &fore;
        Vector3 hand{0, -0.29f * h, 0};
        dress(fore,
              {P(S::Capsule, {0, -0.13f * h, 0}, {0.095f * b, 0.28f * h, 0.095f * b}, R::Skin),
               P(S::Sphere, hand, {0.1f, 0.11f, 0.1f}, R::Skin)},
              "Lower");
        // Weapon parts are written relative to the hand, and the offset moves them there. The
        // right hand takes the weapon and the left the off-hand item; an empty list adds nothing.
        dress(fore, side == 1 ? m.weapon : m.offhand, side == 1 ? "Weapon" : "OffHand", hand);

        GameObject& leg = Bone(world, hips, side == 0 ? "LegL" : "LegR", {x * 0.1f * b, -0.03f * h, 0});
        dress(leg, {P(S::Capsule, {0, -0.22f * h, 0}, {0.15f * b, 0.46f * h, 0.15f * b}, R::Secondary)}, "Thigh");
        // The leg lengths bring the foot to the ground: 0.95 - 0.03 - 0.45 - 0.43 = 0.04, so the
        // foot's centre is 0.04 * h above the origin of "Body", half of its 0.08 * h height.
        GameObject& shin = Bone(world, leg, "Shin", {0, -0.45f * h, 0});
        bones.leg[side] = &leg;
        bones.shin[side] = &shin;
        dress(shin,
              {P(S::Capsule, {0, -0.21f * h, 0}, {0.12f * b, 0.44f * h, 0.12f * b}, R::Secondary),
               P(S::Box, {0, -0.43f * h, 0.05f}, {0.12f * b, 0.08f * h, 0.25f}, R::Trim)},
              "Foot");
    }
    // The looks that differ between skins: each hair style and outfit piece worn by some skin is
    // built once, in a group the skin shows or hides.
    auto look = [&](GameObject& bone, const std::string& group, const std::vector<PartDef>& parts,
                    std::vector<int> wornBy) {
        // The group object lets a whole look be switched at once, while its parts are also
        // recorded one by one for their colours.
        GameObject& o = world.CreateObject(group, &bone);
        BuildParts(world, o, parts, {}, palette, meshes, group, &fs);
        fs.looks.push_back({Ref<GameObject>(&o), std::move(wornBy)});
    };
    std::vector<std::string> styles, pieces;
    // Collects each style and piece once, in the order first met. With the model's hair "short"
    // and skins whose hair is empty, "long" and empty, the styles are "short" and "long", worn by
    // skins 0 and 2 and by skin 1.
    for (const SkinDef& s : c.skins) {
        const std::string& style = s.hair.empty() ? m.hair : s.hair;
        if (std::find(styles.begin(), styles.end(), style) == styles.end()) styles.push_back(style);
        for (const std::string& piece : s.outfit)
            if (std::find(pieces.begin(), pieces.end(), piece) == pieces.end()) pieces.push_back(piece);
    }
    // Without skins the loop above adds nothing, so the model's own hair is added here and marked
    // below as worn by skin 0, the index that was forced earlier.
    if (c.skins.empty()) styles.push_back(m.hair);
    for (const std::string& style : styles) {
        std::vector<int> wornBy;
        for (size_t i = 0; i < c.skins.size(); ++i)
            if ((c.skins[i].hair.empty() ? m.hair : c.skins[i].hair) == style) wornBy.push_back(int(i));
        if (c.skins.empty()) wornBy.push_back(0);
        look(head, "Hair_" + style, Hair(style), wornBy);
    }
    for (const std::string& piece : pieces) {
        std::vector<int> wornBy;
        for (size_t i = 0; i < c.skins.size(); ++i) {
            const auto& o = c.skins[i].outfit;
            if (std::find(o.begin(), o.end(), piece) != o.end()) wornBy.push_back(int(i));
        }
        // A piece on two bones makes two groups of the same name under different parents. Both
        // need the full list of wearers, so it is copied into each call and not moved.
        for (auto& [bone, parts] : Piece(piece, bones, h, b))
            if (bone) look(*bone, "Outfit_" + piece, parts, wornBy);
    }
    // Has to come last: the groups of all skins exist side by side until now, and a part or look
    // recorded later would miss this choice.
    fs.ApplySkin(skin);
    return body;
}

}  // namespace kestrune
