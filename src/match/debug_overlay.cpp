// Gathering the debug overlay's boxes, roots and inspector lines.
#include "match/debug_overlay.h"

#include <cmath>
#include <cstdio>

#include "fighters/enemy.h"
#include "fighters/player.h"
#include "fighters/status_character.h"
#include "match/game_manager.h"
#include "platform/animator.h"
#include "platform/collider.h"
#include "platform/game_object.h"
#include "platform/transform.h"
#include "platform/world.h"

namespace kestrune {

namespace {

void CollectBoxes(const GameObject& object, std::vector<DebugBox>& out) {
    // Returning here skips the whole subtree, so a child whose own flag is still on is left out
    // when a parent is inactive.
    if (!object.activeSelf()) return;
    for (BoxCollider* box : object.GetComponents<BoxCollider>()) {
        if (!box->enabled()) continue;
        const Transform& t = object.transform();
        Vector3 scale = t.lossyScale();
        DebugBox d;
        d.kind = ClassifyBox(object.name, object.tag);
        d.object = object.name;
        d.center = t.TransformPoint(box->center);
        // A mirrored object has a negative scale, which must not turn the box inside out: a size
        // of 2 at scale -1.5 gives 3.
        d.size = {std::fabs(box->size.x * scale.x), std::fabs(box->size.y * scale.y), std::fabs(box->size.z * scale.z)};
        d.rotation = t.rotation();
        d.isTrigger = box->isTrigger;
        out.push_back(d);
    }
    for (const GameObject* child : object.children()) CollectBoxes(*child, out);
}

// The format must take exactly two doubles. Output beyond 63 characters is cut off by snprintf
// rather than written past the buffer.
std::string Format(const char* format, double a, double b) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

// Adds two lines per fighter. The heading starts with the side's name and the flags line with two
// spaces; DebugOverlay::LateUpdate picks the text colour by that indent, so keep it when changing
// either line.
void AddFighterLines(const Fighter& f, const char* side, std::vector<std::string>& lines) {
    std::string state = f.animator ? f.animator->stateName() : std::string("-");
    std::string head = std::string(side) + " \"" + f.gameObject().name + "\": state " + state + "  thuTuAttack " +
                       std::to_string(f.thuTuAttack);
    if (const StatusCharacter* s = f.statusCharacter.Get()) {
        head += Format("  HP %.0f/%.0f", s->currentHP, s->maxHP);
        head += Format("  mana %.0f/%.0f", s->currentMana, s->maxMana);
    }
    lines.push_back(head);
    // The flags that are set, by their field names.
    std::string flags = "  flags:";
    // Each TypeInfo lists only the fields registered for its own class, so the walk goes up
    // through the bases to pick up inherited flags, the most derived class first.
    for (const TypeInfo* type = &f.Type(); type; type = type->base)
        for (const FieldInfo& field : type->fields) {
            // The value is read through its bool member below, so fields of other types have to be
            // left out first.
            if (field.typeName != "bool") continue;
            Value v = field.get(f);
            if (v.b) flags += " " + field.name;
        }
    lines.push_back(flags);
}

}  // namespace

DebugBoxClass ClassifyBox(const std::string& objectName, const std::string& tag) {
    // A search with rfind limited to position 0 is a prefix test, so a longer tag beginning with
    // "BoxDamaged" matches too. Damage is tested first: an object named "BoxAttack" with such a
    // tag counts as Damage, not Attack.
    if (tag.rfind("BoxDamaged", 0) == 0 || tag.rfind("ThrowWeapon", 0) == 0 || objectName == "BoxDamaged")
        return DebugBoxClass::Damage;
    if (tag.rfind("BoxDefender", 0) == 0 || objectName == "BoxDefender") return DebugBoxClass::Guard;
    if (objectName == "BoxAttack") return DebugBoxClass::Attack;
    return DebugBoxClass::Other;
}

std::vector<DebugBox> CollectDebugBoxes(const World& world) {
    std::vector<DebugBox> out;
    for (const GameObject* root : world.RootObjects()) CollectBoxes(*root, out);
    return out;
}

std::vector<DebugRoot> CollectFighterRoots(const World& world) {
    std::vector<DebugRoot> out;
    const auto* gm = world.GetInstance<GameManager>();
    if (!gm) return out;
    // A fighter that is missing or has no rootPosition is skipped, so the result holds from zero
    // to two entries and callers should go by the label, not the index.
    if (gm->player && gm->player->rootPosition) out.push_back({"Player", gm->player->rootPosition->position()});
    if (gm->enemy && gm->enemy->rootPosition) out.push_back({"Enemy", gm->enemy->rootPosition->position()});
    return out;
}

std::vector<std::string> InspectorLines(const World& world) {
    std::vector<std::string> lines;
    const auto* gm = world.GetInstance<GameManager>();
    if (!gm) return lines;
    if (const Player* p = gm->player.Get()) AddFighterLines(*p, "Player", lines);
    if (const Enemy* e = gm->enemy.Get()) AddFighterLines(*e, "Enemy", lines);
    return lines;
}

}  // namespace kestrune
