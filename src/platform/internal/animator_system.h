// Advances every enabled Animator on an active object once per frame, after the timed sequences,
// in the order the animators first woke (creation order for objects built active). It also owns
// the World's once-only animation warnings and registers the Animator type with its World.
// Depends on world.h and animator.h (in the source).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/object.h"

namespace kestrune {

class Animator;
class World;

class AnimatorSystem {
public:
    explicit AnimatorSystem(World& world);
    ~AnimatorSystem();
    AnimatorSystem(const AnimatorSystem&) = delete;
    AnimatorSystem& operator=(const AnimatorSystem&) = delete;

    void Advance(float dt);

    // Called by Animator::Awake.
    void Register(Animator& animator);
    // Logs `line` as a warning the first time `key` is reported in this World: a fault in shared
    // data shows once, not once per fighter per frame.
    void WarnOnce(const std::string& key, const std::string& line);

private:
    World& world_;
    std::vector<Ref<Animator>> animators_;
    std::set<std::string> reported_;
};

}  // namespace kestrune
