// FighterSkin: the colour palettes of a procedural fighter model and the parts they paint. Each
// part of the model names a palette role (skin, hair, primary, ...); applying a skin sets every
// part's colour from that skin's palette. Sits on the model's root ("Body"), so the fight, the
// character select screen and the ladder screen recolour a model the same way.
// Depends on behaviour.h, mesh_renderer.h and content.h (SkinDef, PaletteRole).
#pragma once

#include <algorithm>
#include <vector>

#include "content/content.h"
#include "platform/behaviour.h"
#include "platform/game_object.h"
#include "platform/mesh_renderer.h"
#include "platform/object.h"

namespace kestrune {

class FighterSkin : public Behaviour {
    KESTRUNE_COMPONENT(FighterSkin)
public:
    struct Part {
        Ref<MeshRenderer> renderer;
        PaletteRole role = PaletteRole::Primary;
    };
    // A group of parts worn in some skins only (an outfit piece, a hair style): shown while the
    // skin applied is one of `skins`.
    struct Look {
        Ref<GameObject> object;
        std::vector<int> skins;
    };
    std::vector<SkinDef> skins;  // the character's skins; the count is skins.size()
    std::vector<Part> parts;
    std::vector<Look> looks;

    int skinCount() const { return int(skins.size()); }
    int skin() const { return skin_; }
    // Paints every part from skin `index` and shows the looks it wears; an index outside
    // 0 .. skinCount() - 1 changes nothing.
    void ApplySkin(int index);

private:
    int skin_ = 0;
};

}  // namespace kestrune
