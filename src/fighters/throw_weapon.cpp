// The thrown weapon's spin, flight and lifetime.
#include "fighters/throw_weapon.h"

#include "match/game_manager.h"
#include "platform/game_object.h"
#include "platform/reflect.h"
#include "platform/transform.h"
#include "platform/world.h"

namespace kestrune {

const EnumInfo& ReflectEnum(Owner) {
    static const EnumInfo e{"Owner", {"Player", "Enemy"}};
    return e;
}

const EnumInfo& ReflectEnum(TypeMovement) {
    static const EnumInfo e{"TypeMovement", {"Type1", "Type2"}};
    return e;
}

const TypeInfo& ThrowWeapon::StaticType() {
    static const TypeInfo t = DefineType<ThrowWeapon, Behaviour>(
        "ThrowWeapon", {KESTRUNE_FIELD(ThrowWeapon, speedRotate), KESTRUNE_FIELD(ThrowWeapon, speedMove),
                        KESTRUNE_FIELD(ThrowWeapon, direction), KESTRUNE_FIELD(ThrowWeapon, owner),
                        KESTRUNE_FIELD(ThrowWeapon, typeMovement), KESTRUNE_FIELD(ThrowWeapon, myTransfrom)});
    return t;
}

int ThrowWeapon::SpinSign(Owner owner, int direction, bool online) {
    // Each side's template is the other's mirror image, so the same forward roll reads as opposite
    // senses; online the opponent's copy is built from the local template's convention.
    if (owner == Owner::Player) return direction == 1 ? 1 : -1;
    if (online) return direction != -1 ? 1 : -1;
    return direction == -1 ? 1 : -1;
}

void ThrowWeapon::Start() {
    myTransfrom = &transform();
    world().Destroy(&gameObject(), kLifetime);
}

void ThrowWeapon::FixedUpdate() {
    Transform& t = transform();
    const float dt = world().time.fixedDeltaTime;
    GameManager* gm = world().GetInstance<GameManager>();
    bool online = gm && gm->statusNetwork == StatusNetwork::Online;
    t.Rotate({float(SpinSign(owner, direction, online)) * speedRotate * dt, 0, 0});
    Vector3 p = t.position();
    if (typeMovement == TypeMovement::Type1) {
        p.x += dt * speedMove * float(direction);
    } else {
        p.x += dt * speedMove * float(direction) * kSlantForward;
        p.y += dt * speedMove * kSlantDown;
    }
    t.SetPosition(p);
}

}  // namespace kestrune
