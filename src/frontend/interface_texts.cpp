// The two text lists.
#include "frontend/interface_texts.h"

namespace kestrune {

namespace {

// Keeps each interface text in English and Chinese side by side in one table and turns the table
// into two lists indexed by TextId. EnglishTexts and ChineseTexts each have Column build their
// list on the first call and hand out that same list from then on. A text's place in a list comes
// from the id in its entry, not from its line in the table. The key bindings index EnglishTexts
// directly with a TextId, without a range check, so the lists must be as long as the enum's Count.
struct Entry {
    // Picks the slot in both lists: TextId::Training has the value 2, so its texts land at index
    // 2.
    TextId id;
    // Must not be null: Column assigns it to a std::string, which reads up to the terminating
    // zero.
    const char* english;
    // Needs a text even where it equals the English one, as nothing falls back from one language
    // to the other. The two language names are the same in both columns, so a reader finds their
    // own language whichever list is in use.
    const char* chinese;
};

// One line per text, in TextId order (checked when the lists are made).
const Entry kEntries[] = {
    {TextId::Arcade, "ARCADE", "街机模式"},
    {TextId::VersusComputer, "VS COMPUTER", "人机对战"},
    {TextId::Training, "TRAINING", "训练模式"},
    {TextId::Multiplayer, "ONLINE", "在线对战"},
    {TextId::Settings, "SETTINGS", "设置"},
    {TextId::EnterName, "NAME", "名字"},
    {TextId::MoreGames, "MORE GAMES", "更多游戏"},
    {TextId::Ranking, "RANKING", "排行榜"},
    {TextId::Exit, "EXIT", "退出"},
    {TextId::Rating, "RATING", "积分"},
    {TextId::Victories, "ARCADE WINS", "街机通关"},
    {TextId::RateTitle, "ENJOYING KESTRUNE?", "喜欢 KESTRUNE 吗？"},
    {TextId::RateBody, "Tell us on the game's page.", "请到游戏页面给我们评分。"},
    {TextId::RateNow, "RATE", "评分"},
    {TextId::RateLater, "LATER", "以后"},
    {TextId::RateNever, "NEVER", "不再提示"},
    {TextId::ExitTitle, "LEAVE THE GAME?", "退出游戏？"},
    {TextId::ExitBody, "Your progress is saved.", "你的进度已保存。"},
    {TextId::Yes, "YES", "是"},
    {TextId::No, "NO", "否"},
    {TextId::Close, "CLOSE", "关闭"},
    {TextId::SettingsTitle, "SETTINGS", "设置"},
    {TextId::Graphics, "GRAPHICS", "画面"},
    {TextId::Low, "LOW", "低"},
    {TextId::Medium, "MEDIUM", "中"},
    {TextId::High, "HIGH", "高"},
    {TextId::Ultra, "ULTRA", "极高"},
    {TextId::Custom, "CUSTOM", "自定义"},
    {TextId::AmbientOcclusion, "AMBIENT OCCLUSION", "环境光遮蔽"},
    {TextId::Bloom, "BLOOM", "泛光"},
    {TextId::Vignette, "VIGNETTE", "暗角"},
    {TextId::ColorGrading, "COLOR GRADING", "色彩校正"},
    {TextId::DepthOfField, "DEPTH OF FIELD", "景深"},
    {TextId::AntiAliasing, "ANTI-ALIASING", "抗锯齿"},
    {TextId::Music, "MUSIC", "音乐"},
    {TextId::Effects, "EFFECTS", "音效"},
    {TextId::Display, "DISPLAY & SOUND", "显示与声音"},
    {TextId::Fullscreen, "FULLSCREEN", "全屏"},
    {TextId::WindowSize, "WINDOW SIZE", "窗口大小"},
    {TextId::VSync, "VSYNC", "垂直同步"},
    {TextId::FrameRateCap, "FRAME RATE CAP", "帧率上限"},
    {TextId::RenderScale, "RENDER SCALE", "渲染比例"},
    {TextId::TouchControls, "TOUCH CONTROLS", "触屏按键"},
    {TextId::Language, "LANGUAGE", "语言"},
    {TextId::ShowFps, "SHOW FPS", "显示帧率"},
    {TextId::Controls, "CONTROLS", "操作"},
    {TextId::KeyboardKeys, "KEYBOARD  /  GAMEPAD", "键盘  /  手柄"},
    {TextId::PadButtons, "GAMEPAD", "手柄"},
    {TextId::PressAKey, "PRESS A KEY", "请按键"},
    {TextId::KeyTaken, "TAKEN BY", "已被占用："},
    {TextId::EnterNameTitle, "YOUR NAME", "你的名字"},
    {TextId::EnterNameBody, "Shown under your bars in a fight.", "对战时显示在你的血条下方。"},
    {TextId::MoreGamesTitle, "MORE GAMES", "更多游戏"},
    {TextId::MoreGamesBody, "Nothing to show in this build.", "此版本暂无内容。"},
    {TextId::Paused, "PAUSED", "暂停"},
    {TextId::FightMenu, "MENU", "菜单"},
    {TextId::Resume, "RESUME", "继续"},
    {TextId::MoveList, "MOVE LIST", "出招表"},
    {TextId::MainMenu, "MAIN MENU", "主菜单"},
    {TextId::Stay, "STAY", "留下"},
    {TextId::LeaveScreen, "LEAVE THIS SCREEN?", "离开此画面？"},
    {TextId::On, "ON", "开"},
    {TextId::Off, "OFF", "关"},
    {TextId::Auto, "AUTO", "自动"},
    {TextId::Always, "ALWAYS", "总是"},
    {TextId::Never, "NEVER", "从不"},
    {TextId::None, "NONE", "无"},
    {TextId::English, "ENGLISH", "ENGLISH"},
    {TextId::Chinese, "中文", "中文"},
    {TextId::Back, "BACK", "返回"},
    {TextId::Sound, "SOUND", "声音"},
    {TextId::ChooseFighter, "CHOOSE YOUR FIGHTER", "选择你的斗士"},
    {TextId::Attack, "ATTACK", "攻击"},
    {TextId::HP, "HP", "生命"},
    {TextId::Defense, "DEFENSE", "防御"},
    {TextId::ComputerLevel, "COMPUTER LEVEL", "电脑难度"},
    {TextId::Opponent, "OPPONENT", "对手"},
    {TextId::ArcadeLadder, "ARCADE LADDER", "街机挑战"},
    {TextId::VictoryTitle, "VICTORY!", "胜利！"},
    {TextId::AllFightsWon, "ALL TWELVE FIGHTS WON", "十二场全胜"},
    {TextId::Hits, "HITS", "连击"},
    {TextId::Combo1, "COMBO 1", "连招 1"},
    {TextId::Combo2, "COMBO 2", "连招 2"},
    {TextId::Heavy, "HEAVY", "重击"},
    {TextId::Skill, "SKILL", "必杀"},
    {TextId::DefenseSkill, "DEFENSE", "防御技"},
    {TextId::PlayerOne, "PLAYER 1", "玩家 1"},  // the local side's name until one is typed
    {TextId::Computer, "COMPUTER", "电脑"},
    {TextId::You, "YOU", "你"},
    {TextId::TutorialMoves, "< >: run, walk back; tap twice: evade, step back",
     "< >：前冲、后退；连按两次：闪避、后撤"},
    {TextId::TutorialGuard, "Hold away from a threat to guard", "对手出招时按住反方向防御"},
    {TextId::TutorialTry, "Try: ", "试试："},
    {TextId::TutorialMana, "Full mana: SKILL.  Half mana: DEFENSE.", "满法力：必杀。半法力：防御技。"},
    {TextId::MoveListFooter, "Attack10 comes out of a chain by itself.  Double tap < or > to evade or step back.",
     "Attack10 会在连招中自动使出。连按 < 或 > 闪避或后撤。"},
    {TextId::ActionRunRight, "RUN / WALK RIGHT", "向右跑 / 走"},
    {TextId::ActionRunLeft, "RUN / WALK LEFT", "向左跑 / 走"},
    {TextId::ActionEvade, "EVADE", "闪避"},
    {TextId::ActionStepBack, "STEP BACK", "后撤"},
    {TextId::ActionGuard, "GUARD (HOLD)", "格挡（按住）"},
    {TextId::ActionSkillAnyChain, "SKILL, ANY CHAIN", "必杀（任意连招）"},
    {TextId::ActionDefenseHold, "DEFENSE (HOLD)", "防御技（按住）"},
    {TextId::ActionAttack1, "ATTACK 1", "招式 1"},
    {TextId::ActionAttack2, "ATTACK 2", "招式 2"},
    {TextId::ActionAttack3, "ATTACK 3", "招式 3"},
    {TextId::ActionAttack4, "ATTACK 4", "招式 4"},
    {TextId::ActionAttack5, "ATTACK 5", "招式 5"},
    {TextId::ActionAttack6, "ATTACK 6", "招式 6"},
    {TextId::ActionAttack7, "ATTACK 7", "招式 7"},
    {TextId::ActionAttack8, "ATTACK 8", "招式 8"},
    {TextId::ActionAttack9, "ATTACK 9", "招式 9"},
    {TextId::ResetKeys, "RESET", "重置"},
    {TextId::KeyKeptForGame, "is kept for the game", "为游戏保留"},
    {TextId::KeyIsPadButton, "is a pad button", "是手柄按键"},
    {TextId::KeyIsNoPadButton, "is not a pad button", "不是手柄按键"},
    {TextId::NoPadButton, "has no pad button", "没有手柄按键"},
};

std::vector<std::string> Column(bool chinese) {
    // Starts with Count empty strings, so the loop can assign slots in whatever order the entries
    // come. An id without an entry would keep its empty string.
    std::vector<std::string> out(size_t(TextId::Count));
    // The cast makes the enum value the index. For Exit, value 8, out[8] becomes "EXIT" in the
    // English pass and "退出" in the Chinese one. If two entries had the same id, the later one
    // would win.
    for (const Entry& e : kEntries) out[size_t(e.id)] = chinese ? e.chinese : e.english;
    return out;
}

// Count stands last in the enum, so its value is the number of ids before it. A new text needs
// both an id ahead of Count and a line in the table; adding just one of them stops the build. Only
// the number is compared, so the ids in the table must also differ from each other.
static_assert(sizeof kEntries / sizeof kEntries[0] == size_t(TextId::Count), "one entry per text");

}  // namespace

// The reference stays valid until the program ends, and callers can't change the list through it.
const std::vector<std::string>& EnglishTexts() {
    // A function's static is set up once, on the first call, even when threads arrive together;
    // later calls cost no copying.
    static const std::vector<std::string> texts = Column(false);
    return texts;
}

// Has the same length and indexes as EnglishTexts, so one TextId works for both.
const std::vector<std::string>& ChineseTexts() {
    static const std::vector<std::string> texts = Column(true);
    return texts;
}

}  // namespace kestrune
