// The one catalogue of saved-preference keys that carry choices and results between scenes and runs.
// Composed keys ("Enemy" + N, "AttackChar" + i, ...) are built only here.
#pragma once

#include <string>

namespace kestrune::pref {

inline constexpr const char* kModeGame = "ModeGame";
inline constexpr const char* kMainIDSkin = "MainIDSkin";
inline constexpr const char* kSkinPlayer = "SkinPlayer";
inline constexpr const char* kSkinEnemy = "SkinEnemy";
inline constexpr const char* kEnemy = "Enemy";
inline constexpr const char* kStage = "Stage";
inline constexpr const char* kLevelAI = "LevelAI";
inline constexpr const char* kTotalGame = "TotalGame";
inline constexpr const char* kScorePlayer = "ScorePlayer";
inline constexpr const char* kScoreEnemy = "ScoreEnemy";
inline constexpr const char* kElo = "Elo";
inline constexpr const char* kFirstElo = "FirstElo";
inline constexpr const char* kVictory = "Victory";
inline constexpr const char* kCountRateGame = "CountRateGame";
inline constexpr const char* kRateGame = "RateGame";
inline constexpr const char* kBackgroundSoundVolume = "BackgroundSoundVolume";
inline constexpr const char* kEffectSoundVolume = "EffectSoundVolume";
inline constexpr const char* kFirstQualityGraphic = "FirstQualityGraphic";
inline constexpr const char* kTypeQuality = "TypeQuality";
inline constexpr const char* kAmbient = "Ambient";
inline constexpr const char* kBloom = "Bloom";
inline constexpr const char* kVignette = "Vignette";
inline constexpr const char* kColorGrading = "ColorGrading";
inline constexpr const char* kDepthOfField = "DepthOfField";
inline constexpr const char* kAntiAliasing = "AntiAliasing";
inline constexpr const char* kSizeRoom = "SizeRoom";
inline constexpr const char* kTypeGame = "TypeGame";
inline constexpr const char* kModeGame2 = "ModeGame2";
inline constexpr const char* kIDPlayerTest = "IDPlayerTest";
inline constexpr const char* kIDEnemyTest = "IDEnemyTest";
inline constexpr const char* kIDStageTest = "IDStageTest";
inline constexpr const char* kIsDeath = "IsDeath";

// The values of "ModeGame".
inline constexpr const char* kModeArcade = "Arcade";
inline constexpr const char* kModeVersusComputer = "VersusComputer";
inline constexpr const char* kModeTraining = "Training";
inline constexpr const char* kModeMultiplayer = "Multiplayer";
// The first-run marks.
inline constexpr const char* kOK = "OK";

// "Enemy" + n: the Arcade opponent of ladder fight n (1..32 are drawn, 1..12 used).
std::string EnemyKey(int n);
// "Stage" + n: the Arcade stage of ladder fight n (1..21 drawn, 1..12 used).
std::string StageKey(int n);
std::string AttackCharKey(int character);
std::string HPCharKey(int character);
std::string DefenseCharKey(int character);

// The online matchmaking key: "KestruneTypeGame" + TypeGame + "SizeRoom" + SizeRoom.
std::string MatchmakingKey(int typeGame, int sizeRoom);

}  // namespace kestrune::pref
