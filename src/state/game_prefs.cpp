// Typed preference accessors.
#include "state/game_prefs.h"

#include "platform/prefs.h"
#include "platform/world.h"
#include "state/pref_index.h"
#include "state/pref_keys.h"

namespace kestrune {

// Maps each named accessor to one preference key, so callers need not spell keys or pick the
// stored type. Reads and writes go straight to the store, and two GamePrefs objects on the same
// store therefore see each other's changes. List indices are read through ReadIndex, which checks
// them against the caller's count; the other values are returned as stored, and no setter checks
// its argument. This constructor borrows the world's store and log by reference, so the world must
// outlive the object.
GamePrefs::GamePrefs(World& world) : GamePrefs(world.prefs, world.log) {}

// The string is returned without a check against the known modes, so callers must cope with an
// unknown or empty one.
std::string GamePrefs::ModeGame() const { return prefs_.GetString(pref::kModeGame); }
void GamePrefs::SetModeGame(const std::string& mode) { prefs_.SetString(pref::kModeGame, mode); }

// With count 16, a stored 15 is returned, while 16 or -1 is logged and read as 0. With count 0 the
// result is still 0, so an empty list must be handled before indexing.
int GamePrefs::MainIDSkin(int count) const { return ReadIndex(prefs_, log_, pref::kMainIDSkin, count); }
int GamePrefs::SkinPlayer(int count) const { return ReadIndex(prefs_, log_, pref::kSkinPlayer, count); }
int GamePrefs::SkinEnemy(int count) const { return ReadIndex(prefs_, log_, pref::kSkinEnemy, count); }
int GamePrefs::Enemy(int count) const { return ReadIndex(prefs_, log_, pref::kEnemy, count); }
// The number is part of the key: n = 3 reads "Enemy3", which is separate from the plain "Enemy"
// read above.
int GamePrefs::EnemyAt(int n, int count) const { return ReadIndex(prefs_, log_, pref::EnemyKey(n), count); }
int GamePrefs::Stage(int count) const { return ReadIndex(prefs_, log_, pref::kStage, count); }
int GamePrefs::StageAt(int n, int count) const { return ReadIndex(prefs_, log_, pref::StageKey(n), count); }
// The index setters store whatever they get. A bad index shows up only at a later checked read,
// which returns 0 but leaves the stored value in place, so the warning repeats on each read.
void GamePrefs::SetMainIDSkin(int v) { prefs_.SetInt(pref::kMainIDSkin, v); }
void GamePrefs::SetSkinPlayer(int v) { prefs_.SetInt(pref::kSkinPlayer, v); }
void GamePrefs::SetSkinEnemy(int v) { prefs_.SetInt(pref::kSkinEnemy, v); }
void GamePrefs::SetEnemy(int v) { prefs_.SetInt(pref::kEnemy, v); }
void GamePrefs::SetEnemyAt(int n, int v) { prefs_.SetInt(pref::EnemyKey(n), v); }
void GamePrefs::SetStage(int v) { prefs_.SetInt(pref::kStage, v); }
// Uses the same composed key as StageAt, so a value written for n is found again only under the
// same n.
void GamePrefs::SetStageAt(int n, int v) { prefs_.SetInt(pref::StageKey(n), v); }

// Unlike the list indices, the level is not range-checked here; the test fight replaces values
// outside 1..5 itself.
int GamePrefs::LevelAI() const { return prefs_.GetInt(pref::kLevelAI); }
void GamePrefs::SetLevelAI(int v) { prefs_.SetInt(pref::kLevelAI, v); }
int GamePrefs::TotalGame() const { return prefs_.GetInt(pref::kTotalGame); }
void GamePrefs::SetTotalGame(int v) { prefs_.SetInt(pref::kTotalGame, v); }
// Both scores live in the store, so they outlast a scene change, and a new fight has to reset
// them, as the test fight does.
int GamePrefs::ScorePlayer() const { return prefs_.GetInt(pref::kScorePlayer); }
void GamePrefs::SetScorePlayer(int v) { prefs_.SetInt(pref::kScorePlayer, v); }
int GamePrefs::ScoreEnemy() const { return prefs_.GetInt(pref::kScoreEnemy); }
void GamePrefs::SetScoreEnemy(int v) { prefs_.SetInt(pref::kScoreEnemy, v); }
int GamePrefs::Elo() const { return prefs_.GetInt(pref::kElo); }
void GamePrefs::SetElo(int v) { prefs_.SetInt(pref::kElo, v); }
int GamePrefs::Victory() const { return prefs_.GetInt(pref::kVictory); }
void GamePrefs::SetVictory(int v) { prefs_.SetInt(pref::kVictory, v); }
int GamePrefs::CountRateGame() const { return prefs_.GetInt(pref::kCountRateGame); }
void GamePrefs::SetCountRateGame(int v) { prefs_.SetInt(pref::kCountRateGame, v); }
// The graphics values from here to AntiAliasing are plain ints without validation; their meaning
// is left to the code that applies them.
int GamePrefs::TypeQuality() const { return prefs_.GetInt(pref::kTypeQuality); }
void GamePrefs::SetTypeQuality(int v) { prefs_.SetInt(pref::kTypeQuality, v); }
int GamePrefs::Ambient() const { return prefs_.GetInt(pref::kAmbient); }
void GamePrefs::SetAmbient(int v) { prefs_.SetInt(pref::kAmbient, v); }
int GamePrefs::Bloom() const { return prefs_.GetInt(pref::kBloom); }
void GamePrefs::SetBloom(int v) { prefs_.SetInt(pref::kBloom, v); }
int GamePrefs::Vignette() const { return prefs_.GetInt(pref::kVignette); }
void GamePrefs::SetVignette(int v) { prefs_.SetInt(pref::kVignette, v); }
int GamePrefs::ColorGrading() const { return prefs_.GetInt(pref::kColorGrading); }
void GamePrefs::SetColorGrading(int v) { prefs_.SetInt(pref::kColorGrading, v); }
int GamePrefs::DepthOfField() const { return prefs_.GetInt(pref::kDepthOfField); }
void GamePrefs::SetDepthOfField(int v) { prefs_.SetInt(pref::kDepthOfField, v); }
int GamePrefs::AntiAliasing() const { return prefs_.GetInt(pref::kAntiAliasing); }
void GamePrefs::SetAntiAliasing(int v) { prefs_.SetInt(pref::kAntiAliasing, v); }
int GamePrefs::SizeRoom() const { return prefs_.GetInt(pref::kSizeRoom); }
void GamePrefs::SetSizeRoom(int v) { prefs_.SetInt(pref::kSizeRoom, v); }
// The three test indices come back unclamped. The test fight limits them when it copies them to
// the real fighter, opponent and stage keys.
int GamePrefs::IDPlayerTest() const { return prefs_.GetInt(pref::kIDPlayerTest); }
void GamePrefs::SetIDPlayerTest(int v) { prefs_.SetInt(pref::kIDPlayerTest, v); }
int GamePrefs::IDEnemyTest() const { return prefs_.GetInt(pref::kIDEnemyTest); }
void GamePrefs::SetIDEnemyTest(int v) { prefs_.SetInt(pref::kIDEnemyTest, v); }
int GamePrefs::IDStageTest() const { return prefs_.GetInt(pref::kIDStageTest); }
void GamePrefs::SetIDStageTest(int v) { prefs_.SetInt(pref::kIDStageTest, v); }
std::string GamePrefs::FirstElo() const { return prefs_.GetString(pref::kFirstElo); }
void GamePrefs::SetFirstElo(const std::string& v) { prefs_.SetString(pref::kFirstElo, v); }
std::string GamePrefs::RateGame() const { return prefs_.GetString(pref::kRateGame); }
void GamePrefs::SetRateGame(const std::string& v) { prefs_.SetString(pref::kRateGame, v); }
std::string GamePrefs::FirstQualityGraphic() const { return prefs_.GetString(pref::kFirstQualityGraphic); }
void GamePrefs::SetFirstQualityGraphic(const std::string& v) { prefs_.SetString(pref::kFirstQualityGraphic, v); }
// Stored under its own key, so writing it leaves ModeGame, and with it IsMode, unchanged.
std::string GamePrefs::ModeGame2() const { return prefs_.GetString(pref::kModeGame2); }
void GamePrefs::SetModeGame2(const std::string& v) { prefs_.SetString(pref::kModeGame2, v); }
// Holds the text as typed rather than a flag; DeathFieldOn decides what counts as yes.
std::string GamePrefs::IsDeath() const { return prefs_.GetString(pref::kIsDeath); }
void GamePrefs::SetIsDeath(const std::string& v) { prefs_.SetString(pref::kIsDeath, v); }
// Volumes are floats and are not clamped on either side.
float GamePrefs::BackgroundSoundVolume() const { return prefs_.GetFloat(pref::kBackgroundSoundVolume); }
void GamePrefs::SetBackgroundSoundVolume(float v) { prefs_.SetFloat(pref::kBackgroundSoundVolume, v); }
float GamePrefs::EffectSoundVolume() const { return prefs_.GetFloat(pref::kEffectSoundVolume); }
void GamePrefs::SetEffectSoundVolume(float v) { prefs_.SetFloat(pref::kEffectSoundVolume, v); }
// This key has a read but no setter in the class.
int GamePrefs::TypeGame() const { return prefs_.GetInt(pref::kTypeGame); }
// The character index goes straight into the key, so i = 4 reads "AttackChar4"; it is not checked
// against the number of characters.
int GamePrefs::AttackChar(int i) const { return prefs_.GetInt(pref::AttackCharKey(i)); }
void GamePrefs::SetAttackChar(int i, int v) { prefs_.SetInt(pref::AttackCharKey(i), v); }
int GamePrefs::HPChar(int i) const { return prefs_.GetInt(pref::HPCharKey(i)); }
void GamePrefs::SetHPChar(int i, int v) { prefs_.SetInt(pref::HPCharKey(i), v); }
int GamePrefs::DefenseChar(int i) const { return prefs_.GetInt(pref::DefenseCharKey(i)); }
void GamePrefs::SetDefenseChar(int i, int v) { prefs_.SetInt(pref::DefenseCharKey(i), v); }

}  // namespace kestrune
