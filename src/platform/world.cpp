// The frame loop and the object lifecycle.
#include "platform/world.h"

#include <algorithm>

#include "platform/audio_source.h"
#include "platform/audio_system.h"
#include "platform/button.h"
#include "platform/camera.h"
#include "platform/canvas.h"
#include "platform/collider.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/internal/animator_system.h"
#include "platform/internal/event_system.h"
#include "platform/light.h"
#include "platform/mesh_renderer.h"
#include "platform/network_client.h"
#include "platform/particle_burst.h"
#include "platform/physics.h"
#include "platform/pointer_handlers.h"
#include "platform/post_process_volume.h"
#include "platform/rect_transform.h"
#include "platform/ribbon_trail.h"
#include "platform/rigidbody.h"
#include "platform/slider.h"
#include "platform/text.h"

namespace kestrune {

namespace {
World* gCurrent = nullptr;  // the World being stepped; see World::Current
}

World* World::Current() { return gCurrent; }

// Scopes nest: each remembers the world that was current before it and puts it back on exit, so a
// world used from inside another's callback does not leave Current() pointing at itself.
World::Scope::Scope(World& w) : previous_(gCurrent) { gCurrent = &w; }
World::Scope::~Scope() { gCurrent = previous_; }

World::World() : World(Prefs::InMemory()) {}

World::World(Prefs p, WorldSettings settings) : random(settings.seed), prefs(std::move(p)) {
    log.SetEcho(settings.echoLog);
    prefs.AttachLog(log);
    // World::Current() already answers with this world while the types are registered and the
    // subsystems are constructed.
    Scope scope(*this);
    RegisterPlatformTypes();
    physics_ = std::make_unique<Physics>(*this);
    animators_ = std::make_unique<AnimatorSystem>(*this);
    events_ = std::make_unique<EventSystem>(*this);
    audio_ = std::make_unique<AudioSystem>(*this);
    graphics_ = std::make_unique<Graphics>(*this);
    network_ = std::make_unique<NetworkClient>(*this);
}

World::~World() {
    // The handlers run by DestroyAll may ask for World::Current(). They run first, while the
    // subsystems still exist; the later clear of objects_ drops whatever those handlers created.
    Scope scope(*this);
    DestroyAll(false);
    sequences_.clear();
    network_.reset();
    objects_.clear();
}

// ---------------------------------------------------------------- objects

GameObject& World::CreateObject(std::string name, GameObject* parent) {
    auto o = std::unique_ptr<GameObject>(new GameObject(*this));
    GameObject& ref = *o;
    ref.name = std::move(name);
    // Serials only grow and objects are appended, so objects_ stays in creation order; the
    // searches below rely on it.
    ref.serial_ = nextSerial_++;
    objects_.push_back(std::move(o));
    // The Transform is added before any other component, which also makes it the last to be torn
    // down in DestroyNow.
    ref.AddComponent<Transform>();
    if (parent) ref.SetParent(parent, false);
    return ref;
}

GameObject* World::Instantiate(const std::string& templateName, Vector3 position, Quaternion rotation,
                               GameObject* parent) {
    const Template* t = templates.Find(templateName);
    if (!t) {
        log.Error("Instantiate: no template named \"" + templateName + "\"");
        return nullptr;
    }
    // Holds back every Awake until this function returns, so the new components wake with their
    // parent, position and rotation already set.
    BuildBatch batch(*this);
    GameObject& root = t->build(*this);
    if (parent) root.SetParent(parent, false);
    // Must follow SetParent, because the world position is converted through the parent: under a
    // plain parent at x = 10, x = 12 is stored as local 2.
    root.transform().SetPosition(position);
    root.transform().SetRotation(rotation);
    return &root;
}

// Nothing is freed here: the object is only marked, and DestroyMarked removes it later, so callers
// may go on using the pointer for the rest of the frame's updates. A second request for a marked
// object is ignored.
void World::Destroy(GameObject* object, float delaySeconds) {
    if (!object) return;
    if (delaySeconds > 0) {
        // EndOfFrame counts the delay down in scaled time, the current frame included. At 0.02 s
        // per frame, a delay of 0.05 requested in Update leaves 0.03, 0.01, then -0.01, so the
        // object goes at the end of the third frame. The Ref lets the entry lapse if the object
        // dies sooner.
        timedDestroys_.push_back({Ref<GameObject>(object), delaySeconds});
        return;
    }
    if (object->destroyRequested_) return;
    object->destroyRequested_ = true;
    markedObjects_.push_back(Ref<GameObject>(object));
}

void World::Destroy(Component* component) {
    if (!component || component->destroyRequested_) return;
    if (dynamic_cast<Transform*>(component)) {
        log.Warning("Destroy: a Transform goes only with its object (\"" + component->gameObject().name + "\")");
        return;
    }
    component->destroyRequested_ = true;
    markedComponents_.push_back(Ref<Component>(component));
}

void World::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    while (object->parent_) object = object->parent_;
    // The flag goes on the topmost ancestor, because DestroyAll looks at roots only; the whole
    // hierarchy is therefore kept.
    object->keepOnLoad_ = true;
}

void World::EndBuild() {
    // Batches nest, and only the end of the outermost one wakes anything.
    if (--buildDepth_ > 0) return;
    // Awake (then OnEnable) in creation order, for what is active; the rest wakes on activation.
    std::vector<Component*> pending;
    // The list is emptied first, so a batch opened inside an Awake collects into a fresh one. The
    // Refs made from it turn empty for components that are destroyed along the way.
    pending.swap(pendingAwake_);
    std::vector<Ref<Component>> refs(pending.begin(), pending.end());
    for (auto& r : refs) {
        Component* c = r.Get();
        // A component may have been woken already, when an earlier Awake activated its object. One
        // on an inactive object is not queued again: ActivateSubtree wakes it later.
        if (!c || c->awoken_ || !c->gameObject().activeInHierarchy()) continue;
        if (c->isBehaviour_) AwakeAndEnable(static_cast<Behaviour&>(*c));
        else c->awoken_ = true;
    }
}

GameObject* World::Find(std::string_view name) const {
    // Destroyed objects leave null slots until Compact runs, hence the test of o. Among equal
    // names the oldest active object wins.
    for (const auto& o : objects_)
        if (o && o->name == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

GameObject* World::FindIncludingInactive(std::string_view name) const {
    for (const auto& o : objects_)
        if (o && o->name == name) return o.get();
    return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (o && o->tag == tag && o->activeInHierarchy()) out.push_back(o.get());
    return out;
}

Component* World::FindComponent(std::string_view typeName) const {
    const TypeInfo* type = types.Find(typeName);
    if (!type) return nullptr;
    // Components in creation order: objects in creation order, then their components in order.
    Component* best = nullptr;
    // Derived types match too, and inactive objects are searched as well. The break leaves only
    // the inner loop, so each object offers its first match and the lowest serial wins.
    uint64_t bestSerial = UINT64_MAX;
    for (const auto& o : objects_) {
        if (!o) continue;
        for (const auto& c : o->components_) {
            if (c->Type().IsA(*type)) {
                if (o->serial_ < bestSerial) {
                    best = c.get();
                    bestSerial = o->serial_;
                }
                break;
            }
        }
    }
    return best;
}

std::vector<GameObject*> World::RootObjects() const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (o && !o->parent_) out.push_back(o.get());
    return out;
}

size_t World::objectCount() const {
    size_t n = 0;
    for (const auto& o : objects_) n += o ? 1 : 0;
    return n;
}

// ---------------------------------------------------------------- lifecycle

void World::OnComponentAdded(Component& c) {
    // The cast is done once and its result kept in isBehaviour_, which is what permits the
    // static_casts throughout the lifecycle code.
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        c.isBehaviour_ = true;
        behaviours_.push_back(b);
    }
    // Inside a batch the component waits for EndBuild. Outside one it wakes at once, or, on an
    // inactive object, when ActivateSubtree reaches it.
    if (buildDepth_ > 0) {
        pendingAwake_.push_back(&c);
        return;
    }
    if (!c.gameObject().activeInHierarchy()) return;
    if (c.isBehaviour_) AwakeAndEnable(static_cast<Behaviour&>(c));
    else c.awoken_ = true;
}

void World::AwakeAndEnable(Behaviour& b) {
    // Handlers may destroy the behaviour, so the Ref is checked after each call before b is
    // touched again.
    Ref<Behaviour> alive(&b);
    if (!b.awoken_) {
        // Each flag is set before its handler runs, so a handler that toggles the behaviour or its
        // object cannot trigger the same call twice. Awake does not depend on enabled_: a disabled
        // behaviour wakes now and gets OnEnable and its Start once enabled.
        b.awoken_ = true;
        b.Awake();
        if (!alive || b.destroyRequested_) return;
    }
    if (b.enabled_ && !b.enableCalled_ && b.gameObject().activeInHierarchy()) {
        b.enableCalled_ = true;
        b.OnEnable();
        if (!alive) return;
    }
    // startQueued_ keeps a behaviour that is switched off and on before its Start from entering
    // the queue twice.
    if (b.enabled_ && !b.started_ && !b.startQueued_) {
        b.startQueued_ = true;
        pendingStarts_.push_back(&b);
    }
}

void World::OnActivated(GameObject& object) { ActivateSubtree(object); }
void World::OnDeactivating(GameObject& object) { DeactivateSubtree(object); }

void World::ActivateSubtree(GameObject& o) {
    if (!o.activeSelf_ || o.destroyRequested_) return;
    // During a build the waking is left to EndBuild; only the walk down the children goes on.
    if (buildDepth_ == 0) {
        // Works on a copy of Refs, because an Awake or OnEnable may add or remove components. The
        // activity test is repeated for each one, since an earlier handler may have switched the
        // object off again.
        std::vector<Ref<Component>> comps;
        for (auto& c : o.components_) comps.emplace_back(c.get());
        for (auto& r : comps) {
            Component* c = r.Get();
            if (!c || c->destroyRequested_ || !o.activeInHierarchy()) continue;
            if (c->isBehaviour_) AwakeAndEnable(static_cast<Behaviour&>(*c));
            else c->awoken_ = true;
        }
    }
    std::vector<Ref<GameObject>> kids(o.children_.begin(), o.children_.end());
    for (auto& k : kids)
        if (GameObject* child = k.Get()) ActivateSubtree(*child);
}

void World::DeactivateSubtree(GameObject& o) {
    if (!o.activeSelf_) return;  // was already inactive below this point
    for (auto& c : o.components_) {
        if (!c->isBehaviour_) continue;
        auto& b = static_cast<Behaviour&>(*c);
        // Sequences end for good here: reactivating the object does not resume them. enableCalled_
        // pairs each OnDisable with an earlier OnEnable.
        StopSequences(b);
        if (b.enableCalled_) {
            b.enableCalled_ = false;
            b.OnDisable();
        }
    }
    std::vector<Ref<GameObject>> kids(o.children_.begin(), o.children_.end());
    for (auto& k : kids)
        if (GameObject* child = k.Get()) DeactivateSubtree(*child);
}

void World::OnBehaviourEnabledChanged(Behaviour& b) {
    // Before Awake there is nothing to announce; AwakeAndEnable reads enabled_ when the time
    // comes.
    if (!b.awoken_ || !b.gameObject().activeInHierarchy()) return;
    if (b.enabled_) {
        AwakeAndEnable(b);
    } else if (b.enableCalled_) {
        // Unlike deactivating the object, disabling the behaviour leaves its sequences running.
        b.enableCalled_ = false;
        b.OnDisable();
    }
}

void World::RunPendingStarts() {
    // Starts may create objects whose Starts then also run this frame.
    while (!pendingStarts_.empty()) {
        std::vector<Behaviour*> batch;
        batch.swap(pendingStarts_);
        std::vector<Ref<Behaviour>> refs(batch.begin(), batch.end());
        for (auto& r : refs) {
            Behaviour* b = r.Get();
            if (!b) continue;
            // Cleared even when the Start is put off below, so that AwakeAndEnable can queue the
            // behaviour again once it is enabled or its object activated.
            b->startQueued_ = false;
            if (b->started_ || b->destroyRequested_) continue;
            // A behaviour disabled before its first frame waits for its Start until enabled.
            if (!b->isActiveAndEnabled()) continue;
            b->started_ = true;
            b->Start();
        }
    }
}

// ---------------------------------------------------------------- sequences

void World::StartSequence(Behaviour& owner, Sequence sequence) {
    // The sequence runs up to its first wait inside this call; AdvanceSequences then leaves it
    // alone until the next frame.
    if (sequence.Done()) return;
    if (!owner.gameObject().activeInHierarchy() || owner.destroyRequested_) {
        log.Warning("StartCoroutine on inactive object \"" + owner.gameObject().name + "\" ignored");
        return;
    }
    auto run = std::make_unique<RunningSequence>();
    run->owner = &owner;
    run->sequence = std::move(sequence);
    run->startFrame = time.frameCount;
    // Begin may start further sequences and so reallocate sequences_; the RunningSequence itself
    // stays where it is, so this pointer remains good.
    RunningSequence* r = run.get();
    sequences_.push_back(std::move(run));
    // While the count is above zero, StopSequences only sets cancelled and does not free the
    // sequence whose code is executing.
    ++r->running;
    r->sequence.Begin();
    --r->running;
}

void World::StopSequences(const Behaviour& owner) {
    for (auto& s : sequences_) {
        if (!s || s->owner != &owner) continue;
        // Resetting empties the slot without shifting the others, so the index loop in
        // AdvanceSequences stays valid if a sequence stops others.
        s->cancelled = true;
        // A frame whose code is running right now is destroyed once it has suspended.
        if (s->running == 0) s.reset();
    }
    needsCompact_ = true;
}

void World::AdvanceSequences() {
    size_t n = sequences_.size();  // sequences started during this pass wait for the next frame
    for (size_t i = 0; i < n; ++i) {
        RunningSequence* r = sequences_[i].get();
        // A sequence begun in frame 10 has already run its first stretch there, so its first
        // Advance comes in frame 11.
        if (!r || r->cancelled || r->startFrame == time.frameCount) continue;
        ++r->running;
        r->sequence.Advance(time.deltaTime, time.unscaledDeltaTime);
        --r->running;
    }
    // Finished and cancelled sequences are freed only now, when the pass is over and their code
    // has suspended.
    for (auto& s : sequences_)
        if (s && (s->cancelled || s->sequence.Done()) && s->running == 0) s.reset();
    std::erase_if(sequences_, [](const std::unique_ptr<RunningSequence>& s) { return !s; });
}

// ---------------------------------------------------------------- the frame

void World::Step(float realDeltaTime) {
    Scope scope(*this);
    // A negative step would run the clocks backwards.
    if (realDeltaTime < 0) realDeltaTime = 0;

    // (1) platform events
    time.unscaledDeltaTime = realDeltaTime;
    // The cap is applied before timeScale and only to scaled time: after a 2 s hitch
    // unscaledDeltaTime is 2, while deltaTime is kMaximumDeltaTime * timeScale. This also bounds
    // the fixed steps the frame has to catch up on.
    time.deltaTime = std::min(realDeltaTime, Time::kMaximumDeltaTime) * time.timeScale;
    time.frameCount++;
    time.time += time.deltaTime;
    time.unscaledTime += realDeltaTime;
    time.timeSinceLevelLoad += time.deltaTime;
    input.BeginFrame();
    graphics_->debugDraw().Clear();  // what was drawn last frame is redrawn by its writer or gone
    events_->ProcessPointers(input);
    network_->Poll();

    // (2) fixed steps, (3) pending Starts
    RunPendingStarts();
    // Starts are run on both sides of the fixed steps: behaviours waiting since the last frame
    // start before their first FixedUpdate, and those created during the steps start before
    // Update.
    RunFixedSteps();
    RunPendingStarts();

    // (4) Update
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        // Walks by index because an Update may add behaviours and reallocate the list. New ones
        // are reached but skipped, as they have not started; destroyed ones are null until
        // Compact.
        Behaviour* b = behaviours_[i];
        if (b && b->started_ && !b->destroyRequested_ && b->isActiveAndEnabled()) b->Update();
    }
    // (5) sequences, (6) animators
    AdvanceSequences();
    animators_->Advance(time.deltaTime);
    // (7) LateUpdate
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        // By now every Update, sequence and animator has advanced for this frame, so LateUpdate
        // can follow their results.
        Behaviour* b = behaviours_[i];
        if (b && b->started_ && !b->destroyRequested_ && b->isActiveAndEnabled()) b->LateUpdate();
    }
    // (8) scene loads, destructions
    EndOfFrame();
}

void World::RunFixedSteps() {
    constexpr double kEpsilon = 1e-7;  // so 60 frames of 1/60 s make exactly 50 steps
    // The remainder carries over: with a fixed step of 0.02, a frame of 0.05 runs two steps and
    // keeps 0.01. At timeScale 0 nothing is added, so physics stands still.
    fixedAccumulator_ += time.deltaTime;
    float frameDelta = time.deltaTime;
    // Without the test for a positive step, a fixedDeltaTime of zero would loop forever.
    while (fixedAccumulator_ + kEpsilon >= time.fixedDeltaTime && time.fixedDeltaTime > 0) {
        fixedAccumulator_ -= time.fixedDeltaTime;
        time.inFixedTimeStep = true;
        // Code that reads time.deltaTime inside FixedUpdate gets the fixed step; the frame's value
        // is put back after each step.
        time.deltaTime = time.fixedDeltaTime;
        for (size_t i = 0; i < behaviours_.size(); ++i) {
            Behaviour* b = behaviours_[i];
            if (b && b->started_ && !b->destroyRequested_ && b->isActiveAndEnabled()) b->FixedUpdate();
        }
        // Physics moves after every FixedUpdate, so what those set takes effect in the same step.
        physics_->Step(time.fixedDeltaTime);
        time.inFixedTimeStep = false;
        time.deltaTime = frameDelta;
    }
    // The epsilon lets a step run slightly early, which can leave the remainder just below zero.
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
}

void World::EndOfFrame() {
    if (!pendingScene_.empty()) {
        std::string name;
        // The request is taken out before loading, so one made by an Awake of the new scene is
        // kept for the end of the next frame.
        name.swap(pendingScene_);
        LoadSceneNow(name);
    }
    for (auto& t : timedDestroys_) {
        t.remaining -= time.deltaTime;
        // The tolerance absorbs rounding, so a 0.1 s delay over five frames of 0.02 s does not
        // slip to a sixth. DestroyMarked below removes the object in this same frame.
        if (t.remaining <= 1e-6 && t.object) Destroy(t.object.Get());
    }
    std::erase_if(timedDestroys_, [](const TimedDestroy& t) { return !t.object || t.remaining <= 1e-6; });
    DestroyMarked();
    Compact();
}

void World::Quit() {
    Scope scope(*this);
    if (quitRequested_) return;
    // Set before the handlers run, so a handler that calls Quit again returns at once. Disabled
    // behaviours are told too, provided they have woken.
    quitRequested_ = true;
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (b && !b->destroyRequested_ && b->awoken_) b->OnApplicationQuit();
    }
}

// ---------------------------------------------------------------- destruction

void World::DestroyMarked() {
    // OnDisable and OnDestroy may mark more, so the loop repeats until both lists stay empty.
    // Where a parent and its child are both marked, whichever Ref has gone empty is skipped.
    while (!markedObjects_.empty() || !markedComponents_.empty()) {
        std::vector<Ref<Component>> comps;
        comps.swap(markedComponents_);
        for (auto& r : comps)
            if (Component* c = r.Get()) DestroyComponentNow(*c);
        std::vector<Ref<GameObject>> objs;
        objs.swap(markedObjects_);
        for (auto& r : objs)
            if (GameObject* o = r.Get()) DestroyNow(*o);
    }
}

void World::DestroyComponentNow(Component& c) {
    GameObject& o = c.gameObject();
    if (c.isBehaviour_) {
        auto& b = static_cast<Behaviour&>(c);
        StopSequences(b);
        if (b.enableCalled_) {
            b.enableCalled_ = false;
            b.OnDisable();
        }
        // A behaviour that never woke gets no OnDestroy.
        if (b.awoken_) b.OnDestroy();
        // The slot is nulled, not erased, because erasing would shift the entries under the index
        // loops of Step and RunFixedSteps.
        std::replace(behaviours_.begin(), behaviours_.end(), &b, static_cast<Behaviour*>(nullptr));
        std::replace(pendingStarts_.begin(), pendingStarts_.end(), &b, static_cast<Behaviour*>(nullptr));
        std::erase(pendingStarts_, nullptr);
    }
    std::erase(pendingAwake_, &c);
    auto it = std::find_if(o.components_.begin(), o.components_.end(),
                           [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
    if (it != o.components_.end()) {
        // Moved out first, so the destructor runs when the object no longer lists the component.
        std::unique_ptr<Component> dying = std::move(*it);
        o.components_.erase(it);
    }
    needsCompact_ = true;
}

void World::DestroyNow(GameObject& o) {
    o.destroyRequested_ = true;
    // Children first see their own end, then the parent's components go.
    std::vector<Ref<GameObject>> kids(o.children_.begin(), o.children_.end());
    // Each child erases itself from children_, so the loop needs its own copy. For a parent A with
    // child B, both of B's handlers run before A's OnDisable.
    for (auto& k : kids)
        if (GameObject* child = k.Get()) DestroyNow(*child);
    // Read while parent_ is still linked, since activity depends on the ancestors.
    bool active = o.activeInHierarchy();
    for (auto& c : o.components_) {
        c->destroyRequested_ = true;
        if (!c->isBehaviour_) continue;
        auto& b = static_cast<Behaviour&>(*c);
        StopSequences(b);
        if (b.enableCalled_ && active) {
            b.enableCalled_ = false;
            b.OnDisable();
        }
    }
    // A separate pass: every OnDisable comes before the first OnDestroy, and no component is freed
    // until all have run, so handlers can still reach their siblings.
    for (auto& c : o.components_)
        if (c->isBehaviour_ && c->awoken_) static_cast<Behaviour&>(*c).OnDestroy();
    for (auto& c : o.components_) {
        if (c->isBehaviour_) {
            Behaviour* b = static_cast<Behaviour*>(c.get());
            std::replace(behaviours_.begin(), behaviours_.end(), b, static_cast<Behaviour*>(nullptr));
            std::erase(pendingStarts_, b);
        }
        std::erase(pendingAwake_, c.get());
    }
    if (o.parent_) std::erase(o.parent_->children_, &o);
    o.parent_ = nullptr;
    // Reverse order, so a component is torn down before the ones added earlier (the Transform last).
    while (!o.components_.empty()) o.components_.pop_back();
    for (auto& slot : objects_)
        if (slot.get() == &o) {
            // This frees the object, so o must not be used afterwards.
            slot.reset();
            break;
        }
    needsCompact_ = true;
}

void World::DestroyAll(bool keepKept) {
    // RootObjects returns a copy. Marking the roots is enough, because DestroyNow takes their
    // children along.
    for (GameObject* root : RootObjects())
        if (!keepKept || !root->keepOnLoad_) Destroy(root);
    // Delayed destructions of objects that are kept stay in force across a scene load.
    timedDestroys_.erase(
        std::remove_if(timedDestroys_.begin(), timedDestroys_.end(),
                       [](const TimedDestroy& t) { return !t.object || t.object->IsDestroyRequested(); }),
        timedDestroys_.end());
    DestroyMarked();
    Compact();
}

void World::Compact() {
    // Compacting shifts indices, so it must not run while a loop walks these lists; EndOfFrame
    // calls it after the frame's loops are over.
    if (!needsCompact_) return;
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return !o; });
    std::erase(behaviours_, nullptr);
    std::erase_if(sequences_, [](const std::unique_ptr<RunningSequence>& s) { return !s; });
    needsCompact_ = false;
}

// ---------------------------------------------------------------- scenes

void World::LoadScene(const std::string& name) {
    if (!scenes.Find(name)) {
        log.Error("LoadScene: no scene named \"" + name + "\"");
        return;
    }
    // The load waits for EndOfFrame, so the calling object lives out the frame. A later request
    // replaces this one; an unknown name leaves it standing.
    pendingScene_ = name;
}

void World::LoadSceneNow(const std::string& name) {
    Scope scope(*this);
    const SceneDef* scene = scenes.Find(name);
    if (!scene) {
        log.Error("LoadScene: no scene named \"" + name + "\"");
        return;
    }
    // The old objects are gone, handlers included, before the new scene is built. Clearing
    // pendingScene_ next discards any load those handlers asked for.
    DestroyAll(true);
    pendingScene_.clear();
    activeScene_ = scene->name;
    time.timeSinceLevelLoad = 0;
    log.Info("Scene \"" + scene->name + "\" loaded");
    // All Awakes wait until the whole scene is built, so each can find the scene's other objects.
    BuildBatch batch(*this);
    scene->build(*this);
}

// ---------------------------------------------------------------- operations by name

int World::CallOperation(GameObject& object, std::string_view operation, const Value& argument) {
    int called = 0;
    // Refs guard against an operation that destroys components further down the list.
    std::vector<Ref<Component>> comps;
    for (auto& c : object.components_)
        if (c->isBehaviour_) comps.emplace_back(c.get());
    for (auto& r : comps) {
        Component* c = r.Get();
        if (!c) continue;
        // Each behaviour on this object runs at most one operation, the one nearest its own class.
        // Children are not asked, and a result of 0 means that nobody knew the name.
        if (const OperationInfo* op = c->Type().FindOperation(operation)) {
            op->call(*c, argument);
            ++called;
        }
    }
    return called;
}

}  // namespace kestrune

namespace kestrune {

// Makes these types findable by name; FindComponent returns null for a name that is not
// registered.
void World::RegisterPlatformTypes() {
    types.Register(Transform::StaticType());
    types.Register(Rigidbody::StaticType());
    types.Register(Collider::StaticType());
    types.Register(BoxCollider::StaticType());
    types.Register(RectTransform::StaticType());
    types.Register(Canvas::StaticType());
    types.Register(Image::StaticType());
    types.Register(Text::StaticType());
    types.Register(Button::StaticType());
    types.Register(PointerHandlers::StaticType());
    types.Register(Slider::StaticType());
    types.Register(AudioSource::StaticType());
    types.Register(MeshRenderer::StaticType());
    types.Register(ParticleBurst::StaticType());
    types.Register(RibbonTrail::StaticType());
    types.Register(Camera::StaticType());
    types.Register(Light::StaticType());
    types.Register(PostProcessVolume::StaticType());
}

}  // namespace kestrune
