// Thrown weapon objects.
#include "scenes/throw_weapon_template.h"

#include "content/fighter_model.h"
#include "platform/collider.h"
#include "platform/game_object.h"
#include "platform/reflect.h"
#include "platform/rigidbody.h"
#include "platform/world.h"
#include "scenes/content_templates.h"
#include "scenes/fighter_template.h"

namespace kestrune {

// Assembles one thrown weapon in a fixed order: tagged root object, kinematic body, trigger box,
// optional meshes, attachers, then the character's values. The values come last because they are
// written by reflection into components that the attachers have just added. The character must
// have a throwWeapon, since it is dereferenced unchecked, and index must lie inside
// content.characters.
GameObject& BuildThrowWeapon(World& w, const Content& content, int index, bool opponentSide,
                             const TemplateAttachers& attachers, const TemplateOptions& options, PartMeshes& meshes) {
    const CharacterDef& c = content.characters[size_t(index)];
    const ThrowDef& t = *c.throwWeapon;
    GameObject& root = w.CreateObject(ThrowWeaponTemplateName(index, opponentSide));
    root.tag = opponentSide ? "ThrowWeaponEnemy" : "ThrowWeaponPlayer";
    root.layer = opponentSide ? kOpponentAttackLayer : kLocalAttackLayer;
    Rigidbody& body = root.AddComponent<Rigidbody>();
    body.isKinematic = true;  // it flies by its position, not by forces
    body.useGravity = false;
    body.freezeRotation = true;
    BoxCollider& box = root.AddComponent<BoxCollider>();
    box.size = t.size;
    box.isTrigger = true;
    // The meshes use the character's first skin; a character without skins gets none, but its
    // collider is still built.
    if (options.visualModel && !c.skins.empty()) BuildParts(w, root, t.parts, {}, c.skins[0], meshes, "Part", nullptr);

    WeaponBuild build{w, root, content, c, opponentSide};
    for (const auto& attach : attachers.weapon) attach(build);
    const FieldSetting values[] = {{"speedRotate", Value::Float(t.speedRotate)},
                                   {"speedMove", Value::Float(t.speedMove)},
                                   {"typeMovement", Value::String(t.typeMovement)}};
    for (const auto& component : root.components()) {
        bool weapon = false;
        // Walking up the base types lets a component derived from ThrowWeapon receive the values
        // too.
        for (const TypeInfo* type = &component->Type(); type; type = type->base)
            weapon = weapon || type->name == "ThrowWeapon";
        if (!weapon) continue;
        for (const FieldSetting& s : values) {
            const FieldInfo* f = component->Type().FindField(s.name);
            // This text is reported when the lookup fails, because the short circuit then skips
            // set, which is given why to fill. A failed field is logged and the remaining ones are
            // still written.
            std::string why = "no such field";
            if (!f || !f->set(*component, s.value, w, why))
                w.log.Error(c.file + ": template " + root.name + ": ThrowWeapon." + s.name + ": " + why);
        }
    }
    return root;
}

}  // namespace kestrune
