// Character skins: the stored skin when first enabled, the labelled setter and the online pair.
#include "fighters/skin_character.h"

#include "frontend/menu.h"
#include "platform/game_object.h"
#include "platform/network_view.h"
#include "platform/reflect.h"
#include "platform/text.h"
#include "platform/world.h"
#include "state/pref_keys.h"

namespace kestrune {

namespace {

// Chooses a model's skin and puts it on the FighterSkin that Awake finds. Two paths end in Apply:
// the local one, Start or a button through SetSkin, also writes the label and the preference,
// while the online one, SetSkinOnline, changes the model alone. Awake has to run before Start,
// because the range check there counts the skins of the renderer Awake sets.
constexpr const char* kReadyGameScene = "ReadyGame";
constexpr const char* kGameplayScene = "Gameplay";

// listMaterial returns a reference, so the empty answer needs an object that outlives the call.
const std::vector<SkinDef> kNoSkins;

}  // namespace

const EnumInfo& ReflectEnum(SkinCharacter::SkinType) {
    // The names stand in the order of the enumeration's values, 0 then 1; reordering one without
    // the other would swap the sides.
    static const EnumInfo e{"SkinCharacter.Type", {"Player", "Enemy"}};
    return e;
}

const TypeInfo& SkinCharacter::StaticType() {
    static const TypeInfo t = DefineType<SkinCharacter, Behaviour>(
        "SkinCharacter",
        {KESTRUNE_FIELD(SkinCharacter, renderer), KESTRUNE_FIELD(SkinCharacter, networkView),
         KESTRUNE_FIELD(SkinCharacter, type),
         Property<SkinCharacter, int>("skinCount", &SkinCharacter::SkinCount, nullptr)},
        {Operation("SetSkinOnline_RPC", &SkinCharacter::SetSkinOnline_RPC),
         Operation("SetSkinOnline", &SkinCharacter::SetSkinOnline)});
    return t;
}

const std::vector<SkinDef>& SkinCharacter::listMaterial() const {
    const FighterSkin* skin = renderer.Get();
    return skin ? skin->skins : kNoSkins;
}

int SkinCharacter::SkinCount() const { return int(listMaterial().size()); }

void SkinCharacter::Awake() {
    networkView = gameObject().GetComponent<NetworkView>();
    // The child count is tested before child 0 is asked for. A model without children leaves the
    // renderer null, which makes SkinCount 0 and Apply do nothing.
    GameObject* model = gameObject().childCount() > 0 ? gameObject().GetChild(0) : nullptr;
    renderer = model ? model->GetComponent<FighterSkin>() : nullptr;
}

void SkinCharacter::Start() {
    World& w = world();
    // A stored skin outside the list (the store changed outside the game) is left alone.
    auto inList = [this](int skin) { return skin >= 0 && skin < SkinCount(); };
    // The player's side restores its stored skin in whatever scene it starts; the opponent's side
    // depends on the scene, and outside the two named ones it keeps the look it was built with.
    if (type == SkinType::Player) {
        int stored = w.prefs.GetInt(pref::kSkinPlayer);
        if (inList(stored)) SetSkin(stored, true);
        return;
    }
    const std::string& scene = w.activeSceneName();
    if (scene == kReadyGameScene) {
        // SetSkin stores this draw under the same key the Gameplay branch reads, so the opponent
        // enters the fight in the skin shown on the ladder screen.
        SetSkin(w.random.Range(0, SkinCount()), false);
    } else if (scene == kGameplayScene) {
        int stored = w.prefs.GetInt(pref::kSkinEnemy);
        if (inList(stored)) SetSkin(stored, false);
    }
}

// The id is not range-checked here, so callers pass one below SkinCount. Without a menu the label
// is skipped, but the skin is still stored and applied.
void SkinCharacter::SetSkin(int id, bool isPlayer) {
    Menu* menu = Menu::Instance();
    Text* label = menu ? (isPlayer ? menu->idSkinPlayerText : menu->idSkinEnemyText).Get() : nullptr;
    // Ids count from 0 and labels from 1: id 0 reads "SKIN 1".
    if (label) label->text = "SKIN " + std::to_string(id + 1);
    world().prefs.SetInt(isPlayer ? pref::kSkinPlayer : pref::kSkinEnemy, id);
    Apply(id);
}

void SkinCharacter::Apply(int id) {
    if (FighterSkin* skin = renderer.Get()) skin->ApplySkin(id);
}

void SkinCharacter::SetSkinOnline_RPC(int idSkin) {
    if (!networkView) {
        world().log.Error("SkinCharacter on \"" + gameObject().name + "\": no network view to send the skin");
        return;
    }
    networkView->RPC("SetSkinOnline", RpcTarget::AllBuffered, {Value::Int(networkView->viewID), Value::Int(idSkin)});
}

void SkinCharacter::SetSkinOnline(const std::vector<Value>& args) {
    if (args.size() != 2 || args[0].kind != Value::Kind::Int || args[1].kind != Value::Kind::Int) {
        world().log.Warning("SkinCharacter: \"SetSkinOnline\" with arguments " + ToText(Value::List(args)) +
                            " does not fit; ignored");
        return;
    }
    // A call meant for another object's view is dropped silently, after the shape check that makes
    // args[0] readable.
    if (!networkView || args[0].i != networkView->viewID) return;
    int skin = args[1].i;
    // The sender keeps its own skin below its count, but the index came over the network.
    if (skin < 0 || skin >= SkinCount()) {
        world().log.Warning("SkinCharacter: received skin " + std::to_string(skin) + " of " +
                            std::to_string(SkinCount()) + "; ignored");
        return;
    }
    // Apply rather than SetSkin: a skin received from the room must not overwrite this phone's
    // stored choice or its menu label.
    Apply(skin);
}

}  // namespace kestrune
