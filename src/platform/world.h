// One World is one phone: it owns its objects, time, random numbers, preferences, log, input,
// scenes, templates, physics, animators, UI events, audio and its multiplayer client, and steps
// them in the frame order the game relies on. Two Worlds can live side by side in one process.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/behaviour.h"
#include "platform/game_object.h"
#include "platform/game_time.h"
#include "platform/input.h"
#include "platform/internal/scene_registry.h"
#include "platform/internal/type_registry.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/template_registry.h"

namespace kestrune {

class Physics;
class AnimatorSystem;
class EventSystem;
class AudioSystem;
class Graphics;
class NetworkClient;

struct WorldSettings {
    uint64_t seed = 1;
    bool echoLog = true;  // log lines also to standard error
};

class World {
public:
    explicit World(Prefs prefs, WorldSettings settings = {});
    World();  // in-memory preferences, seed 1: what tests want
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The World being stepped (scene-wide controllers publish their Instance per World).
    static World* Current();
    // Makes this World current for the scope (tests that drive two Worlds side by side).
    class Scope {
    public:
        explicit Scope(World& w);
        ~Scope();

    private:
        World* previous_;
    };

    // ---- the frame ----
    void Step(float realDeltaTime);  // exactly one frame, headless
    // Runs OnApplicationQuit on every behaviour once and marks the World as quitting.
    void Quit();
    bool quitRequested() const { return quitRequested_; }

    // ---- objects ----
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    // Builds a registered template at a world pose; null (and a log line) for an unknown name.
    GameObject* Instantiate(const std::string& templateName, Vector3 position = {},
                            Quaternion rotation = Quaternion::Identity(), GameObject* parent = nullptr);
    GameObject* Instantiate(const TemplateRef& t, Vector3 position = {}, Quaternion rotation = Quaternion::Identity(),
                            GameObject* parent = nullptr) {
        return Instantiate(t.name, position, rotation, parent);
    }
    // Destroyed at the end of this frame, or once `delaySeconds` of scaled time have passed.
    void Destroy(GameObject* object, float delaySeconds = 0);
    void Destroy(Component* component);
    void DontDestroyOnLoad(GameObject* object);

    // While a build batch is open, new components wait for Awake until the batch closes, so a
    // builder can wire fields first (templates and scenes build inside one).
    void BeginBuild() { ++buildDepth_; }
    void EndBuild();
    class BuildBatch {
    public:
        explicit BuildBatch(World& w) : w_(w) { w_.BeginBuild(); }
        ~BuildBatch() { w_.EndBuild(); }

    private:
        World& w_;
    };

    GameObject* Find(std::string_view name) const;  // first active object of that name
    GameObject* FindIncludingInactive(std::string_view name) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    Component* FindComponent(std::string_view typeName) const;  // first live one, in creation order
    template <class T>
    T* FindObjectOfType() const {
        for (const auto& o : objects_)
            if (o)
                if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    std::vector<GameObject*> RootObjects() const;
    size_t objectCount() const;

    // Per-World storage behind the rules' static `Instance` of scene-wide controllers.
    template <class T>
    T* GetInstance() const {
        auto it = instances_.find(&T::StaticType());
        return it == instances_.end() ? nullptr : static_cast<T*>(it->second.Get());
    }
    template <class T>
    void SetInstance(T* instance) {
        instances_[&T::StaticType()] = Ref<Component>(instance);
    }

    // ---- scenes ----
    void LoadScene(const std::string& name);  // takes effect at the end of the frame
    const std::string& activeSceneName() const { return activeScene_; }
    int activeSceneBuildIndex() const { return SceneBuildIndex(activeScene_); }
    bool sceneLoadPending() const { return !pendingScene_.empty(); }
    // Loads at once (tests and the scenario runner between frames).
    void LoadSceneNow(const std::string& name);

    // ---- services ----
    // Opens a web page or file in the desktop's viewer; false with a reason. Empty (headless and in
    // tests): nothing is opened and the caller reports that.
    std::function<bool(const std::string& url, std::string& error)> openUrl;
    Time time;
    Input input;
    Random random;
    Log log;
    Prefs prefs;
    SceneRegistry scenes;
    TemplateRegistry templates;
    TypeRegistry types;

    Physics& physics() { return *physics_; }
    AnimatorSystem& animators() { return *animators_; }
    EventSystem& events() { return *events_; }
    AudioSystem& audio() { return *audio_; }
    Graphics& graphics() { return *graphics_; }
    NetworkClient& network() { return *network_; }

    // ---- used by GameObject, Behaviour and the subsystems ----
    void OnComponentAdded(Component& c);
    void OnActivated(GameObject& object);     // became active in the hierarchy
    void OnDeactivating(GameObject& object);  // about to become inactive in the hierarchy
    void OnBehaviourEnabledChanged(Behaviour& b);
    void StartSequence(Behaviour& owner, Sequence sequence);
    void StopSequences(const Behaviour& owner);
    // Calls the named operation on every behaviour of `object` that declares it; returns how many
    // did. Animation events and remote calls come through here.
    int CallOperation(GameObject& object, std::string_view operation, const Value& argument);

private:
    struct RunningSequence {
        Behaviour* owner = nullptr;
        Sequence sequence;
        int startFrame = 0;
        int running = 0;  // >0 while its code is on the stack
        bool cancelled = false;
    };
    struct TimedDestroy {
        Ref<GameObject> object;
        double remaining;
    };

    void AwakeAndEnable(Behaviour& b);
    void ActivateSubtree(GameObject& o);
    void DeactivateSubtree(GameObject& o);
    void RunPendingStarts();
    void RunFixedSteps();
    void AdvanceSequences();
    void EndOfFrame();
    void DestroyMarked();
    void DestroyNow(GameObject& o);
    void DestroyComponentNow(Component& c);
    void DestroyAll(bool keepKept);
    void Compact();
    void RegisterPlatformTypes();

    std::vector<std::unique_ptr<GameObject>> objects_;  // creation order; null slots compacted
    std::vector<Behaviour*> behaviours_;                // creation order; null slots compacted
    std::vector<Behaviour*> pendingStarts_;
    std::vector<Component*> pendingAwake_;  // inside a build batch
    std::vector<std::unique_ptr<RunningSequence>> sequences_;
    std::vector<Ref<GameObject>> markedObjects_;
    std::vector<Ref<Component>> markedComponents_;
    std::vector<TimedDestroy> timedDestroys_;
    std::map<const TypeInfo*, Ref<Component>> instances_;
    std::string activeScene_, pendingScene_;
    int buildDepth_ = 0;
    double fixedAccumulator_ = 0;
    uint64_t nextSerial_ = 1;
    bool quitRequested_ = false;
    bool needsCompact_ = false;

    std::unique_ptr<Physics> physics_;
    std::unique_ptr<AnimatorSystem> animators_;
    std::unique_ptr<EventSystem> events_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<Graphics> graphics_;
    std::unique_ptr<NetworkClient> network_;
};

}  // namespace kestrune
