// The click sounds and one-shot sounds of the run.
#include "frontend/sound_manager.h"

#include "platform/audio_source.h"
#include "platform/game_object.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace kestrune {

// Serves click and one-shot sounds from a single object that outlives scene changes. The first
// instance to awake registers itself, and later copies destroy their own object. Clicks share the
// object's AudioSource, whereas one-shots are made from templates and removed after a fixed time.
// The mute state lives on that shared source, and each one-shot copies it when created.
const TypeInfo& SoundManager::StaticType() {
    using ReadOnlyName = void (SoundManager::*)(std::string);
    static const TypeInfo t = DefineType<SoundManager, Behaviour>(
        "SoundManager",
        {KESTRUNE_FIELD(SoundManager, soundGunHit), KESTRUNE_FIELD(SoundManager, soundJump),
         KESTRUNE_FIELD(SoundManager, soundCoin), KESTRUNE_FIELD(SoundManager, audioSource),
         Property("clickRight", &SoundManager::clickRightName, ReadOnlyName(nullptr)),
         Property("clickWrong", &SoundManager::clickWrongName, ReadOnlyName(nullptr))},
        {Operation("PlayClickRight", &SoundManager::PlayClickRight),
         Operation("PlayClickWrong", &SoundManager::PlayClickWrong),
         Operation("PlaySoundJump", &SoundManager::PlaySoundJump),
         Operation("PlaySoundGunHit", &SoundManager::PlaySoundGunHit),
         Operation("PlaySoundCoin", &SoundManager::PlaySoundCoin), Operation("Mute", &SoundManager::Mute),
         Operation("Normal", &SoundManager::Normal)});
    return t;
}

// Null when there is no current World or no manager has registered, so callers check it, as
// SettingQuality::PlayClick does.
SoundManager* SoundManager::Instance() {
    World* w = World::Current();
    return w ? w->GetInstance<SoundManager>() : nullptr;
}

// The early return matters: a duplicate that went on would replace the registered instance with an
// object about to be destroyed.
void SoundManager::Awake() {
    SoundManager* existing = world().GetInstance<SoundManager>();
    if (existing && existing != this) {
        // The first one keeps serving; this scene's copy goes.
        world().Destroy(&gameObject());
        return;
    }
    world().SetInstance(this);
    world().DontDestroyOnLoad(&gameObject());
}

void SoundManager::Start() { audioSource = GetComponent<AudioSource>(); }

// The single source holds one clip at a time, so each click replaces the clip of the one before.
// Without a source the call does nothing.
void SoundManager::PlayClick(const AudioClipPtr& clip) {
    AudioSource* source = audioSource.Get();
    if (!source) return;
    source->clip = clip;
    source->Play();
}

void SoundManager::PlayClickRight() { PlayClick(clickRight); }
void SoundManager::PlayClickWrong() { PlayClick(clickWrong); }

void SoundManager::PlayOneShot(const TemplateRef& sound) {
    GameObject* made = world().Instantiate(sound, Vector3::Zero());
    if (!made) return;  // the log names the missing template
    // The new object plays through its own AudioSource, which the manager's mute does not cover,
    // so the setting is copied over.
    if (audioSource && audioSource->mute)
        if (AudioSource* player = made->GetComponent<AudioSource>()) player->mute = true;
    // The removal is delayed by `kOneShotLifetime`, giving the sound that long to play.
    world().Destroy(made, kOneShotLifetime);
}

void SoundManager::PlaySoundJump() { PlayOneShot(soundJump); }
void SoundManager::PlaySoundGunHit() { PlayOneShot(soundGunHit); }
void SoundManager::PlaySoundCoin() { PlayOneShot(soundCoin); }

// Silences clicks at once and one-shots made from now on; those already made keep the mute state
// they were given.
void SoundManager::Mute() {
    if (audioSource) audioSource->mute = true;
}

// Lifts the mute for the shared source and for later one-shots only.
void SoundManager::Normal() {
    if (audioSource) audioSource->mute = false;
}

}  // namespace kestrune
