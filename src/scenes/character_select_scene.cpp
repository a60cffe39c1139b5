// The character select screen: the player's model on the left, the opponent's on the right, the
// stage behind them; in the middle the 16 character buttons, the star rows, the stage selector and
// the confirm button; the level panel over everything when it opens.
#include "scenes/character_select_scene.h"

#include "frontend/character_select.h"
#include "frontend/menu.h"
#include "frontend/shown_entry_label.h"
#include "frontend/ui_builder.h"
#include "frontend/ui_navigation.h"
#include "platform/button.h"
#include "platform/camera.h"
#include "platform/game_object.h"
#include "platform/image.h"
#include "platform/rect_transform.h"
#include "platform/text.h"
#include "platform/world.h"
#include "scenes/flow_scenes.h"
#include "scenes/front_scene_kit.h"

namespace kestrune {

namespace {

// Builds the character select screen in one pass and hands its widgets to a single CharacterSelect
// component, which the click handlers call. That component is made first, so its lists can be
// filled as the models, buttons and star rows appear. The menu and the navigation come last,
// because they need the finished skin labels, buttons and panels. Positions are offsets from an
// anchor with y pointing up, and several child orders are fixed by the order of creation, so
// moving a creation line can change what an index means.
constexpr int kScreenCanvasOrder = 0;
// Higher than the screen canvas, so the level and exit panels lie over the character buttons.
constexpr int kPanelCanvasOrder = 10;
// One step of the grid is 136 + 12 = 148, and four cells with three gaps make 580, which fits
// inside the 820 wide shade behind them.
constexpr float kCell = 136, kCellGap = 12;
// Raises the grid's centre to leave room below: the last row is centred at 70 - 222 = -152 and
// ends at -220, just above the first star row, whose top is at -228.
constexpr float kGridY = 70;
constexpr float kModelX = 2.85f;  // the two models, either side of the grid

const TextStyle kTitle{64, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Color::White()};
const TextStyle kName{48, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Color::White()};
const TextStyle kSmall{30, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleLeft, Rgba(230, 232, 240)};
const TextStyle kButton{44, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Color::White()};
const TextStyle kMark{26, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Color::White()};

// The mode's name under the title; none for a mode the menu does not write.
bool ModeTitle(const std::string& mode, TextId& out) {
    // For any other value, an empty one included, `out` is left untouched and the caller keeps the
    // mode text blank.
    if (mode == "Arcade") out = TextId::Arcade;
    else if (mode == "VersusComputer") out = TextId::VersusComputer;
    else if (mode == "Training") out = TextId::Training;
    else if (mode == "Multiplayer") out = TextId::Multiplayer;
    else return false;
    return true;
}

// A row of five star slots: each a dim star with the filled star as child 0.
GameObject& StarRow(World& w, GameObject& parent, const std::string& name, TextId title, float y, const PicturePtr& dim,
                    const PicturePtr& lit) {
    // Sized for five slots of 44, each a 40 wide star and a gap of 4. The loop below counts to
    // kStars, so a change of that constant needs this width changed too.
    GameObject& row = MakeRect(w, parent, name, {kCenter, {0, 0.5f}, {-250, y}, {5 * 44.0f, 44}});
    for (int k = 0; k < CharacterSelect::kStars; ++k) {
        Image& slot = MakeImage(w, row, "Slot" + std::to_string(k), {{0, 0.5f}, {0, 0.5f}, {k * 44.0f, 0}, {40, 40}},
                                Color::White());
        slot.picture = dim;
        slot.raycastTarget = false;
        // Same size and centre as the dim star under it, so hiding this child shows an empty slot
        // and no layout has to move.
        Image& star = MakeImage(w, slot.gameObject(), "Star", {kCenter, kCenter, {}, {40, 40}}, Color::White());
        star.picture = lit;
        star.raycastTarget = false;
    }
    // The title is a sibling of the row, not a child, so the row's child k is always star slot k.
    // It spans -420 to -250 and ends where the row begins.
    Localized(MakeText(w, parent, name + "Title", {kCenter, {0, 0.5f}, {-420, y}, {170, 44}}, "", kSmall), title);
    return row;
}

// A small badge in a top corner of a character button, hidden until it is activated. The anchor is
// also the pivot, and its x picks the direction of the inset: 0 moves the badge 6 to the right, 1
// moves it 6 to the left, so both stay inside the cell.
Image& Mark(World& w, GameObject& parent, const std::string& name, Vector2 anchor, Color color, const char* text) {
    Image& mark =
        MakeImage(w, parent, name, {anchor, anchor, {anchor.x < 0.5f ? 6.0f : -6.0f, -6}, {58, 32}}, color, 8);
    mark.raycastTarget = false;
    MakeText(w, mark.gameObject(), "Label", {kCenter, kCenter, {}, {58, 32}}, text, kMark);
    mark.gameObject().SetActive(false);
    return mark;
}

}  // namespace

// Needs kit.content and kit.gallery to be set, as both are dereferenced while building.
void BuildCharacterSelectScene(World& w, const FrontSceneKit& kit) {
    const Content& content = *kit.content;
    AddRunServices(w);

    GameObject& camera = AddMainCamera(w, "MainCamera");
    camera.transform().localPosition = {0, 1.0f, -6.5f};
    camera.GetComponent<Camera>()->fieldOfView = 40;

    auto& select = w.CreateObject("CharacterSelect").AddComponent<CharacterSelect>();
    select.listStage = AddStageBackdrops(w, kit);
    // The two sides mirror each other: x is -2.85 and 2.85, and the last argument 150 and -150.
    // Change them as a pair.
    select.listCharacter = AddCharacterModels(w, kit, DisplaySide::Player, "SelectPlayer", {-kModelX, 0, 0}, 150);
    select.listEnemy = AddCharacterModels(w, kit, DisplaySide::Enemy, "SelectEnemy", {kModelX, 0, 0}, -150);
    select.listSpriteStage = kit.gallery->Stages(w);
    const std::vector<PicturePtr>& portraits = kit.gallery->Characters(w);
    // Made before the grid, because every button background starts with the normal picture.
    select.normalSprite = MakeFramePicture("ButtonNormal", 64, Rgba(44, 50, 72), Rgba(90, 100, 130));
    select.seletecdSprite = MakeFramePicture("ButtonSelected", 64, Rgba(250, 196, 60), Rgba(255, 240, 170));

    GameObject& canvas = MakeCanvas(w, "Canvas", kScreenCanvasOrder);
    Image& shade = MakeImage(w, canvas, "CenterShade", {kCenter, kCenter, {}, {820, 1080}}, Rgba(10, 12, 22, 0.72f));
    shade.raycastTarget = false;
    Localized(MakeText(w, canvas, "Title", {kTop, kTop, {0, -20}, {820, 80}}, "", kTitle), TextId::ChooseFighter);
    Text& modeText =
        MakeText(w, canvas, "ModeText", {kTop, kTop, {0, -92}, {820, 44}}, "",
                 TextStyle{34, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Rgba(250, 196, 60)});
    if (TextId mode; ModeTitle(w.prefs.GetString("ModeGame"), mode)) Localized(modeText, mode);

    // The 16 character buttons: background (with the two marks as children 1 and 2), portrait child 0.
    std::vector<Button*> grid;
    // Handlers keep this Ref instead of a plain pointer and ask it at click time, so a click that
    // finds no controller does nothing.
    Ref<CharacterSelect> controller(&select);
    for (int i = 0; i < CharacterSelect::kCharacters; ++i) {
        // Button 6 is row 1, column 2: x = 0.5 * 148 = 74 and y = 70 + 0.5 * 148 = 144. Row 0 is
        // the top one.
        const int row = i / 4, column = i % 4;
        const Vector2 at{(float(column) - 1.5f) * (kCell + kCellGap),
                         kGridY + (1.5f - float(row)) * (kCell + kCellGap)};
        Image& background = MakeImage(w, canvas, "CharacterButton" + std::to_string(i),
                                      {kCenter, kCenter, at, {kCell, kCell}}, Color::White());
        background.picture = select.normalSprite;
        background.raycastTarget = true;  // the button's face takes the pointer
        Image& portrait = MakeImage(w, background.gameObject(), "Portrait",
                                    {kCenter, kCenter, {}, {kCell - 16, kCell - 16}}, Color::White(), 10);
        portrait.raycastTarget = false;
        // With fewer portraits than characters, the remaining buttons keep a portrait image with
        // no picture, which keeps their child order the same.
        if (size_t(i) < portraits.size()) portrait.picture = portraits[size_t(i)];
        // The portrait is already child 0, so creating the marks here, player first, gives them
        // indices 1 and 2.
        Mark(w, background.gameObject(), "MarkPlayer", {0, 1}, Rgba(40, 120, 240), "1P");
        Mark(w, background.gameObject(), "MarkEnemy", {1, 1}, Rgba(220, 50, 50), "CPU");
        Button& button = background.gameObject().AddComponent<Button>();
        // The index is captured by value, so each button keeps its own number after the loop has
        // ended.
        button.onClick.AddListener([controller, i] {
            if (CharacterSelect* s = controller.Get()) s->SelectCharacter(i);
        });
        // Both lists grow in index order: entry i belongs to character i, and the navigation below
        // cuts `grid` into rows of four.
        select.listBackgroundButton.emplace_back(&background);
        grid.push_back(&button);
    }

    // One pair of pictures is shared by all three star rows.
    const PicturePtr dim = MakeStarPicture("StarDim", 64, Rgba(70, 76, 100));
    const PicturePtr lit = MakeStarPicture("StarLit", 64, Rgba(255, 204, 60));
    select.attackStatusUI = &StarRow(w, canvas, "AttackStars", TextId::Attack, -250, dim, lit);
    select.hpStatusUI = &StarRow(w, canvas, "HPStars", TextId::HP, -300, dim, lit);
    select.defenseStatusUI = &StarRow(w, canvas, "DefenseStars", TextId::Defense, -350, dim, lit);

    // The stage selector: the picture, its name and the next-stage button.
    GameObject& stageGO = MakeRect(w, canvas, "StageSelector", {kCenter, kCenter, {205, -300}, {380, 150}});
    // Set 40 left of centre to make room for the next-stage button: the picture spans -152 to 72
    // and the button 85 to 165.
    Image& picture = MakeImage(w, stageGO, "StagePicture", {kCenter, kCenter, {-40, 0}, {224, 126}}, Color::White(), 8);
    picture.outlineColor = Rgba(255, 255, 255, 0.6f);
    picture.outlineWidth = 3;
    select.backgroundStage = &picture;
    Button& nextStage = MakeButton(w, stageGO, "ButtonNextStage", {kCenter, kCenter, {125, 0}, {80, 126}},
                                   Rgba(70, 90, 130), ">", kButton);
    nextStage.onClick.AddListener([controller] {
        if (CharacterSelect* s = controller.Get()) s->SelectStage();
    });
    Text& stageName =
        MakeText(w, stageGO, "StageName", {kCenter, kCenter, {-40, -88}, {380, 40}}, "",
                 TextStyle{28, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Color::White()});
    // The click handler does not write the stage name; this component is given the stages and
    // their names instead. The stage list must be filled before this point.
    auto& stageLabel = stageName.gameObject().AddComponent<ShownEntryLabel>();
    stageLabel.entries = select.listStage;
    stageLabel.names = StageNames(content);
    select.stageGO = &stageGO;

    Button& confirm = MakeButton(w, canvas, "ButtonConfirm", {kBottom, kBottom, {0, 40}, {380, 100}}, Rgba(210, 60, 50),
                                 "CONFIRM!", kButton);
    select.confirmButton = &confirm;

    // Each side: the shown model's name and its next-skin button (its label is the menu's skin text).
    Text* skinLabels[2] = {};
    Button* skinButtons[2] = {};
    for (int side = 0; side < 2; ++side) {
        // Side 0 is the player and side 1 the opponent, here and in both arrays. Each skin button
        // sits 80 nearer the middle than the name above it.
        const float x = side == 0 ? -690 : 690, skinX = side == 0 ? -610 : 610;
        Text& name =
            MakeText(w, canvas, side == 0 ? "PlayerName" : "EnemyName", {kTop, kTop, {x, -36}, {500, 60}}, "", kName);
        auto& label = name.gameObject().AddComponent<ShownEntryLabel>();
        label.entries = side == 0 ? select.listCharacter : select.listEnemy;
        label.names = CharacterNames(content);
        // With no opponent shown, that side reads the interface's word for an opponent, while the
        // player's side stays blank.
        label.noneText = side == 0 ? "" : InterfaceText(w, TextId::Opponent);
        Button& skin = MakeButton(w, canvas, side == 0 ? "ButtonSkinPlayer" : "ButtonSkinEnemy",
                                  {kBottom, kBottom, {skinX, 50}, {260, 84}}, Rgba(60, 70, 110), "SKIN 1", kButton);
        skin.onClick.AddListener([controller, side] {
            if (CharacterSelect* s = controller.Get()) side == 0 ? s->ButtonSetSkinPlayer() : s->ButtonSetSkinEnemy();
        });
        // Relies on the button's label being its child 0; a child placed before it would leave the
        // menu with the wrong object or no text.
        skinLabels[side] = skin.gameObject().GetChild(0)->GetComponent<Text>();
        skinButtons[side] = &skin;
    }
    skinButtons[1]->interactable = false;  // usable once the opponent's turn starts
    select.buttonSkinEnemy = skinButtons[1];

    Button& back = MakeButton(w, canvas, "ButtonBack", {kBottomLeft, kBottomLeft, {30, 50}, {150, 84}},
                              Rgba(70, 90, 130), "BACK", kButton);
    Localized(back, TextId::Back);
    // The menu is looked up at click time because it is only added further down, after this
    // handler is made.
    back.onClick.AddListener([] {
        if (Menu* m = Menu::Instance()) m->ReturnMainMenu();
    });

    // The level panel ("VersusComputer"): one button per computer level.
    GameObject& panelCanvas = MakeCanvas(w, "PanelCanvas", kPanelCanvasOrder);
    GameObject& levelPanel = MakeStretched(w, panelCanvas, "PanelLevelEnemy");
    levelPanel.AddComponent<Image>().color = Rgba(0, 0, 0, 0.6f);
    Image& window =
        MakeImage(w, levelPanel, "Window", {kCenter, kCenter, {}, {1160, 380}}, Rgba(28, 32, 48, 0.96f), 24);
    Localized(MakeText(w, window.gameObject(), "Title", {kTop, kTop, {0, -30}, {1100, 90}}, "", kTitle),
              TextId::ComputerLevel);
    std::vector<NavItem> levels;
    for (int level = 1; level <= 5; ++level) {
        // Level 3 is centred and each step is 210: level 1 sits at -420 and level 5 at 420, with
        // 20 between buttons 190 wide. The colour runs from green to red in quarters, so level 3
        // is the halfway blend.
        Button& b =
            MakeButton(w, window.gameObject(), "ButtonLevel" + std::to_string(level),
                       {kBottom, kBottom, {(float(level) - 3) * 210, 60}, {190, 130}},
                       Lerp(Rgba(60, 150, 90), Rgba(210, 60, 50), float(level - 1) / 4), std::to_string(level),
                       TextStyle{72, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Color::White()});
        b.onClick.AddListener([controller, level] {
            if (CharacterSelect* s = controller.Get()) s->ButtonLevelEnemy(level);
        });
        levels.emplace_back(&b);
    }
    levelPanel.SetActive(false);
    select.panelLevelEnemy = &levelPanel;

    GameObject& exitPanel = MakeExitPanel(w, panelCanvas);
    Menu& menu = AddMenu(w, &exitPanel);
    menu.idSkinPlayerText = skinLabels[0];
    menu.idSkinEnemyText = skinLabels[1];

    auto& nav = w.CreateObject("Navigation").AddComponent<UINavigation>();
    // Reads the menu's transition image, so the menu has to be added first.
    nav.blocker = &menu.bgTranstation->gameObject();
    // The screen itself has no panel object to name, hence the null; the level panel below passes
    // its own.
    int screen = nav.AddPanel(nullptr);
    // Follows the layout of the grid, so row 1 takes buttons 4 to 7. It indexes up to 15, so the
    // grid must hold at least 16 buttons, and a change of column count must be made in both
    // places.
    for (int row = 0; row < 4; ++row)
        nav.AddRow(screen, {grid[row * 4], grid[row * 4 + 1], grid[row * 4 + 2], grid[row * 4 + 3]});
    // Listed as they stand from left to right: the player's skin at -610, the next stage at 205 +
    // 125 = 330, the opponent's skin at 610.
    nav.AddRow(screen, {skinButtons[0], &nextStage, skinButtons[1]});
    nav.AddRow(screen, {&confirm});
    nav.AddRow(screen, {&back});
    nav.AddRow(nav.AddPanel(&levelPanel), levels);
    AddExitPanelNavigation(nav, exitPanel);
    // The navigation already refers to the menu's image, so this link back can only be set once
    // both exist.
    menu.navigation = &nav;
}

}  // namespace kestrune
