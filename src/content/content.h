// The game's loaded content: the 16 characters (identity, stats, combo lists, skins, model, thrown
// weapon, clips), the shared fighter template settings, the animation graph and the 7 stages with
// their looks and post-processing profiles. Plain data, read once by LoadContent (content_loader.h)
// and shared read-only by the template builders. Depends on the animator's data types.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/fighter_types.h"
#include "platform/animator_clip.h"
#include "platform/animator_controller.h"
#include "platform/audio_clip.h"
#include "platform/math.h"
#include "platform/post_process_profile.h"
#include "platform/value.h"

namespace kestrune {

constexpr int kCharacterCount = 16;
constexpr int kStageCount = 7;
constexpr int kMinSkins = 3;

// The colour slots of a skin; every model part names one.
enum class PaletteRole { Skin, Hair, Primary, Secondary, Trim, Metal, Accent };
constexpr int kPaletteRoleCount = 7;
const char* PaletteRoleName(PaletteRole role);
bool FindPaletteRole(std::string_view name, PaletteRole& out);

// Primitive shapes; each fills a unit cube before `size` scales it.
enum class PartShape { Box, Sphere, Capsule, Cylinder, Cone, Torus };
const char* PartShapeName(PartShape shape);
bool FindPartShape(std::string_view name, PartShape& out);

// One primitive of a model, a weapon or a thrown weapon, in its parent's frame.
struct PartDef {
    PartShape shape = PartShape::Box;
    Vector3 position;
    Vector3 rotation;  // Euler degrees
    Vector3 size = Vector3::One();
    PaletteRole role = PaletteRole::Primary;
};

struct SkinDef {
    std::string name;
    std::array<Color, kPaletteRoleCount> colors;
    // The pieces worn over the base model in this skin (FighterOutfitPieces()), and the hair style
    // it wears instead of the model's own (empty: the model's), so skins differ in shape, not only
    // in colour.
    std::vector<std::string> outfit;
    std::string hair;
    Color Of(PaletteRole role) const { return colors[size_t(role)]; }
};

// Proportions and dress of the procedural fighter model (fighter_model.h). Weapon parts sit in the
// right hand's frame, the off-hand parts in the left hand's; -y runs along a blade or shaft.
struct ModelDef {
    float height = 1;   // scale of lengths
    float build = 1;    // scale of widths
    std::string hair;   // one of FighterHairStyles()
    bool pads = false;  // shoulder pads
    std::string grip;   // "one", "two", "dual" or "fists": how the stance holds the weapon
    std::vector<PartDef> weapon;
    std::vector<PartDef> offhand;
};

// The weapon a character throws: which attack's clip throws it from which anchor, how it flies.
struct ThrowDef {
    int attack = 0;  // 1..10
    int anchor = 0;  // 0: PositionThrowWeapon1, 1: PositionThrowWeapon2
    float speedRotate = 50;
    float speedMove = 5;
    std::string typeMovement = "Type1";  // "Type1" level flight, "Type2" slanted downward
    std::vector<PartDef> parts;
    Vector3 size{0.45f, 0.45f, 0.45f};  // its trigger box
};

// A reflected field value for a component, by the field's name.
struct FieldSetting {
    std::string name;
    Value value;
};

struct CharacterDef {
    int index = 0;
    std::string file;  // where it was read, for messages
    std::string name, style, weapon;
    int starsAttack = 1, starsHP = 1, starsDefense = 1;
    std::vector<FieldSetting> status;  // StatusCharacter fields, validated by name and type
    // The stats component's own defaults (numbers only), for the fields the file leaves alone.
    std::map<std::string, float, std::less<>> statDefaults;
    std::array<std::vector<int>, 10> combos;  // from0 .. from9
    KnockdownAtAttack knockdownAtAttack = KnockdownAtAttack::Attack8;
    float speedRun = 7;
    float speedWalkBack = 3;
    std::vector<SkinDef> skins;
    ModelDef model;
    std::optional<ThrowDef> throwWeapon;
    std::string clipsFile;  // relative to the data folder
    ClipLayers clips;       // the character's own set, then the shared default set

    // A StatusCharacter field as this character's template sets it (the component's default when
    // the file leaves it); 0 for a field that is not a number.
    float Stat(std::string_view field) const;
    // heSo x the mean of damagedAttack1 .. damagedAttack10: what the attack stars rate.
    float EffectiveHitDamage() const;
    int KnockdownAttack() const { return knockdownAtAttack == KnockdownAtAttack::Attack7 ? 7 : 8; }
};

struct Range {
    float lo = 0, hi = 0;
    bool Contains(float v) const { return v >= lo && v <= hi; }
};

// A box child of the fighter template; the clips' windows move and size it during attacks.
struct BoxDef {
    Vector3 offset;
    Vector3 size = Vector3::One();
    bool trigger = true;
};

// A point relative to a fighter in facing terms: along its facing, up, and toward the viewer.
struct FacingPoint {
    float forward = 0, up = 0, toward = 0;
};

// Everything the 16 fighter templates share (data/characters/shared.json).
struct FighterShared {
    std::array<Range, 5> hpBands, defenseBands, attackBands;  // per star, 1..5
    float mass = 5, drag = 5;
    Vector3 bodyCenter{0, 0.95f, 0}, bodySize{0.7f, 1.9f, 0.7f};
    BoxDef boxAttack, boxDamaged, boxDefender;
    Vector3 rootPosition;
    std::map<std::string, FacingPoint, std::less<>> anchors;  // by child name
    FacingPoint cameraPosition, cameraTarget;
    float cameraFieldOfView = 40;
    Vector3 localStart, opponentStart;       // template positions
    float localYaw = 90, opponentYaw = -90;  // degrees about y
};

// A stage prop: a coloured primitive in the stage's frame.
struct PropDef {
    PartShape shape = PartShape::Box;
    Vector3 position, rotation;
    Vector3 size = Vector3::One();
    Color color = Color::White();
    bool glows = false;
    Color emissive = Color::Black();
};

struct StageDef {
    int index = 0;
    std::string name;
    Color floorColor, floorStripe;
    float floorWidth = 44, floorDepth = 14;
    Color backdropColor;
    float backdropDistance = 25, backdropHeight = 10;
    Color skyTop, skyHorizon, skyBottom;
    Vector3 lightDirection{0, -1, 0.5f};
    Color lightColor = Color::White();
    float lightIntensity = 1;
    bool shadows = true;
    float shadowStrength = 0.7f;
    Color ambient;
    Color fogColor;
    float fogStart = 20, fogEnd = 60;
    std::vector<PropDef> props;
    float arenaLeft = -9.5f, arenaRight = 9.5f;  // walls the fighters cannot pass
    PostProcessProfile profile;
};

struct Content {
    std::string dataDir;
    FighterShared fighter;
    std::vector<CharacterDef> characters;  // index 0..15
    std::vector<StageDef> stages;          // index 0..6
    PostProcessProfile skillProfile;
    std::shared_ptr<const AnimatorController> localController;     // booleans ("graph")
    std::shared_ptr<const AnimatorController> opponentController;  // triggers ("graph_opponent")
    std::shared_ptr<const ClipSet> defaultClips;
    // The fight camera's opening move: a one-state graph and its clip, moving the camera's own
    // transform (animation/camera_opening.json and camera_opening_clips.json).
    std::shared_ptr<const AnimatorController> cameraOpening;
    std::shared_ptr<const ClipSet> cameraOpeningClips;
    // The music (music/music.json): the menu theme and the fight tracks, as music clips.
    AudioClipPtr menuMusic;
    std::vector<AudioClipPtr> fightMusic;
};

constexpr const char* kCameraOpening = "camera_opening";
constexpr const char* kCameraOpeningClips = "camera_opening_clips";

}  // namespace kestrune
