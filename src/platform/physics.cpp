// Physics: one Box2D body per Rigidbody and one static body per solid static collider; fixture
// shapes rebuilt only when a collider's projected box changed; triggers found by our own overlap
// pass (so kinematic and static ones report too), solid contacts read from Box2D's touching list.
#include "platform/physics.h"

#include <box2d/b2_body.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>

#include "platform/collider.h"
#include "platform/collision.h"
#include "platform/rigidbody.h"
#include "platform/world.h"

namespace kestrune {

namespace {

constexpr int kLayerCount = 32;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// A box seen edge-on (or of size zero) still needs an area Box2D accepts.
constexpr float kMinHalfExtent = 0.01f;
constexpr float kMinArea = 1e-4f;

// (object creation serial, collider registration order): the order notices are sorted by.
using Key = std::pair<uint64_t, uint64_t>;

// Being destroyed at the end of this frame: the collider itself or any object above it.
bool BeingDestroyed(const Component& c) {
    if (c.IsDestroyRequested()) return true;
    for (const GameObject* o = &c.gameObject(); o; o = o->parent())
        if (o->IsDestroyRequested()) return true;
    return false;
}

Matrix4 LocalMatrix(const Transform& t) { return Matrix4::TRS(t.localPosition, t.localRotation, t.localScale); }

// The object's matrix relative to `top`, an ancestor (identity when it is `top`).
Matrix4 MatrixBelow(const GameObject& object, const GameObject& top) {
    if (&object == &top) return Matrix4{};
    Matrix4 m = LocalMatrix(object.transform());
    for (const GameObject* p = object.parent(); p && p != &top; p = p->parent()) m = LocalMatrix(p->transform()) * m;
    return m;
}

// The box in a body's frame, projected onto x-y: centre, then the three half axes (x, y each),
// turned by -angle (given as its cosine and sine) into the body's own orientation.
std::array<float, 8> BoxGeometry(const Matrix4& m, Vector3 center, Vector3 size, float cosA, float sinA) {
    Vector3 v[4] = {m.MultiplyPoint(center), m.MultiplyVector({size.x * 0.5f, 0, 0}),
                    m.MultiplyVector({0, size.y * 0.5f, 0}), m.MultiplyVector({0, 0, size.z * 0.5f})};
    std::array<float, 8> g;
    for (int i = 0; i < 4; ++i) {
        g[2 * i] = cosA * v[i].x + sinA * v[i].y;
        g[2 * i + 1] = cosA * v[i].y - sinA * v[i].x;
    }
    return g;
}

bool AllFinite(const std::array<float, 8>& g) {
    return std::all_of(g.begin(), g.end(), [](float f) { return std::isfinite(f); });
}

float Cross(b2Vec2 o, b2Vec2 a, b2Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// The projection of a box is the convex hull of its eight corners (at most a hexagon). Vertices
// closer than Box2D's welding distance are merged first, so Box2D never sees a degenerate polygon.
void BuildPolygon(const std::array<float, 8>& g, b2PolygonShape& shape) {
    b2Vec2 c(g[0], g[1]), u0(g[2], g[3]), u1(g[4], g[5]), u2(g[6], g[7]);
    b2Vec2 pts[8];
    for (int i = 0; i < 8; ++i) pts[i] = c + ((i & 1) ? u0 : -u0) + ((i & 2) ? u1 : -u1) + ((i & 4) ? u2 : -u2);
    std::sort(std::begin(pts), std::end(pts),
              [](b2Vec2 a, b2Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    b2Vec2 hull[16];  // Andrew's monotone chain, counter-clockwise
    int h = 0;
    for (int i = 0; i < 8; ++i) {
        while (h >= 2 && Cross(hull[h - 2], hull[h - 1], pts[i]) <= 0) --h;
        hull[h++] = pts[i];
    }
    for (int i = 6, lower = h + 1; i >= 0; --i) {
        while (h >= lower && Cross(hull[h - 2], hull[h - 1], pts[i]) <= 0) --h;
        hull[h++] = pts[i];
    }
    --h;  // the last point repeats the first
    b2Vec2 kept[b2_maxPolygonVertices];
    int k = 0;
    for (int i = 0; i < h && k < b2_maxPolygonVertices; ++i) {
        bool near = false;
        for (int j = 0; j < k && !near; ++j) near = b2DistanceSquared(hull[i], kept[j]) < b2_linearSlop * b2_linearSlop;
        if (!near) kept[k++] = hull[i];
    }
    float area2 = 0;
    for (int i = 0; i < k; ++i) area2 += b2Cross(kept[i], kept[(i + 1) % k]);
    if (k >= 3 && area2 * 0.5f > kMinArea) {
        shape.Set(kept, k);
        return;
    }
    b2Vec2 lo = pts[0], hi = pts[0];
    for (const b2Vec2& p : pts) {
        lo = b2Min(lo, p);
        hi = b2Max(hi, p);
    }
    shape.SetAsBox(std::max((hi.x - lo.x) * 0.5f, kMinHalfExtent), std::max((hi.y - lo.y) * 0.5f, kMinHalfExtent),
                   0.5f * (lo + hi), 0);
}

}  // namespace

// ---------------------------------------------------------------- bookkeeping

struct Physics::BodyEntry {
    Rigidbody* rigidbody = nullptr;
    b2Body* body = nullptr;
    Matrix4 orientation;               // the object's world matrix without its translation, this step
    float cosAngle = 1, sinAngle = 0;  // the body angle at the start of this step
    Vector2 written;                   // the transform's (x, y) after the last write-back
    float writtenAngle = 0;            // the body angle the transform's rotation already shows
    b2Vec2 moveTarget{0, 0};
    b2Vec2 velocityBeforeMove{0, 0};
    float appliedMass = 0;
    bool live = false;
    bool moving = false;  // a kinematic MovePosition is under way this step
    bool massDirty = true;
    bool shapesMoved = false;  // a fixture's shape changed in place: refresh the broad phase
    bool massWarned = false;
};

struct Physics::ColliderEntry {
    BoxCollider* collider = nullptr;
    Key key;
    BodyEntry* owner = nullptr;    // null: a static collider
    b2Body* staticBody = nullptr;  // solid static colliders only
    b2Fixture* fixture = nullptr;  // solid colliders, while live
    b2PolygonShape shape;          // in the owner's frame (a static collider's own frame)
    b2Transform frame;             // where the shape is in the world, as of the last step
    b2AABB bounds;
    std::array<float, 8> geometry{};  // what `shape` was built from
    int layer = 0;
    int filteredLayer = -1;  // the layer and matrix version Box2D last filtered with
    uint32_t filteredVersion = 0;
    float friction = 0;
    bool hasShape = false;
    bool trigger = false;
    bool live = false;
    bool warned = false;  // one log line per collider for a bad layer or transform
};

struct Physics::Contact {
    Key first, second;  // first < second
    Ref<BoxCollider> a, b;
};

struct Physics::Event {
    Notice kind;
    Contact contact;
};

namespace {

bool Less(const Key& a1, const Key& b1, const Key& a2, const Key& b2) { return std::tie(a1, b1) < std::tie(a2, b2); }

}  // namespace

// Solid contacts obey the same layer matrix as triggers. Box2D's own filter bits have only 16
// categories, so the 32 layers are checked here; fixtures are refiltered when a layer or the
// matrix changes.
class Physics::LayerFilter : public b2ContactFilter {
public:
    explicit LayerFilter(const Physics& physics) : physics_(physics) {}
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        auto* ea = reinterpret_cast<const ColliderEntry*>(a->GetUserData().pointer);
        auto* eb = reinterpret_cast<const ColliderEntry*>(b->GetUserData().pointer);
        return ea && eb && physics_.Collides(ea->layer, eb->layer);
    }

private:
    const Physics& physics_;
};

Physics::Physics(World& world)
    : world_(world),
      filter_(std::make_unique<LayerFilter>(*this)),
      box2d_(std::make_unique<b2World>(b2Vec2(gravity.x, gravity.y))) {
    collides_.fill(0xFFFFFFFFu);
    box2d_->SetContactFilter(filter_.get());
    // Bodies never sleep: a sleeping body would stop refreshing its contacts, and a fight holds
    // only a few bodies.
    box2d_->SetAllowSleeping(false);
}

Physics::~Physics() {
    for (auto& b : bodies_) b->rigidbody->body_ = nullptr;
    for (auto& c : colliders_) c->collider->attachedRigidbody_ = nullptr;
}

void Physics::Add(Rigidbody& body) {
    for (auto& b : bodies_)
        if (b->rigidbody == &body) return;
    auto entry = std::make_unique<BodyEntry>();
    entry->rigidbody = &body;
    bodies_.push_back(std::move(entry));
}

void Physics::Remove(Rigidbody& body) {
    auto it = std::find_if(bodies_.begin(), bodies_.end(), [&](const auto& b) { return b->rigidbody == &body; });
    if (it == bodies_.end()) return;
    BodyEntry& b = **it;
    // The body's fixtures go with it; its colliders find their new owner at the next step.
    for (auto& c : colliders_)
        if (c->owner == &b) {
            c->fixture = nullptr;
            c->owner = nullptr;
            c->hasShape = false;
            c->collider->attachedRigidbody_ = nullptr;
        }
    if (b.body) {
        b2Vec2 v = b.body->GetLinearVelocity();
        body.velocity_ = {v.x, v.y};
        body.body_ = nullptr;
        box2d_->DestroyBody(b.body);
    }
    bodies_.erase(it);
}

void Physics::Add(BoxCollider& collider) {
    for (auto& c : colliders_)
        if (c->collider == &collider) return;
    auto entry = std::make_unique<ColliderEntry>();
    entry->collider = &collider;
    entry->key = {collider.gameObject().serial(), nextOrder_++};
    colliders_.push_back(std::move(entry));
}

void Physics::Remove(BoxCollider& collider) {
    auto it =
        std::find_if(colliders_.begin(), colliders_.end(), [&](const auto& c) { return c->collider == &collider; });
    if (it == colliders_.end()) return;
    ColliderEntry& e = **it;
    ReleaseCollider(e);
    collider.attachedRigidbody_ = nullptr;
    // A destroyed collider leaves its pairs without exit notices: there is nobody left to name.
    Key key = e.key;
    auto involves = [&](const Contact& c) { return c.first == key || c.second == key; };
    std::erase_if(triggers_, involves);
    std::erase_if(touching_, involves);
    colliders_.erase(it);
}

bool Physics::ValidLayer(int layer, const char* what) const {
    if (layer >= 0 && layer < kLayerCount) return true;
    world_.log.Warning(std::string(what) + ": layer " + std::to_string(layer) + " is outside 0..31; ignored");
    return false;
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (!ValidLayer(a, "IgnoreLayerCollision") || !ValidLayer(b, "IgnoreLayerCollision")) return;
    uint32_t rowA = collides_[a], rowB = collides_[b];
    if (ignore) {
        collides_[a] &= ~(1u << b);
        collides_[b] &= ~(1u << a);
    } else {
        collides_[a] |= 1u << b;
        collides_[b] |= 1u << a;
    }
    if (collides_[a] != rowA || collides_[b] != rowB) ++matrixVersion_;
}

bool Physics::LinecastStatic(Vector3 from, Vector3 to, Vector3& hit) const {
    struct Nearest : b2RayCastCallback {
        bool found = false;
        b2Vec2 point{0, 0};
        float ReportFixture(b2Fixture* fixture, const b2Vec2& p, const b2Vec2&, float fraction) override {
            if (fixture->IsSensor() || fixture->GetBody()->GetType() != b2_staticBody) return -1;  // pass through
            found = true;
            point = p;
            return fraction;  // only nearer hits from here on
        }
    };
    b2Vec2 a(from.x, from.y), b(to.x, to.y);
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return false;
    if ((b - a).LengthSquared() <= 0) return false;
    Nearest nearest;
    box2d_->RayCast(&nearest, a, b);
    if (!nearest.found) return false;
    hit = {nearest.point.x, nearest.point.y, from.z};
    return true;
}

bool Physics::GetIgnoreLayerCollision(int a, int b) const {
    if (!ValidLayer(a, "GetIgnoreLayerCollision") || !ValidLayer(b, "GetIgnoreLayerCollision")) return false;
    return !Collides(a, b);
}

Physics::BodyEntry* Physics::OwnerOf(const GameObject& object) const {
    for (const GameObject* p = &object; p; p = p->parent())
        for (auto& b : bodies_)
            if (&b->rigidbody->gameObject() == p) return b.get();
    return nullptr;
}

// ---------------------------------------------------------------- the step

void Physics::Step(float dt) {
    if (stepping_) {
        world_.log.Error("Physics::Step called from inside a physics notice; ignored");
        return;
    }
    if (!(dt > 0)) return;
    stepping_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{stepping_};

    box2d_->SetGravity({gravity.x, gravity.y});
    SyncBodies(dt);
    SyncColliders();
    box2d_->Step(dt, kVelocityIterations, kPositionIterations);
    WriteBack();
    FindTriggerPairs();
    FindTouchingPairs();
    Deliver();
}

void Physics::SyncBodies(float dt) {
    for (auto& entry : bodies_) {
        BodyEntry& b = *entry;
        Rigidbody& rb = *b.rigidbody;
        Transform& t = rb.transform();
        b.live = rb.isActiveAndEnabled() && !BeingDestroyed(rb);
        Vector3 p = t.position();
        b2BodyType type = rb.isKinematic ? b2_kinematicBody : b2_dynamicBody;
        if (!b.body) {
            b2BodyDef def;
            def.type = type;
            def.position.Set(p.x, p.y);
            def.fixedRotation = rb.freezeRotation;
            def.linearVelocity.Set(rb.velocity_.x, rb.velocity_.y);
            def.allowSleep = false;
            def.enabled = b.live;
            def.userData.pointer = reinterpret_cast<uintptr_t>(&b);
            b.body = box2d_->CreateBody(&def);
            rb.body_ = b.body;
            b.written = {p.x, p.y};
            b.massDirty = true;
        }
        b2Body& body = *b.body;
        if (body.IsEnabled() != b.live) body.SetEnabled(b.live);
        if (!b.live) {
            // A force or a move asked for while the body is switched off acts on nothing.
            rb.force_ = {};
            rb.hasMoveTarget_ = false;
            continue;
        }
        if (body.GetType() != type) {
            body.SetType(type);
            b.massDirty = true;
        }
        if (body.IsFixedRotation() != rb.freezeRotation) {
            body.SetFixedRotation(rb.freezeRotation);
            b.massDirty = true;
        }
        if (rb.mass != b.appliedMass) b.massDirty = true;
        body.SetLinearDamping(rb.drag > 0 ? rb.drag : 0);
        body.SetGravityScale(rb.useGravity ? rb.gravityScale : 0);
        // The game wrote the transform (or a parent's) since the last step: the body follows.
        if (p.x != b.written.x || p.y != b.written.y) {
            body.SetTransform({p.x, p.y}, body.GetAngle());
            b.written = {p.x, p.y};
        }
        if (rb.hasMoveTarget_) {
            b2Vec2 target(rb.moveTarget_.x, rb.moveTarget_.y);
            if (type == b2_kinematicBody) {
                b.velocityBeforeMove = body.GetLinearVelocity();
                body.SetLinearVelocity((1.0f / dt) * (target - body.GetPosition()));
                b.moveTarget = target;
                b.moving = true;
            } else {
                body.SetTransform(target, body.GetAngle());
            }
            rb.hasMoveTarget_ = false;
        }
        if (type == b2_dynamicBody && (rb.force_.x != 0 || rb.force_.y != 0))
            body.ApplyForceToCenter({rb.force_.x, rb.force_.y}, true);
        rb.force_ = {};
        b.orientation = t.LocalToWorld();
        b.orientation.m[12] = b.orientation.m[13] = b.orientation.m[14] = 0;
        float angle = body.GetAngle();
        b.cosAngle = angle == 0 ? 1.0f : std::cos(angle);
        b.sinAngle = angle == 0 ? 0.0f : std::sin(angle);
    }
}

void Physics::SyncColliders() {
    for (auto& entry : colliders_) SyncCollider(*entry);
    for (auto& entry : bodies_) {
        BodyEntry& b = *entry;
        if (!b.body || !b.live) continue;
        if (b.massDirty) ApplyMass(b);
        if (b.shapesMoved) b.body->SetTransform(b.body->GetPosition(), b.body->GetAngle());
        b.shapesMoved = false;
    }
}

void Physics::SyncCollider(ColliderEntry& e) {
    BoxCollider& c = *e.collider;
    GameObject& o = c.gameObject();
    BodyEntry* owner = OwnerOf(o);
    if (owner != e.owner) {
        ReleaseCollider(e);
        e.owner = owner;
        c.attachedRigidbody_ = owner ? owner->rigidbody : nullptr;
    }
    e.live = c.isActiveAndEnabled() && !BeingDestroyed(c) && (!owner || owner->live);
    int layer = o.layer;
    if (layer < 0 || layer >= kLayerCount) {
        if (!e.warned)
            world_.log.Warning("Collider \"" + o.name + "\": layer " + std::to_string(layer) +
                               " is outside 0..31; using 0");
        e.warned = true;
        layer = 0;
    }
    e.layer = layer;
    if (e.trigger != c.isTrigger) {
        DestroyFixture(e);
        e.trigger = c.isTrigger;
    }
    if (!e.live) {
        DestroyFixture(e);
        return;
    }

    Matrix4 m;
    std::array<float, 8> g;
    if (owner) {
        m = owner->orientation * MatrixBelow(o, owner->rigidbody->gameObject());
        g = BoxGeometry(m, c.center, c.size, owner->cosAngle, owner->sinAngle);
    } else {
        m = o.transform().LocalToWorld();
        b2Vec2 origin(m.m[12], m.m[13]);
        m.m[12] = m.m[13] = m.m[14] = 0;
        g = BoxGeometry(m, c.center, c.size, 1, 0);
        if (std::isfinite(origin.x) && std::isfinite(origin.y)) {
            if (!e.trigger && !e.staticBody) {
                b2BodyDef def;
                def.type = b2_staticBody;
                def.position = origin;
                e.staticBody = box2d_->CreateBody(&def);
            } else if (e.staticBody && !(e.staticBody->GetPosition() == origin)) {
                e.staticBody->SetTransform(origin, 0);
            }
            e.frame.Set(origin, 0);
        } else {
            g[0] = NAN;  // refused below, with the rest of a broken transform
        }
    }
    if (!AllFinite(g)) {
        if (!e.warned)
            world_.log.Warning("Collider \"" + o.name + "\": its transform is not finite; left out of physics");
        e.warned = true;
        e.live = false;
        DestroyFixture(e);
        return;
    }
    if (!e.hasShape || g != e.geometry) {
        e.geometry = g;
        BuildPolygon(g, e.shape);
        e.hasShape = true;
        UpdateFixtureShape(e);
    }
    if (e.trigger) return;
    if (!e.fixture) {
        CreateFixture(e);
        return;
    }
    float friction = c.friction > 0 ? c.friction : 0;
    if (friction != e.friction) {
        e.fixture->SetFriction(friction);
        e.friction = friction;
    }
    if (e.filteredLayer != e.layer || e.filteredVersion != matrixVersion_) {
        e.fixture->Refilter();
        e.filteredLayer = e.layer;
        e.filteredVersion = matrixVersion_;
    }
}

void Physics::CreateFixture(ColliderEntry& e) {
    b2Body* target = e.owner ? e.owner->body : e.staticBody;
    if (!target) return;
    e.friction = e.collider->friction > 0 ? e.collider->friction : 0;
    b2FixtureDef def;
    def.shape = &e.shape;
    def.density = 1;  // only the centre and inertia come from the boxes; ApplyMass sets the mass
    def.friction = e.friction;
    def.restitution = 0;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&e);
    e.fixture = target->CreateFixture(&def);
    e.filteredLayer = e.layer;
    e.filteredVersion = matrixVersion_;
    if (e.owner) e.owner->massDirty = true;
}

// A box that moved or changed size keeps its fixture (and its contacts) when its outline keeps
// its vertex count, as Box2D allows; the body's fixtures are then re-synchronised with the
// broad phase before the step. Otherwise the fixture is made anew.
void Physics::UpdateFixtureShape(ColliderEntry& e) {
    if (!e.fixture) return;
    auto* shape = static_cast<b2PolygonShape*>(e.fixture->GetShape());
    if (shape->m_count != e.shape.m_count) {
        DestroyFixture(e);
        return;
    }
    *shape = e.shape;
    if (e.owner) {
        e.owner->massDirty = true;
        e.owner->shapesMoved = true;
    } else if (e.staticBody) {
        e.staticBody->SetTransform(e.staticBody->GetPosition(), 0);
    }
}

void Physics::DestroyFixture(ColliderEntry& e) {
    if (!e.fixture) return;
    e.fixture->GetBody()->DestroyFixture(e.fixture);
    e.fixture = nullptr;
    if (e.owner) e.owner->massDirty = true;
}

void Physics::ReleaseCollider(ColliderEntry& e) {
    DestroyFixture(e);
    if (e.staticBody) {
        box2d_->DestroyBody(e.staticBody);
        e.staticBody = nullptr;
    }
    e.hasShape = false;
}

// The mass is the Rigidbody's; the centre of mass and the rotational inertia come from its solid
// boxes (scaled to that mass). A body without boxes turns about its origin without inertia.
void Physics::ApplyMass(BodyEntry& b) {
    b.massDirty = false;
    Rigidbody& rb = *b.rigidbody;
    b.appliedMass = rb.mass;
    if (b.body->GetType() != b2_dynamicBody) return;
    float mass = rb.mass;
    if (!(mass > 0) || !std::isfinite(mass)) {
        if (!b.massWarned)
            world_.log.Warning("Rigidbody \"" + rb.gameObject().name + "\": mass " + std::to_string(mass) +
                               " is not positive; using 1");
        b.massWarned = true;
        mass = 1;
    }
    b.body->ResetMassData();
    b2MassData md;
    b.body->GetMassData(&md);
    float c2 = b2Dot(md.center, md.center);
    float perMass = (md.I - md.mass * c2) / md.mass;  // inertia about the centre, per unit of mass
    md.I = perMass > 1e-4f * c2 && perMass > 0 ? mass * (perMass + c2) : 0;
    md.mass = mass;
    b.body->SetMassData(&md);
}

void Physics::WriteBack() {
    for (auto& entry : bodies_) {
        BodyEntry& b = *entry;
        if (!b.live || !b.body) continue;
        b2Body& body = *b.body;
        if (b.moving) {
            body.SetTransform(b.moveTarget, body.GetAngle());
            body.SetLinearVelocity(b.velocityBeforeMove);
            b.moving = false;
        }
        Transform& t = b.rigidbody->transform();
        b2Vec2 q = body.GetPosition();
        Vector3 p = t.position();
        if (q.x != p.x || q.y != p.y) {
            t.SetPosition({q.x, q.y, p.z});
            p = t.position();
        }
        b.written = {p.x, p.y};
        float angle = body.GetAngle();
        if (angle != b.writtenAngle) {
            t.SetRotation(Quaternion::AngleAxis((angle - b.writtenAngle) * kRad2Deg, Vector3::Forward()) *
                          t.rotation());
            b.writtenAngle = angle;
        }
    }
}

// ---------------------------------------------------------------- contacts and notices

void Physics::FindTriggerPairs() {
    lastTriggers_.swap(triggers_);
    triggers_.clear();
    live_.clear();
    for (auto& entry : colliders_) {
        ColliderEntry& e = *entry;
        if (!e.live || !e.hasShape) continue;
        if (e.owner) e.frame = e.owner->body->GetTransform();
        e.shape.ComputeAABB(&e.bounds, e.frame, 0);
        live_.push_back(&e);
    }
    // A fight holds about a dozen colliders: a plain pair loop with a bounds test first.
    for (size_t i = 0; i < live_.size(); ++i) {
        ColliderEntry& a = *live_[i];
        for (size_t j = i + 1; j < live_.size(); ++j) {
            ColliderEntry& b = *live_[j];
            if (!a.trigger && !b.trigger) continue;
            if (a.owner == b.owner) continue;  // one body's own boxes, or two static ones
            if (!Collides(a.layer, b.layer)) continue;
            if (!b2TestOverlap(a.bounds, b.bounds)) continue;
            if (!b2TestOverlap(&a.shape, 0, &b.shape, 0, a.frame, b.frame)) continue;
            if (a.key < b.key)
                triggers_.push_back({a.key, b.key, Ref<BoxCollider>(a.collider), Ref<BoxCollider>(b.collider)});
            else triggers_.push_back({b.key, a.key, Ref<BoxCollider>(b.collider), Ref<BoxCollider>(a.collider)});
        }
    }
    std::sort(triggers_.begin(), triggers_.end(),
              [](const Contact& x, const Contact& y) { return Less(x.first, x.second, y.first, y.second); });
}

void Physics::FindTouchingPairs() {
    lastTouching_.swap(touching_);
    touching_.clear();
    for (b2Contact* c = box2d_->GetContactList(); c; c = c->GetNext()) {
        if (!c->IsTouching() || !c->IsEnabled()) continue;
        auto* a = reinterpret_cast<ColliderEntry*>(c->GetFixtureA()->GetUserData().pointer);
        auto* b = reinterpret_cast<ColliderEntry*>(c->GetFixtureB()->GetUserData().pointer);
        if (!a || !b) continue;
        if (a->key < b->key)
            touching_.push_back({a->key, b->key, Ref<BoxCollider>(a->collider), Ref<BoxCollider>(b->collider)});
        else touching_.push_back({b->key, a->key, Ref<BoxCollider>(b->collider), Ref<BoxCollider>(a->collider)});
    }
    std::sort(touching_.begin(), touching_.end(),
              [](const Contact& x, const Contact& y) { return Less(x.first, x.second, y.first, y.second); });
}

void Physics::Deliver() {
    events_.clear();
    // Walks two sorted pair lists together: fn(pair, wasThere, isThere).
    auto merge = [](const std::vector<Contact>& last, const std::vector<Contact>& now, auto&& fn) {
        size_t i = 0, j = 0;
        while (i < last.size() || j < now.size()) {
            if (j == now.size() ||
                (i < last.size() && Less(last[i].first, last[i].second, now[j].first, now[j].second))) {
                fn(last[i++], true, false);
            } else if (i == last.size() || Less(now[j].first, now[j].second, last[i].first, last[i].second)) {
                fn(now[j++], false, true);
            } else {
                fn(now[j], true, true);
                ++i;
                ++j;
            }
        }
    };
    auto collect = [&](const std::vector<Contact>& last, const std::vector<Contact>& now, Notice kind, bool was,
                       bool is) {
        merge(last, now, [&](const Contact& c, bool w, bool n) {
            if (w == was && n == is) events_.push_back({kind, c});
        });
    };
    collect(lastTriggers_, triggers_, Notice::TriggerEnter, false, true);
    collect(lastTriggers_, triggers_, Notice::TriggerStay, true, true);
    collect(lastTriggers_, triggers_, Notice::TriggerExit, true, false);
    collect(lastTouching_, touching_, Notice::CollisionEnter, false, true);
    collect(lastTouching_, touching_, Notice::CollisionExit, true, false);

    for (const Event& ev : events_) {
        Notify(ev.kind, ev.contact.a, ev.contact.b);
        Notify(ev.kind, ev.contact.b, ev.contact.a);
    }
}

// One side of a notice: the behaviours of `self`'s body object, then of its own object.
// Handlers may destroy or deactivate anything; every call re-checks both colliders first.
void Physics::Notify(Notice kind, const Ref<BoxCollider>& selfRef, const Ref<BoxCollider>& otherRef) {
    auto gone = [&] {
        BoxCollider* s = selfRef.Get();
        BoxCollider* o = otherRef.Get();
        return !s || !o || BeingDestroyed(*s) || BeingDestroyed(*o);
    };
    if (gone()) return;
    BoxCollider& self = *selfRef.Get();
    targets_.clear();
    auto addBehaviours = [&](const GameObject& object) {
        for (const auto& component : object.components())
            if (auto* b = dynamic_cast<Behaviour*>(component.get())) targets_.emplace_back(b);
    };
    Rigidbody* rb = self.attachedRigidbody();
    if (rb) addBehaviours(rb->gameObject());
    if (!rb || &rb->gameObject() != &self.gameObject()) addBehaviours(self.gameObject());

    for (const Ref<Behaviour>& target : targets_) {
        Behaviour* b = target.Get();
        if (gone()) return;
        if (!b || b->IsDestroyRequested() || !b->isActiveAndEnabled()) continue;
        BoxCollider& me = *selfRef.Get();
        BoxCollider& other = *otherRef.Get();
        switch (kind) {
            case Notice::TriggerEnter: b->OnTriggerEnter(other); break;
            case Notice::TriggerStay: b->OnTriggerStay(other); break;
            case Notice::TriggerExit: b->OnTriggerExit(other); break;
            case Notice::CollisionEnter:
            case Notice::CollisionExit: {
                Collision collision;
                collision.collider = &other;
                collision.rigidbody = other.attachedRigidbody();
                collision.gameObject = collision.rigidbody ? &collision.rigidbody->gameObject() : &other.gameObject();
                collision.thisCollider = &me;
                if (kind == Notice::CollisionEnter) b->OnCollisionEnter(collision);
                else b->OnCollisionExit(collision);
                break;
            }
        }
    }
}

}  // namespace kestrune
