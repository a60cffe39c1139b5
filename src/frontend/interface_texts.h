// The game's interface texts, English and Chinese, as the scenes hand them to LocalizeText: the
// index of a text is its TextId. Labels name their text by id (SetupLocalize.idLocalize).
// Depends on the standard library.
#pragma once

#include <string>
#include <vector>

namespace kestrune {

enum class TextId {
    Arcade,
    VersusComputer,
    Training,
    Multiplayer,
    Settings,
    EnterName,
    MoreGames,
    Ranking,
    Exit,
    Rating,
    Victories,
    RateTitle,
    RateBody,
    RateNow,
    RateLater,
    RateNever,
    ExitTitle,
    ExitBody,
    Yes,
    No,
    Close,
    SettingsTitle,
    Graphics,
    Low,
    Medium,
    High,
    Ultra,
    Custom,
    AmbientOcclusion,
    Bloom,
    Vignette,
    ColorGrading,
    DepthOfField,
    AntiAliasing,
    Music,
    Effects,
    Display,
    Fullscreen,
    WindowSize,
    VSync,
    FrameRateCap,
    RenderScale,
    TouchControls,
    Language,
    ShowFps,
    Controls,
    KeyboardKeys,
    PadButtons,
    PressAKey,
    KeyTaken,
    EnterNameTitle,
    EnterNameBody,
    MoreGamesTitle,
    MoreGamesBody,
    Paused,
    Resume,
    MoveList,
    MainMenu,
    Stay,
    LeaveScreen,
    On,
    Off,
    Auto,
    Always,
    Never,
    None,
    English,
    Chinese,
    Back,
    Sound,
    ChooseFighter,
    Attack,
    HP,
    Defense,
    ComputerLevel,
    Opponent,
    ArcadeLadder,
    VictoryTitle,
    AllFightsWon,
    Count
};

// index = TextId
const std::vector<std::string>& EnglishTexts();
const std::vector<std::string>& ChineseTexts();

}  // namespace kestrune
