// Palette skins of the procedural fighter models.
#include "content/fighter_skin.h"

#include "platform/reflect.h"

namespace kestrune {

// Applying a skin stores its index, recolours each part by its role and switches each look's
// object on or off. A part or look added later keeps its state until the next ApplySkin.
const TypeInfo& FighterSkin::StaticType() {
    static const TypeInfo t =
        DefineType<FighterSkin, Behaviour>("FighterSkin",
                                           {Property<FighterSkin, int>("skin", &FighterSkin::skin, nullptr),
                                            Property<FighterSkin, int>("skinCount", &FighterSkin::skinCount, nullptr)},
                                           {Operation("ApplySkin", &FighterSkin::ApplySkin)});
    return t;
}

void FighterSkin::ApplySkin(int index) {
    if (index < 0 || index >= skinCount()) return;
    skin_ = index;
    const SkinDef& s = skins[size_t(index)];
    for (const Part& p : parts)
        if (MeshRenderer* r = p.renderer.Get()) r->material.baseColor = s.Of(p.role);
    // A look with skins {0, 2} is hidden by skin 1 and shown by skin 2; with an empty list it is
    // hidden in every skin.
    for (const Look& look : looks)
        if (GameObject* o = look.object.Get())
            o->SetActive(std::find(look.skins.begin(), look.skins.end(), index) != look.skins.end());
}

}  // namespace kestrune
