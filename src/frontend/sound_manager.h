// SoundManager: the one object of a run that plays the interface clicks (and three one-shot sounds)
// for every scene. The first copy survives scene loads; a later copy removes itself. The clicks do
// not follow the volume settings; Mute / Normal silence and restore them. Depends on behaviour.h,
// audio_source.h and the template registry.
#pragma once

#include <string>

#include "platform/audio_clip.h"
#include "platform/behaviour.h"
#include "platform/object.h"
#include "platform/template_registry.h"

namespace kestrune {

class AudioSource;

class SoundManager : public Behaviour {
    KESTRUNE_COMPONENT(SoundManager)
public:
    static constexpr float kOneShotLifetime = 1;  // seconds

    // The surviving instance of the current World, or null.
    static SoundManager* Instance();

    TemplateRef soundGunHit, soundJump, soundCoin;
    Ref<AudioSource> audioSource;  // the clicks' player: the object's own, found at first enable
    AudioClipPtr clickRight, clickWrong;

    void PlayClickRight();
    void PlayClickWrong();
    void PlaySoundJump();
    void PlaySoundGunHit();
    void PlaySoundCoin();
    void Mute();
    void Normal();

    void Awake() override;
    void Start() override;

private:
    void PlayClick(const AudioClipPtr& clip);
    void PlayOneShot(const TemplateRef& sound);
    std::string clickRightName() const { return clickRight ? clickRight->name : std::string(); }
    std::string clickWrongName() const { return clickWrong ? clickWrong->name : std::string(); }
};

}  // namespace kestrune
