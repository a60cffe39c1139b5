// Fighter template objects: body, data components, animator, children, model, then the attachers.
#include "scenes/fighter_template.h"

#include "content/facing_frame.h"
#include "content/fighter_layout.h"
#include "content/fighter_model.h"
#include "content/fighter_skin.h"
#include "fighters/list_combo.h"
#include "fighters/status_character.h"
#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/collider.h"
#include "platform/game_object.h"
#include "platform/reflect.h"
#include "platform/rigidbody.h"
#include "platform/world.h"
#include "scenes/content_templates.h"

namespace kestrune {

namespace {

// Builds a complete fighter for one character and side: the side picks tags, layers, yaw and
// animator controller, and the character supplies stats, combos, clips and skins. Everything hangs
// under one root, with the model first and then boxes, anchors and skill cameras. The attachers
// run on that finished tree, and ApplyFighterValues then writes the character's values into the
// player and enemy controllers by field name. It searches both the children and the components, so
// it has to follow the steps that create them.
struct SideLook {
    const char* rootTag;
    const char* damagedTag;
    const char* defenderTag;
    int bodyLayer;
    int attackLayer;
};

// Online falls through to the local look, so an online fighter starts out with the "Player" tags
// and layers.
SideLook LookOf(FighterSide side) {
    if (side == FighterSide::Opponent)
        return {"Enemy", "BoxDamagedEnemy", "BoxDefenderEnemy", kOpponentBodyLayer, kOpponentAttackLayer};
    return {"Player", "BoxDamagedPlayer", "BoxDefenderPlayer", kLocalBodyLayer, kLocalAttackLayer};
}

// Like LookOf, this treats Online as Local. The same yaw turns the root and converts the anchors,
// so both must come from here.
float YawOf(const Content& content, FighterSide side) {
    return side == FighterSide::Opponent ? content.fighter.opponentYaw : content.fighter.localYaw;
}

GameObject& Child(World& w, GameObject& root, const std::string& name, int layer) {
    GameObject& o = w.CreateObject(name, &root);
    o.layer = layer;
    return o;
}

// A box child, switched off until an attack clip opens its window.
GameObject& Box(World& w, GameObject& root, const char* name, const BoxDef& def, int layer, const char* tag) {
    // The attack box passes no tag and keeps the object's default one, while the damaged and
    // defender boxes are tagged by side.
    GameObject& o = Child(w, root, name, layer);
    if (tag) o.tag = tag;
    o.transform().localPosition = def.offset;
    BoxCollider& box = o.AddComponent<BoxCollider>();
    box.size = def.size;
    box.isTrigger = def.trigger;
    box.friction = 0;
    o.SetActive(false);
    return o;
}

// The controller kind of a component: "Player" or "Enemy" somewhere in its class chain, else empty.
std::string ControllerKind(const Component& c) {
    // Walks from the component's own class up through its bases, so a class derived from "Player"
    // counts as "Player" too. Matching by name means that renaming either class would stop the
    // values from reaching it.
    for (const TypeInfo* t = &c.Type(); t; t = t->base)
        if (t->name == "Player" || t->name == "Enemy") return t->name;
    return {};
}

}  // namespace

Vector3 FighterStartPosition(const Content& content, FighterSide side) {
    return side == FighterSide::Opponent ? content.fighter.opponentStart : content.fighter.localStart;
}

Quaternion FighterStartRotation(const Content& content, FighterSide side) {
    return Quaternion::Euler(0, YawOf(content, side), 0);
}

// Collects the values shared by both controller kinds, then sets them through reflection on each
// component whose class chain contains "Player" or "Enemy". Other components are skipped, and a
// root without controllers is left unchanged.
void ApplyFighterValues(World& world, GameObject& root, const CharacterDef& c) {
    // Effects and weapons are passed as template names, not objects, and the enum by the name of
    // its value. The names must match those used in RegisterContentTemplates.
    std::vector<FieldSetting> common = {
        {"knockdownAtAttack", Value::String(ReflectEnum(KnockdownAtAttack{}).NameOf(int(c.knockdownAtAttack)))},
        {"speedRun", Value::Float(c.speedRun)},
        {"speedWalkBack", Value::Float(c.speedWalkBack)},
        {"slashVFX", Value::String(SlashTemplateName(c.index))},
        {"hitVFX", Value::String(HitTemplateName(c.index))},
    };
    const std::pair<const char*, const char*> anchors[] = {
        {"positionSlashVFX1", "PositionSlashVFX1"},       {"positionSlashVFX2", "PositionSlashVFX2"},
        {"positionHitVFXTrai", "PositionHitVFXTrai"},     {"positionHitVFXPhai", "PositionHitVFXPhai"},
        {"positionThrowWeapon1", "PositionThrowWeapon1"}, {"positionThrowWeapon2", "PositionThrowWeapon2"},
        {"cinematicCameraLeft", kCinematicCameraLeft},    {"cinematicCameraRight", kCinematicCameraRight}};
    // An anchor child that is not found adds no setting, so its field keeps its default and no
    // error is logged.
    for (const auto& [field, child] : anchors)
        if (GameObject* o = root.FindChild(child)) common.push_back({field, Value::ObjectRef(o)});

    for (const auto& component : root.components()) {
        std::string kind = ControllerKind(*component);
        if (kind.empty()) continue;
        // Each controller starts from a fresh copy, so the weapon value added for one does not
        // carry over to the next.
        std::vector<FieldSetting> values = common;
        // The weapon follows the controller's kind and not the template's side, because an online
        // fighter can carry both controllers and each needs the weapon of its own side.
        if (c.throwWeapon)
            values.push_back({"throwWeaponGO", Value::String(ThrowWeaponTemplateName(c.index, kind == "Enemy"))});
        const TypeInfo& type = component->Type();
        for (const FieldSetting& s : values) {
            // A renamed field must not drop a character's value without a word.
            const FieldInfo* f = type.FindField(s.name);
            // This text is reported only when the lookup fails. When the field exists, set()
            // receives the string to put its own reason in. A failure is logged and the remaining
            // values are still applied.
            std::string why = "no such field";
            if (!f || !f->set(*component, s.value, world, why))
                world.log.Error(c.file + ": template " + root.name + ": " + type.name + "." + s.name + ": " + why);
        }
    }
}

GameObject& BuildFighter(World& w, const Content& content, int index, FighterSide side,
                         const TemplateAttachers& attachers, const TemplateOptions& options, PartMeshes& meshes) {
    // The index is not range-checked here, so it must be a valid position in content.characters.
    const CharacterDef& c = content.characters[size_t(index)];
    const FighterShared& f = content.fighter;
    const SideLook look = LookOf(side);
    const float yaw = YawOf(content, side);

    GameObject& root = w.CreateObject(FighterTemplateName(side, index));
    root.tag = look.rootTag;
    root.layer = look.bodyLayer;
    root.transform().localPosition = FighterStartPosition(content, side);
    root.transform().localRotation = FighterStartRotation(content, side);

    Rigidbody& body = root.AddComponent<Rigidbody>();
    body.mass = f.mass;
    body.drag = f.drag;
    // Keeps collisions from tipping or turning the fighter, so its rotation changes only when code
    // sets it.
    body.freezeRotation = true;
    BoxCollider& hull = root.AddComponent<BoxCollider>();
    hull.center = f.bodyCenter;
    hull.size = f.bodySize;
    hull.friction = 0;  // the drag alone decides how far a push slides

    StatusCharacter& stats = root.AddComponent<StatusCharacter>();
    // Stats are matched by field name too. A wrong name logs an error with the character's file
    // and leaves that stat at its default.
    for (const FieldSetting& s : c.status) {
        std::string why = "no such field";
        const FieldInfo* field = StatusCharacter::StaticType().FindField(s.name);
        if (!field || !field->set(stats, s.value, w, why))
            w.log.Error(c.file + ": template " + root.name + ": StatusCharacter." + s.name + ": " + why);
    }
    ListCombo& combos = root.AddComponent<ListCombo>();
    // Copies exactly ten combos by slot, so c.combos must hold at least ten entries.
    for (int k = 0; k < 10; ++k) *combos.From(k) = c.combos[size_t(k)];

    Animator& animator = root.AddComponent<Animator>();
    animator.SetController(side == FighterSide::Opponent ? content.opponentController : content.localController,
                           c.clips);
    // Without the visual model there are no bones to move, but the controller still runs with the
    // same clips.
    animator.animateBones = options.visualModel;
    // The opponent's template is the local one's mirror image in x: the skill camera's moves in the
    // clips are written for the local one.
    animator.mirrorChildTracks = side == FighterSide::Opponent;

    // Child 0 is the model's root, present (empty) even when the model is skipped.
    if (options.visualModel) {
        GameObject& model = BuildFighterModel(w, root, c, meshes, 0);
        model.layer = look.bodyLayer;
    } else {
        // No parts to paint, but the skins stay, so the skin component counts and stores them.
        Child(w, root, kModelRoot, look.bodyLayer).AddComponent<FighterSkin>().skins = c.skins;
    }
    Child(w, root, kRootPosition, look.bodyLayer).transform().localPosition = f.rootPosition;
    Box(w, root, kBoxAttack, f.boxAttack, look.attackLayer, nullptr);
    Box(w, root, kBoxDamaged, f.boxDamaged, look.bodyLayer, look.damagedTag);
    Box(w, root, kBoxDefender, f.boxDefender, look.bodyLayer, look.defenderTag);
    // Anchors are stored relative to the facing and turned into the root's local space by the
    // side's yaw. Each name from FighterAnchorNames() must have an entry in f.anchors, as the
    // lookup result is used directly.
    for (const std::string& name : FighterAnchorNames())
        Child(w, root, name, look.bodyLayer).transform().localPosition =
            FacingToLocal(f.anchors.find(name)->second, yaw);

    // The left camera shows the skill while the root's scale z is positive, the right one while it
    // is negative; both sit at the same facing-relative place.
    Vector3 eye = FacingToLocal(f.cameraPosition, yaw), target = FacingToLocal(f.cameraTarget, yaw);
    for (int k = 0; k < 2; ++k) {
        GameObject& cam = Child(w, root, k == 0 ? kCinematicCameraLeft : kCinematicCameraRight, look.bodyLayer);
        cam.transform().localPosition = eye;
        // Only the right camera, k == 1, passes true, which adapts its rotation to the root's
        // negative z scale. The position is the same for both.
        cam.transform().localRotation = LocalLookRotation(eye, target, k == 1);
        Camera& camera = cam.AddComponent<Camera>();
        camera.fieldOfView = f.cameraFieldOfView;
        camera.depth = 1;
        // Both cameras start switched off, so building a fighter does not take over the view.
        cam.SetActive(false);
    }

    // The attachers get the root with its boxes, anchors and cameras already in place. Controllers
    // they add are present when ApplyFighterValues looks for them on the next step, so swapping
    // the two would leave those controllers without the character's values.
    FighterBuild build{w, root, content, c, side};
    for (const auto& attach : attachers.fighter) attach(build);
    ApplyFighterValues(w, root, c);
    return root;
}

}  // namespace kestrune
