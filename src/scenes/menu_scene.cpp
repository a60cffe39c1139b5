// Building the main menu.
#include "scenes/menu_scene.h"

#include <string>

#include "content/content.h"
#include "content/fighter_model.h"
#include "content/part_mesh.h"
#include "fighters/skin_character.h"
#include "frontend/interface_texts.h"
#include "frontend/menu.h"
#include "frontend/orbit_camera.h"
#include "frontend/text_field.h"
#include "frontend/ui_builder.h"
#include "frontend/ui_navigation.h"
#include "frontend/ui_panel.h"
#include "platform/animator.h"
#include "platform/button.h"
#include "platform/game_object.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/post_process_volume.h"
#include "platform/text.h"
#include "platform/world.h"
#include "scenes/content_templates.h"
#include "scenes/flow_scenes.h"
#include "scenes/front_services.h"
#include "scenes/gameplay_scene.h"
#include "scenes/settings_panel.h"
#include "state/settings_keys.h"

namespace kestrune {

namespace {

constexpr int kMenuCanvasOrder = 0;
// The higher order keeps the dimmed panels over the menu's buttons.
constexpr int kPanelCanvasOrder = 10;

const TextStyle kModeText{54, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Color::White()};
const TextStyle kSmallButtonText{36, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Color::White()};
const TextStyle kHeading{70, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Color::White()};
const TextStyle kBody{34, TextFont::Body, FontStyle::Normal, TextAnchor::MiddleCenter, Rgba(220, 226, 242)};
const TextStyle kStatName{30, TextFont::Body, FontStyle::Bold, TextAnchor::MiddleLeft, Rgba(200, 208, 232)};
const TextStyle kStatValue{64, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleRight, Rgba(255, 214, 90)};

// Held by the registered builder and reused whenever the menu is built again.
struct MenuAssets {
    std::shared_ptr<const Content> content;
    TemplateOptions options;
    // Passed to BuildFighterModel for each character, so all the models of this scene work with
    // one mesh store.
    std::shared_ptr<PartMeshes> meshes = std::make_shared<PartMeshes>();
};

// Neither step is checked for null, so the button must have a "Label" child with a Text, as one
// from MakeButton has. The name field's button, added straight to an image, does not qualify.
Text& LabelOf(Button& b) { return *b.gameObject().FindChild("Label")->GetComponent<Text>(); }

// The label starts with the English text and is then tied to `id`, which lets it follow the chosen
// language. `id` also indexes EnglishTexts, so it must be a real text and not a marker value.
Button& TextButton(World& w, GameObject& parent, const std::string& name, const UIRect& rect, Color color, TextId id,
                   const TextStyle& style) {
    Button& b = MakeButton(w, parent, name, rect, color, EnglishTexts()[size_t(id)], style);
    Localize(LabelOf(b), int(id));
    return b;
}

// The same pairing of English start text and id as in TextButton, for text that is not on a
// button.
Text& LocalText(World& w, GameObject& parent, const std::string& name, const UIRect& rect, TextId id,
                const TextStyle& style) {
    Text& t = MakeText(w, parent, name, rect, EnglishTexts()[size_t(id)], style);
    Localize(t, int(id));
    return t;
}

// A button that calls a menu operation by reference (the menu lives as long as the scene).
void CallMenu(Button& b, Menu& menu, void (Menu::*operation)()) {
    // The listener keeps a Ref instead of the reference itself, and tests it on each click, so a
    // click that arrives after the menu is gone does nothing.
    Ref<Menu> ref(&menu);
    b.onClick.AddListener([ref, operation] {
        if (Menu* m = ref.Get()) (m->*operation)();
    });
}

// For buttons that only close their panel and need no Menu operation; guarded by a Ref in the same
// way as CallMenu.
void CallClose(Button& b, UIPanel& panel) {
    Ref<UIPanel> ref(&panel);
    b.onClick.AddListener([ref] {
        if (ref) ref->ClosePanel();
    });
}

// A dimmed full-screen panel with a centred window; hidden.
GameObject& Panel(World& w, GameObject& canvas, const std::string& name, Vector2 size, GameObject*& window) {
    // Callers put their content into `window`, not into the returned panel; the returned object is
    // the one to show, hide and register for navigation.
    GameObject& panel = MakeStretched(w, canvas, name);
    panel.AddComponent<Image>().color = Rgba(0, 0, 0, 0.6f);
    Image& win = MakeImage(w, panel, "Window", {kCenter, kCenter, {}, size}, Rgba(24, 28, 46, 0.97f), 28);
    win.raycastTarget = true;
    win.outlineColor = Rgba(255, 255, 255, 0.15f);
    win.outlineWidth = 2;
    // Overwrites the caller's pointer. BuildMenuScene reuses one variable for several panels, so
    // each window must be filled before the next Panel call.
    window = &win.gameObject();
    panel.SetActive(false);
    return panel;
}

// The rating and wins box of one layout variant.
void StatsBox(World& w, GameObject& parent, const std::string& name, const UIRect& rect, Ref<Text>& elo,
              Ref<Text>& victory) {
    // Two rows 80 units apart: the values start 10 and 90 below the top and are 80 high, so the
    // second ends at 170 in a box of 190.
    Image& box = MakeImage(w, parent, name, rect, Rgba(12, 14, 26, 0.7f), 22);
    LocalText(w, box.gameObject(), "EloName", {kTopLeft, {0, 1}, {30, -20}, {300, 60}}, TextId::Rating, kStatName);
    // Shows "0" until something writes a real value through the Ref handed back. Each layout
    // variant passes its own pair of Menu fields, so the boxes do not overwrite each other's
    // references.
    elo = &MakeText(w, box.gameObject(), "EloText", {kTopRight, {1, 1}, {-30, -10}, {260, 80}}, "0", kStatValue);
    LocalText(w, box.gameObject(), "VictoryName", {kTopLeft, {0, 1}, {30, -100}, {300, 60}}, TextId::Victories,
              kStatName);
    victory =
        &MakeText(w, box.gameObject(), "VictoryText", {kTopRight, {1, 1}, {-30, -90}, {260, 80}}, "0", kStatValue);
}

// Sets up the camera and fills the menu's stage and character lists with hidden objects, one entry
// per definition, so that a choice is made by index.
void BuildBackdrop(World& w, const MenuAssets& a, Menu& menu) {
    GameObject& camera = AddMainCamera(w, "MainCamera");
    auto& orbit = camera.AddComponent<OrbitCamera>();
    // The camera looks at a point about chest height, 1.05 above the floor, and stays 4.6 away
    // from it.
    orbit.target = {0, 1.05f, 0};
    orbit.radius = 4.6f;
    orbit.height = 0.55f;
    orbit.yawOffset = 16;  // the fighter stands left of the mode buttons
    GameObject& volumeObject = w.CreateObject("PostProcessVolume");
    // Looked up by name while the scene is being built, so the gameplay scene's profiles have to
    // be registered before the first build. The look is stage 0's, whatever stage is shown.
    volumeObject.AddComponent<PostProcessVolume>().profile = w.graphics().FindProfile(StageProfileName(0));
    const Content& content = *a.content;
    for (size_t i = 0; i < content.stages.size(); ++i) {
        GameObject* stage = w.Instantiate(StageTemplateName(int(i)));
        if (stage) stage->SetActive(false);
        // A null stage is added too. Skipping it would shift the later ones: with stage 1 missing,
        // stage 2 would end up at index 1.
        menu.listStage.emplace_back(stage);
    }
    for (const CharacterDef& c : content.characters) {
        GameObject& root = w.CreateObject("MenuCharacter" + std::to_string(c.index));
        // Facing the camera's start, feet on the floor at the stage's middle.
        root.transform().SetLocalEulerAngles({0, 200, 0});
        // Without visual models the root stays an empty object, yet it still goes into the list,
        // so character numbers remain valid.
        if (a.options.visualModel) {
            // The model starts in skin 0; the SkinCharacter added below is what applies the
            // player's choice.
            BuildFighterModel(w, root, c, *a.meshes, 0);
            auto& animator = root.AddComponent<Animator>();
            animator.SetController(content.localController, c.clips);
            animator.animateBones = true;
        }
        // In the skin the player chose for it.
        root.AddComponent<SkinCharacter>().type = SkinCharacter::SkinType::Player;
        // Hidden like the stages; all characters stand on the same spot, so only one may be
        // visible at a time.
        root.SetActive(false);
        menu.listCharacter.emplace_back(&root);
    }
}

// Builds the panels' shells, the menu controller and the navigation first, then the layout
// variants, then each panel with its buttons. Menu's fields are filled along the way, as each
// object comes into being.
void BuildMenuScene(World& w, const MenuAssets& a) {
    AddRunServices(w);
    AddMenuMusic(w);
    GameObject& canvas = MakeCanvas(w, "MenuCanvas", kMenuCanvasOrder);
    GameObject& panels = MakeCanvas(w, "PanelCanvas", kPanelCanvasOrder);

    GameObject* exitWindow = nullptr;
    // Made ahead of the other panels because AddMenu needs it. Its texts and buttons need the menu
    // and the navigation in turn, so they follow at the end, through a window pointer of its own.
    GameObject& exitPanel = Panel(w, panels, "PanelExitGame", {900, 460}, exitWindow);
    Menu& menu = AddMenu(w, &exitPanel);
    BuildBackdrop(w, a, menu);
    auto& nav = w.CreateObject("UINavigation").AddComponent<UINavigation>();
    // Relies on AddMenu having set bgTranstation; it is dereferenced without a check, so the
    // navigation cannot be set up before the menu.
    nav.blocker = &menu.bgTranstation->gameObject();
    menu.navigation = &nav;

    // The first layout variant: title top left, stats top right, modes on the right, a row below.
    GameObject& android = MakeStretched(w, canvas, "AndroidUI");
    menu.androidUI = &android;
    Image& shade = MakeImage(w, android, "Shade", {kRight, {1, 0.5f}, {}, {900, 1080}}, Rgba(8, 10, 20, 0.55f));
    shade.useGradient = true;
    shade.gradientTop = Rgba(8, 10, 20, 0.25f);
    MakeText(w, android, "Title", {kTopLeft, {0, 1}, {70, -40}, {900, 170}}, "KESTRUNE",
             TextStyle{150, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleLeft, Color::White()});
    StatsBox(w, android, "Stats", {kTopRight, {1, 1}, {-60, -50}, {620, 190}}, menu.eloText, menu.victoryText);

    // Holds only the mode buttons, so they can be switched as a group, apart from the title and
    // the bottom row.
    GameObject& english = MakeRect(w, android, "ButtonAndroidForEnglish", {kRight, {1, 0.5f}, {-90, -20}, {700, 560}});
    menu.buttonAndroidForEnglish = &english;
    struct Mode {
        const char* name;
        TextId id;
        void (Menu::*operation)();
        Color color;
    };
    // Ties each button's name, text, colour and operation together in one row, listed from top to
    // bottom. A new mode also needs the loop count below and the height of the group raised.
    const Mode modes[4] = {
        {"ButtonArcade", TextId::Arcade, &Menu::EnterArcade, Rgba(212, 92, 44)},
        {"ButtonVersusComputer", TextId::VersusComputer, &Menu::EnterVersusComputer, Rgba(70, 96, 170)},
        {"ButtonTraining", TextId::Training, &Menu::EnterTraining, Rgba(52, 142, 110)},
        {"ButtonMultiplayer", TextId::Multiplayer, &Menu::EnterMultiplayer, Rgba(132, 72, 160)},
    };
    // The screen itself has no panel object, hence the null. The returned number is what later
    // AddRow calls use to add to this set.
    int screen = nav.AddPanel(nullptr);
    for (int i = 0; i < 4; ++i) {
        // Each button sits 140 below the last and is 116 high, which leaves a gap of 24. The
        // fourth spans 420 to 536 and so fits the group's height of 560.
        Button& b = TextButton(w, english, modes[i].name, {kTop, {0.5f, 1}, {0, -float(i) * 140}, {660, 116}},
                               modes[i].color, modes[i].id, kModeText);
        CallMenu(b, menu, modes[i].operation);
        // One row per button, so the modes form a vertical list for keyboard and pad.
        nav.AddRow(screen, {&b});
    }
    // The region button set: never chosen, but kept with its own labels.
    GameObject& china = MakeRect(w, android, "ButtonAndroidForChina", {kRight, {1, 0.5f}, {-90, 40}, {700, 560}});
    menu.buttonAndroidForChina = &china;
    // Its own box, wired to separate Menu fields, so both button sets can hold their figures at
    // once.
    StatsBox(w, china, "StatsChina", {kTop, {0.5f, 1}, {0, 0}, {620, 190}}, menu.eloTextForChina,
             menu.victoryTextForChina);

    struct Small {
        const char* name;
        TextId id;
        void (Menu::*operation)();
    };
    // Listed from left to right, in the order the navigation row takes as well.
    const Small row[5] = {
        {"ButtonSetting", TextId::Settings, &Menu::PanelSetting},
        {"ButtonEnterName", TextId::EnterName, &Menu::PanelEnterName},
        {"ButtonMoreGames", TextId::MoreGames, &Menu::PanelMoreGames},
        {"ButtonRanking", TextId::Ranking, &Menu::Ranking},
        {"ButtonExit", TextId::Exit, &Menu::ButtonBack},
    };
    std::vector<NavItem> bottom;
    for (int i = 0; i < 5; ++i) {
        // Centred on the middle entry: i from 0 to 4 gives offsets -700, -350, 0, 350 and 700. At
        // a width of 320 the gaps are 30 and the row reaches 860 to either side.
        Button& b = TextButton(w, android, row[i].name, {kBottom, {0.5f, 0}, {float(i - 2) * 350, 50}, {320, 96}},
                               Rgba(40, 48, 80, 0.92f), row[i].id, kSmallButtonText);
        CallMenu(b, menu, row[i].operation);
        bottom.emplace_back(&b);
    }
    // Added after the four mode rows, so it is the lowest row for the navigation, as on the
    // screen, and holds all five buttons side by side.
    nav.AddRow(screen, bottom);

    // The second layout variant: never chosen; its own labels only.
    GameObject& ios = MakeStretched(w, canvas, "IosUI");
    // Menu gets the object and its stat labels although the variant is switched off, so its
    // references are filled in either case.
    menu.iosUI = &ios;
    StatsBox(w, ios, "StatsIOS", {kTopRight, {1, 1}, {-60, -50}, {620, 190}}, menu.eloTextIOS, menu.victoryTextIOS);
    ios.SetActive(false);

    // Settings.
    std::vector<PostProcessProfilePtr> profiles;
    // Profiles that are not found are left out, so the settings panel gets no null entry; a
    // position in this list is therefore not always a stage number.
    for (size_t i = 0; i < a.content->stages.size(); ++i)
        if (PostProcessProfilePtr p = w.graphics().FindProfile(StageProfileName(int(i)))) profiles.push_back(p);
    SettingsPanel settings = BuildSettingsPanel(w, panels, nav, profiles, /*normalTimeScaleOnClose=*/true);
    menu.panelSetting = settings.panel;

    // Enter name.
    GameObject* window = nullptr;
    // `window` now points into this panel, and the contents below go there.
    GameObject& name = Panel(w, panels, "PanelEnterName", {1000, 520}, window);
    LocalText(w, *window, "Title", {kTop, {0.5f, 1}, {0, -30}, {900, 90}}, TextId::EnterNameTitle, kHeading);
    LocalText(w, *window, "Body", {kTop, {0.5f, 1}, {0, -120}, {900, 60}}, TextId::EnterNameBody, kBody);
    Image& fieldBox = MakeImage(w, *window, "NameField", {kCenter, kCenter, {0, -10}, {700, 96}}, Rgba(12, 14, 26), 16);
    fieldBox.raycastTarget = true;
    // In the lettering of the fight's name labels, where the longest name fits the same width.
    Text& fieldText =
        MakeText(w, fieldBox.gameObject(), "Text", {kCenter, kCenter, {}, {660, 90}}, "",
                 TextStyle{44, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Color::White()});
    // The field sits on the box itself while the text it edits is the child made above.
    auto& field = fieldBox.gameObject().AddComponent<TextField>();
    field.textComponent = &fieldText;
    // The same key the fight scene reads for the name over the local fighter's bars; changing it
    // in one place only would lose the typed name there.
    field.prefKey = pref::kPlayerName;
    // Added directly to the field's image, so the whole box is the click area and no label is
    // made. It also lets the field take part in the navigation, which works with buttons.
    Button& fieldButton = fieldBox.gameObject().AddComponent<Button>();
    {
        Ref<TextField> f(&field);
        fieldButton.onClick.AddListener([f] {
            if (f) f->BeginTyping();
        });
    }
    auto& nameCloser = name.AddComponent<UIPanel>();
    Button& nameClose = TextButton(w, *window, "ButtonCloseName", {kBottom, {0.5f, 0}, {0, 36}, {340, 96}},
                                   Rgba(70, 96, 150), TextId::Close, kSmallButtonText);
    CallClose(nameClose, nameCloser);
    // The second argument is the button that leaves the panel without committing to anything:
    // Close here, Later on the rate prompt, No on the exit panel.
    int namePanel = nav.AddPanel(&name, &nameClose);
    // The field comes first and Close below it, matching the layout.
    nav.AddRow(namePanel, {&fieldButton});
    nav.AddRow(namePanel, {&nameClose});
    menu.panelEnterName = &name;
    // Menu gets the very Text that the field edits, so both work on one label.
    menu.namePlayerText = &fieldText;

    // More games: the advertising service's panel; this build has nothing to show in it.
    GameObject& more = Panel(w, panels, "PanelMoreGames", {1000, 440}, window);
    LocalText(w, *window, "Title", {kTop, {0.5f, 1}, {0, -30}, {900, 90}}, TextId::MoreGamesTitle, kHeading);
    LocalText(w, *window, "Body", {kCenter, kCenter, {0, 20}, {900, 80}}, TextId::MoreGamesBody, kBody);
    auto& moreCloser = more.AddComponent<UIPanel>();
    Button& moreClose = TextButton(w, *window, "ButtonCloseMoreGames", {kBottom, {0.5f, 0}, {0, 36}, {340, 96}},
                                   Rgba(70, 96, 150), TextId::Close, kSmallButtonText);
    CallClose(moreClose, moreCloser);
    // AddPanel runs first, as the argument, and its number goes straight to AddRow; nothing else
    // needs it because the panel has a single row.
    nav.AddRow(nav.AddPanel(&more, &moreClose), {&moreClose});
    menu.panelMoreGames = &more;

    // The rate prompt.
    GameObject& rate = Panel(w, panels, "PanelRateGame", {1200, 480}, window);
    LocalText(w, *window, "Title", {kTop, {0.5f, 1}, {0, -30}, {1100, 90}}, TextId::RateTitle, kHeading);
    LocalText(w, *window, "Body", {kTop, {0.5f, 1}, {0, -130}, {1100, 60}}, TextId::RateBody, kBody);
    // The three buttons are 380 apart and 330 wide, so the gaps are 50 and the outer edges lie 545
    // from the middle, inside the window's half width of 600.
    Button& rateNow = TextButton(w, *window, "ButtonRate", {kBottom, {0.5f, 0}, {-380, 50}, {330, 100}},
                                 Rgba(212, 92, 44), TextId::RateNow, kSmallButtonText);
    Button& rateLater = TextButton(w, *window, "ButtonLater", {kBottom, {0.5f, 0}, {0, 50}, {330, 100}},
                                   Rgba(70, 96, 150), TextId::RateLater, kSmallButtonText);
    Button& rateNever = TextButton(w, *window, "ButtonNever", {kBottom, {0.5f, 0}, {380, 50}, {330, 100}},
                                   Rgba(80, 80, 96), TextId::RateNever, kSmallButtonText);
    // All three answers go through Menu instead of simply closing the panel, so Menu can tell them
    // apart.
    CallMenu(rateNow, menu, &Menu::RateGame);
    CallMenu(rateLater, menu, &Menu::LaterRateGame);
    CallMenu(rateNever, menu, &Menu::NeverRateGame);
    nav.AddRow(nav.AddPanel(&rate, &rateLater), {&rateNow, &rateLater, &rateNever});
    menu.panelRateGame = &rate;

    // The exit panel.
    LocalText(w, *exitWindow, "Title", {kTop, {0.5f, 1}, {0, -40}, {800, 90}}, TextId::ExitTitle, kHeading);
    LocalText(w, *exitWindow, "Body", {kTop, {0.5f, 1}, {0, -140}, {800, 60}}, TextId::ExitBody, kBody);
    auto& exitCloser = exitPanel.AddComponent<UIPanel>();
    Button& yes = TextButton(w, *exitWindow, "ButtonYes", {kBottom, {0.5f, 0}, {-190, 50}, {320, 100}},
                             Rgba(200, 70, 60), TextId::Yes, kSmallButtonText);
    Button& no = TextButton(w, *exitWindow, "ButtonNo", {kBottom, {0.5f, 0}, {190, 50}, {320, 100}}, Rgba(70, 96, 150),
                            TextId::No, kSmallButtonText);
    // Only Yes reaches Menu. No just closes the panel and leaves the rest of the menu as it was.
    CallMenu(yes, menu, &Menu::ExitGame);
    CallClose(no, exitCloser);
    nav.AddRow(nav.AddPanel(&exitPanel, &no), {&yes, &no});
}

}  // namespace

// Keeps shared ownership of the content and a copy of the options, because the builder runs later
// and may run more than once.
void RegisterMenuScene(World& world, std::shared_ptr<const Content> content, const TemplateOptions& options) {
    auto assets = std::make_shared<MenuAssets>();
    assets->content = std::move(content);
    assets->options = options;
    world.scenes.Register({"Menu", -1, [assets](World& w) { BuildMenuScene(w, *assets); }});
}

}  // namespace kestrune
