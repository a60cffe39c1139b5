// The fight HUD layout.
#include "scenes/gameplay_hud.h"

#include "frontend/menu.h"
#include "frontend/ui_builder.h"
#include "match/game_manager.h"
#include "platform/button.h"
#include "platform/game_object.h"
#include "platform/image.h"
#include "platform/pointer_handlers.h"
#include "platform/rect_transform.h"
#include "platform/world.h"
#include "scenes/front_scene_kit.h"

namespace kestrune {

namespace {

// Lays out the fight HUD from code and hands the finished pieces to the match controller.
// BuildFightHud makes one full-size root, calls BuildSide once for each fighter and copies the
// returned pointers into the matching player or enemy fields, then adds the clock, announcements,
// attack buttons and direction pad. Positions are pixels from an anchor, with negative y going
// down from the top edge. Combo counters and announcements start inactive, so the match controller
// has to switch them on. Some names and child orders are relied on by other code and are part of
// the layout.
constexpr Vector2 kHPBarSize{890, 32};
constexpr Vector2 kManaBarSize{360, 23};
// Alphas written as eight-bit steps: 125 of 255 is about 0.49 and 215 of 255 about 0.84. The
// fainter one goes to the arrows that take no presses.
constexpr float kArrowAlphaUpDown = 125.0f / 255.0f;
constexpr float kArrowAlphaLeftRight = 215.0f / 255.0f;

const Color kFrame = Rgba(14, 16, 26, 0.85f);

// Carries the parts of one side from BuildSide to BuildFightHud, so the same building code can
// serve both sets of GameManager fields. The raw pointers own nothing.
struct Side {
    RectTransform* damaged = nullptr;
    RectTransform* hp = nullptr;
    RectTransform* mana = nullptr;
    GameObject* countHit = nullptr;
    Text* name = nullptr;
    std::vector<Ref<GameObject>> marks;
};

// The image must already have a RectTransform, as the result is dereferenced without a test.
RectTransform& RectOf(Image& image) { return *image.gameObject().GetComponent<RectTransform>(); }

// One side of the top band; `left` is the local fighter's side. Everything is placed from that
// side's top corner, so the right side is the mirror of the left.
Side BuildSide(World& w, GameObject& hud, bool left, const std::string& name) {
    // Only x offsets are multiplied by s; y offsets are the same on both sides.
    const float s = left ? 1.0f : -1.0f;
    const Vector2 anchor = left ? kTopLeft : kTopRight;
    // The pivot sits on the outer top corner, so a bar that shrinks about it keeps its outer edge
    // still. On the 1920 canvas the left HP bar runs from 70 to 960 and the right one from 1850
    // back to 960, so full bars meet in the middle.
    const Vector2 pivot{left ? 0.0f : 1.0f, 1};
    // The tag ends up in object names such as HPFramePlayer and ScorePlayer0. The online scene
    // looks these up by name to group them and skips a name it cannot find, so a rename here must
    // be made there too.
    const char* tag = left ? "Player" : "Enemy";
    Side side;

    // The frame is 6 pixels larger than the bar on each side: 64 + 6 = 70 across, 44 + 6 = 50
    // down, and 902 x 44 less 12 each way is 890 x 32. The mana frame keeps the same margin.
    MakeImage(w, hud, std::string("HPFrame") + tag, {anchor, pivot, {s * 64, -44}, {902, 44}}, kFrame, 8);
    // Has the same rectangle as the HP bar and is created before it, so the HP bar covers it until
    // the two differ in length.
    Image& damaged = MakeImage(w, hud, std::string("DamagedBar") + tag, {anchor, pivot, {s * 70, -50}, kHPBarSize},
                               Rgba(232, 70, 48), 4);
    Image& hp = MakeImage(w, hud, std::string("HPBar") + tag, {anchor, pivot, {s * 70, -50}, kHPBarSize},
                          Rgba(250, 186, 36), 4);
    hp.useGradient = true;
    hp.gradientTop = Rgba(255, 236, 130);
    MakeImage(w, hud, std::string("ManaFrame") + tag, {anchor, pivot, {s * 64, -98}, {372, 35}}, kFrame, 6);
    Image& mana = MakeImage(w, hud, std::string("ManaBar") + tag, {anchor, pivot, {s * 70, -104}, kManaBarSize},
                            Rgba(52, 140, 255), 4);
    mana.useGradient = true;
    mana.gradientTop = Rgba(140, 205, 255);
    side.damaged = &RectOf(damaged);
    side.hp = &RectOf(hp);
    side.mana = &RectOf(mana);

    TextStyle nameStyle{44, TextFont::Display, FontStyle::Bold, left ? TextAnchor::MiddleLeft : TextAnchor::MiddleRight,
                        Color::White()};
    side.name =
        &MakeText(w, hud, std::string("Name") + tag, {anchor, pivot, {s * 72, -142}, {600, 50}}, name, nameStyle);

    // Round-win marks beside the mana bar; mark 0 lights first.
    for (int i = 0; i < 2; ++i) {
        // The pivot is the mark's centre, so changing the sign of x is enough to mirror it. On the
        // left the centres are at 472 and 518; mark 0 starts at 455, clear of the mana frame that
        // ends at 436.
        Image& mark = MakeImage(w, hud, std::string("Score") + tag + std::to_string(i),
                                {anchor, {0.5f, 0.5f}, {s * (472 + 46.0f * float(i)), -115}, {34, 34}},
                                Rgba(58, 60, 82, 0.9f), 17);
        mark.outlineWidth = 2;
        mark.outlineColor = Rgba(0, 0, 0, 0.6f);
        Image& lit = MakeImage(w, mark.gameObject(), mark.gameObject().name + "Lit", {kCenter, kCenter, {}, {34, 34}},
                               Rgba(255, 204, 64), 17);
        lit.gameObject().SetActive(false);
        // The stored object is the dark mark, which stays visible. Showing a win means activating
        // its Lit child, not the mark itself.
        side.marks.emplace_back(&mark.gameObject());
    }

    // The combo counter: child 0 its label, child 1 the number.
    // Below the Training overlay and above the direction pad, clear of the fighters.
    GameObject& count = MakeRect(w, hud, std::string("CountHit") + tag, {anchor, pivot, {s * 80, -430}, {320, 150}});
    TextAnchor align = left ? TextAnchor::MiddleLeft : TextAnchor::MiddleRight;
    // The text is created empty because Localized supplies the word. The label's 44 pixels and the
    // number's 106 fill the counter's height of 150 exactly.
    Localized(MakeText(w, count, "Label", {kTop, {0.5f, 1}, {}, {320, 44}}, "",
                       TextStyle{38, TextFont::Display, FontStyle::Bold, align, Rgba(255, 220, 120)}),
              TextId::Hits);
    MakeText(w, count, "Count", {kBottom, {0.5f, 0}, {}, {320, 106}}, "0",
             TextStyle{100, TextFont::Display, FontStyle::Bold, align, Color::White()});
    count.SetActive(false);
    side.countHit = &count;
    return side;
}

Button& AttackButton(World& w, GameObject& panel, const char* name, Vector2 at, float size, Color color, TextId label) {
    // The caption grows with the button at a fifth of its size, cut to a whole number: 190 gives
    // 38, 230 gives 46 and 150 gives 30.
    TextStyle style{int(size * 0.2f), TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Color::White()};
    return Localized(MakeButton(w, panel, name, {kBottomLeft, kCenter, at, {size, size}}, color, "", style), label);
}

GameObject& Arrow(World& w, GameObject& pad, const char* name, Vector2 at, Vector2 size, float alpha, const char* glyph,
                  bool pressable) {
    Image& image = MakeImage(w, pad, name, {kCenter, kCenter, at, size}, Color{1, 1, 1, alpha}, 22);
    // An arrow that is not pressable lets touches pass through its image and gets no
    // PointerHandlers, so it is only a picture.
    image.raycastTarget = pressable;
    if (pressable) image.gameObject().AddComponent<PointerHandlers>();
    MakeText(w, image.gameObject(), "Glyph", {kCenter, kCenter, {}, size}, glyph,
             TextStyle{64, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Rgba(30, 34, 52)});
    return image.gameObject();
}

}  // namespace

void BuildFightHud(World& w, GameObject& canvas, GameManager& gm, const std::string& playerName,
                   const std::string& enemyName) {
    // Everything below hangs under this root, so hiding hudGO hides the whole HUD. The online
    // scene moves the back button out for that reason.
    GameObject& hud = MakeStretched(w, canvas, "HUD");
    gm.hudGO = &hud;

    Side player = BuildSide(w, hud, true, playerName);
    gm.damagedBarPlayer = player.damaged;
    gm.hpBarPlayer = player.hp;
    gm.manaBarPlayer = player.mana;
    gm.countHitPlayer = player.countHit;
    gm.namePlayerText = player.name;
    gm.listScorePlayer = player.marks;
    Side enemy = BuildSide(w, hud, false, enemyName);
    gm.damagedBarEnemy = enemy.damaged;
    gm.hpBarEnemy = enemy.hp;
    gm.manaBarEnemy = enemy.mana;
    gm.countHitEnemy = enemy.countHit;
    gm.nameEnemyText = enemy.name;
    gm.listScoreEnemy = enemy.marks;

    // The round clock under the bars' inner ends (where they drain from) and, under it, the back
    // (pause) button.
    MakeImage(w, hud, "ClockPlate", {kTop, {0.5f, 1}, {0, -96}, {160, 110}}, kFrame, 18);
    // The clock text shares its plate's rectangle, which ends 206 pixels down, 14 above the back
    // button. The "90" is only the text at creation.
    gm.timeText =
        &MakeText(w, hud, "TimeText", {kTop, {0.5f, 1}, {0, -96}, {160, 110}}, "90",
                  TextStyle{92, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Color::White()});
    Button& back =
        MakeButton(w, hud, "ButtonBack", {kTop, {0.5f, 1}, {0, -220}, {120, 72}}, Rgba(40, 46, 70, 0.9f), "II",
                   TextStyle{44, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Color::White()});
    // The Menu is looked up at the click, not captured, because the online scene adds it after
    // this HUD is built. With no Menu the click does nothing.
    back.onClick.AddListener([] {
        if (Menu* menu = Menu::Instance()) menu->ButtonBack();
    });
    gm.buttonBackGO = &back.gameObject();

    // Announcements: hidden until the match controller shows them.
    TextStyle titleStyle{220, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Rgba(255, 214, 80)};
    // Title and Title2 occupy the same rectangle and would overlap if both were active. The
    // controller gets the object, to show or hide it, and the text, to change the wording.
    Text& title = MakeText(w, hud, "Title", {kCenter, kCenter, {0, 60}, {1600, 320}}, "READY", titleStyle);
    title.gameObject().SetActive(false);
    gm.titleGO = &title.gameObject();
    gm.titleText = &title;
    Text& title2 = MakeText(w, hud, "Title2", {kCenter, kCenter, {0, 60}, {1600, 320}}, "", titleStyle);
    title2.gameObject().SetActive(false);
    gm.titleGO2 = &title2.gameObject();
    gm.titleText2 = &title2;
    Text& elo = MakeText(w, hud, "Elo", {kCenter, kCenter, {0, -160}, {1000, 90}}, "",
                         TextStyle{64, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Color::White()});
    elo.gameObject().SetActive(false);
    // Object and text are separate fields so they can differ: the online scene puts the text on a
    // plate and points eloGO at that plate.
    gm.eloGO = &elo.gameObject();
    gm.eloText = &elo;

    // The attack buttons, bottom right.
    GameObject& panel = MakeRect(w, hud, "ButtonPanel", {kBottomRight, {1, 0}, {-40, 40}, {760, 500}});
    gm.buttonPanelGO = &panel;
    gm.combo1 = &AttackButton(w, panel, "Combo1", {120, 110}, 190, Rgba(214, 76, 58), TextId::Combo1);
    gm.combo2 = &AttackButton(w, panel, "Combo2", {345, 110}, 190, Rgba(228, 148, 40), TextId::Combo2);
    gm.heavyAttack = &AttackButton(w, panel, "HeavyAttack", {590, 150}, 230, Rgba(164, 52, 158), TextId::Heavy);
    gm.attackSkill = &AttackButton(w, panel, "AttackSkill", {345, 345}, 170, Rgba(40, 148, 232), TextId::Skill);
    gm.defenseSkill =
        &AttackButton(w, panel, "DefenseSkill", {590, 395}, 150, Rgba(56, 184, 118), TextId::DefenseSkill);
    // The skill icons: a glyph, and a marker that points toward the opponent.
    GameObject& icons = MakeRect(w, panel, "SkillIcons", {kBottomLeft, kCenter, {120, 345}, {260, 60}});
    MakeImage(w, icons, "Track", {kCenter, kCenter, {}, {260, 14}}, Rgba(255, 255, 255, 0.25f), 7);
    gm.iconSkill =
        &MakeImage(w, icons, "IconSkill", {kCenter, kCenter, {}, {44, 44}}, Rgba(120, 200, 255), 8).gameObject();
    // Starts near the left end of the track: its left edge is at -120, while the track begins at
    // -130.
    gm.iconSkill2 =
        &MakeImage(w, icons, "IconSkill2", {kCenter, kCenter, {-100, 3.7f}, {40, 40}}, Rgba(255, 214, 80), 20)
             .gameObject();

    // The direction pad, bottom left: children 0 up, 1 down, 2 left, 3 right.
    GameObject& pad = MakeRect(w, hud, "Dpad", {kBottomLeft, kCenter, {270, 260}, {440, 440}});
    // The arms touch only at their corners: Up covers x from -70 to 70 and y from 70 to 200, Left
    // x from -200 to -70 and y from -70 to 70. Moving one inward makes them overlap.
    Arrow(w, pad, "Up", {0, 135}, {140, 130}, kArrowAlphaUpDown, "^", false);
    Arrow(w, pad, "Down", {0, -135}, {140, 130}, kArrowAlphaUpDown, "v", false);
    Arrow(w, pad, "Left", {-135, 0}, {130, 140}, kArrowAlphaLeftRight, "<", true);
    Arrow(w, pad, "Right", {135, 0}, {130, 140}, kArrowAlphaLeftRight, ">", true);
    gm.dpadGO = &pad;
}

}  // namespace kestrune
