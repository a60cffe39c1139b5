// SkinCharacter: the skin of a character model (the select and ladder screens' models and every
// fighter template). Offline it applies its side's stored skin when first enabled ("ReadyGame"
// gives an opponent model a random skin and stores it); SetSkin applies, stores and labels a skin.
// Online it sends the owning phone's skin to the room and applies a received one to the copy.
// The skins are the palettes and outfits of the model's FighterSkin on child 0 ("Body"); its skin
// count is theirs. Depends on FighterSkin, the menu controller's skin labels, the preferences and
// NetworkView.
#pragma once

#include <vector>

#include "content/fighter_skin.h"
#include "frontend/skin_setter.h"
#include "platform/behaviour.h"
#include "platform/object.h"
#include "platform/value.h"

namespace kestrune {

class NetworkView;

class SkinCharacter : public Behaviour, public SkinSetter {
    KESTRUNE_COMPONENT(SkinCharacter)
public:
    // The rules call it SkinCharacter.Type; Component::Type() takes that name here.
    enum class SkinType { Player = 0, Enemy = 1 };

    Ref<FighterSkin> renderer;  // the FighterSkin of child 0, found on creation
    Ref<NetworkView> networkView;
    SkinType type = SkinType::Player;

    // The skins (the model's materials); their count is the skin count. Empty without a model.
    const std::vector<SkinDef>& listMaterial() const;
    int SkinCount() const override;

    void SetSkin(int id, bool isPlayer) override;
    // Sends "SetSkinOnline" (view id, idSkin) to the room, buffered for later joiners.
    void SetSkinOnline_RPC(int idSkin);
    // The receiver: [view id, idSkin]; another object's view id or a skin outside the list changes
    // nothing.
    void SetSkinOnline(const std::vector<Value>& args);

    void Awake() override;
    void Start() override;

private:
    void Apply(int id);
};

const EnumInfo& ReflectEnum(SkinCharacter::SkinType);

}  // namespace kestrune
