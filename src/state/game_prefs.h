// Typed accessors of the saved-preference catalogue: one named read and write per key, composed keys
// ("Enemy" + n, "Stage" + n, "AttackChar" + i, ...) through pref_keys.h, and the stored indices that
// pick list entries checked against the list's size (an outside value reads as 0, with a log line).
// Nothing is cached: every read asks the store again. Depends on prefs.h, log.h and pref_keys.h.
#pragma once

#include <string>

namespace kestrune {

class Log;
class Prefs;
class World;

class GamePrefs {
public:
    GamePrefs(Prefs& prefs, Log& log) : prefs_(prefs), log_(log) {}
    explicit GamePrefs(World& world);

    // ---- mode ----
    std::string ModeGame() const;
    void SetModeGame(const std::string& mode);
    bool IsMode(const char* mode) const { return ModeGame() == mode; }

    // ---- list indices, checked against the list's size `count` ----
    int MainIDSkin(int count) const;
    int SkinPlayer(int count) const;
    int SkinEnemy(int count) const;
    int Enemy(int count) const;
    int EnemyAt(int n, int count) const;  // "Enemy" + n
    int Stage(int count) const;
    int StageAt(int n, int count) const;  // "Stage" + n
    void SetMainIDSkin(int v);
    void SetSkinPlayer(int v);
    void SetSkinEnemy(int v);
    void SetEnemy(int v);
    void SetEnemyAt(int n, int v);
    void SetStage(int v);
    void SetStageAt(int n, int v);

    // ---- the fight in progress and the ladder ----
    int LevelAI() const;  // 1..5 select Level1..Level5; anything else leaves the computer's own level
    void SetLevelAI(int v);
    int TotalGame() const;
    void SetTotalGame(int v);
    int ScorePlayer() const;
    void SetScorePlayer(int v);
    int ScoreEnemy() const;
    void SetScoreEnemy(int v);

    // ---- results and prompts ----
    int Elo() const;
    void SetElo(int v);
    std::string FirstElo() const;
    void SetFirstElo(const std::string& v);
    int Victory() const;
    void SetVictory(int v);
    int CountRateGame() const;
    void SetCountRateGame(int v);
    std::string RateGame() const;
    void SetRateGame(const std::string& v);

    // ---- sound ----
    float BackgroundSoundVolume() const;
    void SetBackgroundSoundVolume(float v);
    float EffectSoundVolume() const;
    void SetEffectSoundVolume(float v);

    // ---- graphics ----
    std::string FirstQualityGraphic() const;
    void SetFirstQualityGraphic(const std::string& v);
    int TypeQuality() const;
    void SetTypeQuality(int v);
    int Ambient() const;
    void SetAmbient(int v);
    int Bloom() const;
    void SetBloom(int v);
    int Vignette() const;
    void SetVignette(int v);
    int ColorGrading() const;
    void SetColorGrading(int v);
    int DepthOfField() const;
    void SetDepthOfField(int v);
    int AntiAliasing() const;
    void SetAntiAliasing(int v);

    // ---- character select star ratings of character i ----
    int AttackChar(int i) const;
    void SetAttackChar(int i, int v);
    int HPChar(int i) const;
    void SetHPChar(int i, int v);
    int DefenseChar(int i) const;
    void SetDefenseChar(int i, int v);

    // ---- online ----
    int SizeRoom() const;
    void SetSizeRoom(int v);
    int TypeGame() const;
    std::string ModeGame2() const;
    void SetModeGame2(const std::string& v);

    // ---- test entry screen ----
    int IDPlayerTest() const;
    void SetIDPlayerTest(int v);
    int IDEnemyTest() const;
    void SetIDEnemyTest(int v);
    int IDStageTest() const;
    void SetIDStageTest(int v);
    std::string IsDeath() const;
    void SetIsDeath(const std::string& v);

private:
    Prefs& prefs_;
    Log& log_;
};

}  // namespace kestrune
