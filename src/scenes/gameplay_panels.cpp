// The pause panel, the move list and the Training overlay of the fight scene.
#include "scenes/gameplay_panels.h"

#include "frontend/bilingual_text.h"
#include "frontend/interface_texts.h"
#include "frontend/sound_manager.h"
#include "frontend/ui_builder.h"
#include "match/game_manager.h"
#include "match/move_list.h"
#include "platform/button.h"
#include "platform/game_object.h"
#include "platform/image.h"
#include "platform/world.h"
#include "scenes/front_scene_kit.h"

namespace kestrune {

namespace {

// Builds the pause panel, the move list and the Training overlay, all hidden when their builder
// returns. The move list and the overlay make one page per character sheet, in sheet order, and
// record their roots in the GameManager; the pause panel is returned to the caller instead. Page
// text passes through Line and WriteLines, which tie each line to a language-aware component. A
// page and its root are both inactive at first, so both must be activated before anything shows.
const TextStyle kButtonStyle{48, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Color::White()};
const TextStyle kHeading{64, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Color::White()};
const TextStyle kLine{30, TextFont::Body, FontStyle::Normal, TextAnchor::MiddleLeft, Rgba(228, 232, 244)};
const Color kWindow = Rgba(26, 30, 46, 0.96f);

// Covers the whole canvas, so the window placed on it is the only part that can be clicked.
GameObject& Dimmer(World& w, GameObject& canvas, const std::string& name) {
    GameObject& panel = MakeStretched(w, canvas, name);
    auto& image = panel.AddComponent<Image>();
    image.color = Rgba(0, 0, 0, 0.62f);  // also keeps clicks off the HUD beneath
    return panel;
}

// A line of a page: a text of the lists or one made up here in both languages; either follows a
// language change.
struct Line {
    // Holds either a pair of strings or a text id, told apart by id: -1 marks a pair. The
    // constructor from TextId is deliberately not explicit, so a braced list can mix ids with Line
    // values.
    std::string english, chinese;
    int id = -1;
    Line(std::string en, std::string zh) : english(std::move(en)), chinese(std::move(zh)) {}
    Line(TextId i) : id(int(i)) {}
};

// Text lines from the top of `parent`, `step` pixels apart.
void WriteLines(World& w, GameObject& parent, const std::vector<Line>& lines, float top, float width, float step,
                const TextStyle& style) {
    // Line i starts at top - step * i, with y going down. The move list starts at -256 with a step
    // of 54, so its lines begin at -256, -310, -364 and so on.
    for (size_t i = 0; i < lines.size(); ++i) {
        Text& text = MakeText(w, parent, "Line" + std::to_string(i),
                              {kTop, {0.5f, 1}, {0, top - step * float(i)}, {width, step}}, "", style);
        // Zero counts as a real id, hence the test against -1's side of zero. The continue keeps a
        // listed text from also getting a BilingualText, which would give it two writers.
        if (lines[i].id >= 0) {
            Localized(text, TextId(lines[i].id));
            continue;
        }
        auto& both = text.gameObject().AddComponent<BilingualText>();
        both.englishText = lines[i].english;
        both.chinaText = lines[i].chinese;
        // Comes after both strings are set, because the text itself was created empty.
        both.Refresh();
    }
}

// The id is used directly as an index with no range check, so both lists need an entry for every
// id passed here, in the same order. The language is the caller's choice, not the current setting,
// which lets both versions be prepared together.
const std::string& TextIn(bool chinese, TextId id) { return (chinese ? ChineseTexts() : EnglishTexts())[size_t(id)]; }

// The attack buttons' names as the buttons show them in that language.
ButtonLabels ButtonLabelsIn(bool chinese) {
    // The order must follow the fields of ButtonLabels. A swap would still compile, as all four
    // are strings, but would name the wrong buttons in the move lines.
    return {TextIn(chinese, TextId::Combo1), TextIn(chinese, TextId::Combo2), TextIn(chinese, TextId::Heavy),
            TextIn(chinese, TextId::Skill)};
}

}  // namespace

GameObject& BuildPausePanel(World& w, GameObject& canvas, GameManager& gm, TextId title) {
    GameObject& panel = Dimmer(w, canvas, "PanelExitGame");
    Image& window = MakeImage(w, panel, "Window", {kCenter, kCenter, {}, {720, 620}}, kWindow, 28);
    Localized(MakeText(w, window.gameObject(), "Title", {kTop, {0.5f, 1}, {0, -40}, {640, 100}}, "",
                       TextStyle{84, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Color::White()}),
              title);
    // The handlers capture this Ref by value and test it at the click, so a button pressed after
    // the match controller is gone does nothing. A plain reference to gm would dangle.
    Ref<GameManager> match(&gm);
    // The three buttons are 110 high and 130 apart, at 60, -70 and -200, which leaves gaps of 20.
    Button& resume = MakeButton(w, window.gameObject(), "ButtonResume", {kCenter, kCenter, {0, 60}, {440, 110}},
                                Rgba(56, 170, 110), "", kButtonStyle);
    Localized(resume, TextId::Resume);
    resume.onClick.AddListener([match] {
        if (match) match->ResumeGame();
    });
    Button& moves = MakeButton(w, window.gameObject(), "ButtonMoveList", {kCenter, kCenter, {0, -70}, {440, 110}},
                               Rgba(70, 96, 150), "", kButtonStyle);
    Localized(moves, TextId::MoveList);
    moves.onClick.AddListener([match] {
        if (match) match->ShowCommandList();
    });
    Button& exit = MakeButton(w, window.gameObject(), "ButtonExit", {kCenter, kCenter, {0, -200}, {440, 110}},
                              Rgba(200, 66, 56), "", kButtonStyle);
    Localized(exit, TextId::Exit);
    exit.onClick.AddListener([match] {
        if (match) match->ExitGame();
    });
    panel.SetActive(false);
    // Nothing in gm points to this panel, so the caller must pass the result on, as the online
    // scene does to its Menu.
    return panel;
}

void BuildMoveList(World& w, GameObject& canvas, GameManager& gm, const std::vector<CharacterSheet>& sheets) {
    GameObject& panel = Dimmer(w, canvas, "CommandListPanel");
    // Opaque: it opens over the pause panel.
    Image& window = MakeImage(w, panel, "Window", {kCenter, kCenter, {}, {1500, 880}}, Rgba(26, 30, 46), 28);
    Localized(MakeText(w, window.gameObject(), "Heading", {kTop, {0.5f, 1}, {0, -30}, {1400, 80}}, "", kHeading),
              TextId::MoveList);
    // Cleared so that entry i is the page of sheet i; entries left from before would shift every
    // index.
    gm.listCommandList.clear();
    for (size_t i = 0; i < sheets.size(); ++i) {
        const CharacterSheet& sheet = sheets[i];
        GameObject& page = MakeStretched(w, window.gameObject(), "CommandList" + std::to_string(i));
        MakeText(w, page, "Name", {kTop, {0.5f, 1}, {0, -120}, {1400, 70}}, sheet.name,
                 TextStyle{56, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Rgba(255, 214, 80)});
        MakeText(w, page, "Style", {kTop, {0.5f, 1}, {0, -186}, {1400, 50}}, sheet.style + "  -  " + sheet.weapon,
                 TextStyle{32, TextFont::Body, FontStyle::Normal, TextAnchor::MiddleCenter, Rgba(200, 206, 226)});
        std::vector<Line> lines;
        // Both languages are worked out now and stored in the line, so a later language change
        // needs no rebuilding of the page.
        const std::vector<std::string> english = MoveListLines(sheet.combos, ButtonLabelsIn(false));
        const std::vector<std::string> chinese = MoveListLines(sheet.combos, ButtonLabelsIn(true));
        // Pairs the lines by position and stops at the shorter list. With no move lines at all,
        // the page shows just the footer.
        for (size_t k = 0; k < english.size() && k < chinese.size(); ++k) lines.emplace_back(english[k], chinese[k]);
        lines.emplace_back(TextId::MoveListFooter);
        TextStyle style = kLine;
        style.fontSize = 26;
        // The window is 880 high and the close button's top lies 744 down. Nine lines of 54,
        // footer included, end at 256 + 486 = 742, so a tenth would run into the button.
        WriteLines(w, page, lines, -256, 1400, 54, style);
        page.SetActive(false);
        gm.listCommandList.emplace_back(&page);
    }
    Button& close = MakeButton(w, window.gameObject(), "ButtonClose", {kBottom, {0.5f, 0}, {0, 36}, {360, 100}},
                               Rgba(70, 96, 150), "", kButtonStyle);
    Localized(close, TextId::Close);
    Ref<GameObject> panelRef(&panel);
    // Hides this panel alone, so a pause panel beneath it stays open. The click sound has its own
    // test and plays even if the panel is gone.
    close.onClick.AddListener([panelRef] {
        if (panelRef) panelRef->SetActive(false);
        if (SoundManager* sound = SoundManager::Instance()) sound->PlayClickRight();
    });
    panel.SetActive(false);
    gm.commandListPanel = &panel;
}

void BuildTutorial(World& w, GameObject& canvas, GameManager& gm, const std::vector<CharacterSheet>& sheets) {
    // Top left, under the name label and clear of the local fighter.
    const Vector2 size{560, 205};
    // Covers 205 to 410 pixels down from the top, which leaves 20 before the combo counter at 430.
    GameObject& tutorial = MakeRect(w, canvas, "Tutorial", {kTopLeft, {0, 1}, {40, -205}, size});
    TextStyle style = kLine;
    style.fontSize = 22;
    for (size_t i = 0; i < sheets.size(); ++i) {
        const CharacterSheet& sheet = sheets[i];
        Image& page = MakeImage(w, tutorial, "Tutorial" + std::to_string(i), {kCenter, kCenter, {}, size},
                                Rgba(12, 14, 24, 0.72f), 20);
        std::vector<std::vector<int>> chains = MoveChains(sheet.combos, 1);
        // Only the first chain is shown. A character with no chains gets the name of the first
        // combo button, which also avoids calling front() on an empty vector. The capture by
        // reference is fine because the lambda is used only within this pass of the loop.
        auto tryChain = [&chains](bool chinese) {
            return TextIn(chinese, TextId::TutorialTry) + (chains.empty() ? TextIn(chinese, TextId::Combo1)
                                                                          : ButtonsOfChain(chains.front(),
                                                                                           ButtonLabelsIn(chinese)));
        };
        auto title = [&sheet](bool chinese) { return TextIn(chinese, TextId::Training) + ": " + sheet.name; };
        std::vector<Line> lines = {
            Line(title(false), title(true)),       TextId::TutorialMoves, TextId::TutorialGuard,
            Line(tryChain(false), tryChain(true)), TextId::TutorialMana,
        };
        // Five lines of 37 from -12 end at -197, inside the page's height of 205. A sixth would
        // not fit without a smaller step or a taller page.
        WriteLines(w, page.gameObject(), lines, -12, 520, 37, style);
        page.gameObject().SetActive(false);
    }
    tutorial.SetActive(false);
    // Only the root is recorded; the pages are its children in sheet order.
    gm.tutorial = &tutorial;
}

}  // namespace kestrune
