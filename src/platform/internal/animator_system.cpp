// Animator stepping and once-only warnings.
#include "platform/internal/animator_system.h"

#include <algorithm>

#include "platform/animator.h"
#include "platform/world.h"

namespace kestrune {

// Steps the registered animators in registration order, holding them by Ref so that a destroyed
// one reads as null, is skipped and is then dropped.
AnimatorSystem::AnimatorSystem(World& world) : world_(world) { world_.types.Register(Animator::StaticType()); }

AnimatorSystem::~AnimatorSystem() = default;

void AnimatorSystem::Register(Animator& animator) { animators_.emplace_back(&animator); }

void AnimatorSystem::Advance(float dt) {
    // Animators woken by this frame's events wait for the next frame.
    size_t n = animators_.size();
    // Indexed because an animator woken during a->Advance may append to animators_, which would
    // invalidate iterators.
    for (size_t i = 0; i < n; ++i) {
        Animator* a = animators_[i].Get();
        if (!a || a->IsDestroyRequested() || a->gameObject().IsDestroyRequested() || !a->isActiveAndEnabled()) continue;
        a->Advance(dt);
    }
    // Pruned only after the loop, so no index shifts under it.
    std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
}

void AnimatorSystem::WarnOnce(const std::string& key, const std::string& line) {
    if (reported_.insert(key).second) world_.log.Warning(line);
}

}  // namespace kestrune
