// Remote transform smoothing.
#include "online/network_smoothing.h"

#include <cmath>
#include <limits>

#include "platform/game_object.h"
#include "platform/network_client.h"
#include "platform/network_view.h"
#include "platform/reflect.h"
#include "platform/transform.h"
#include "platform/world.h"

namespace kestrune {

namespace {

// Normalized linear interpolation along the shorter arc, t clamped to 0..1.
Quaternion Nlerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp(t, 0.0f, 1.0f);
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q stand for the same rotation, so a negative dot means b is written with the opposite
    // sign; without the flip the blend would turn the long way round.
    float s = dot < 0 ? -1.0f : 1.0f;
    Quaternion q{a.x + (s * b.x - a.x) * t, a.y + (s * b.y - a.y) * t, a.z + (s * b.z - a.z) * t,
                 a.w + (s * b.w - a.w) * t};
    // A straight blend of two unit quaternions falls short of unit length: halfway between
    // rotations 90 degrees apart it is about 0.92 long, so it is scaled back before use as a
    // rotation.
    return q.Normalized();
}

// Turns by the fraction maxDegrees / angle and never past the target: 90 degrees apart with a step
// of 30 is a third of the way. An unbounded step lands on the target.
Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle <= 0 || maxDegrees >= angle) return to;
    // A zero or negative step holds still; a negative fraction would otherwise reach Slerp.
    if (maxDegrees <= 0) return from;
    return Slerp(from, to, maxDegrees / angle);
}

Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    Vector3 d = target - current;
    float distance = d.Magnitude();
    if (distance <= maxDelta || distance == 0) return target;
    return current + d * (maxDelta / distance);
}

}  // namespace

// Keep the names in the order of the enumerators when adding one.
const EnumInfo& ReflectEnum(NetworkSmoothing::TypeSyncPosition) {
    static const EnumInfo e{"TypeSyncPosition", {"Lerp", "MoveTowards"}};
    return e;
}

const EnumInfo& ReflectEnum(NetworkSmoothing::TypeSyncRotation) {
    static const EnumInfo e{"TypeSyncRotation", {"Lerp", "RotateTowards"}};
    return e;
}

// The table leaves out realRot and myTransform, which Start and Awake set at run time.
const TypeInfo& NetworkSmoothing::StaticType() {
    static const TypeInfo t = DefineType<NetworkSmoothing, Behaviour>(
        "NetworkSmoothing",
        {KESTRUNE_FIELD(NetworkSmoothing, realPos), KESTRUNE_FIELD(NetworkSmoothing, realScale),
         KESTRUNE_FIELD(NetworkSmoothing, typeSyncPosition), KESTRUNE_FIELD(NetworkSmoothing, typeSyncRotation),
         KESTRUNE_FIELD(NetworkSmoothing, isSyncPosition), KESTRUNE_FIELD(NetworkSmoothing, isSyncRotation),
         KESTRUNE_FIELD(NetworkSmoothing, isSynceScale), KESTRUNE_FIELD(NetworkSmoothing, isLocalPosition),
         KESTRUNE_FIELD(NetworkSmoothing, speedLerpPosition), KESTRUNE_FIELD(NetworkSmoothing, speedLerpRotation),
         KESTRUNE_FIELD(NetworkSmoothing, speedLerpScale), KESTRUNE_FIELD(NetworkSmoothing, timeLerpPos),
         KESTRUNE_FIELD(NetworkSmoothing, timeLerpRot), KESTRUNE_FIELD(NetworkSmoothing, timeLerpPos2),
         KESTRUNE_FIELD(NetworkSmoothing, timeLerpRot2), KESTRUNE_FIELD(NetworkSmoothing, isTeleport),
         KESTRUNE_FIELD(NetworkSmoothing, khoangCachTeleport), KESTRUNE_FIELD(NetworkSmoothing, isUpdateNewTransform)});
    return t;
}

// With an interval of 0.04 s, a fixed step of 0.02 s and a ping of 100 ms, t is 2, the ping spans
// 5 steps and the result is 0.5 / 5 = 0.1. A longer interval or a higher ping gives a smaller
// step.
float NetworkSmoothing::StepSize(float interval, float fixedDelta, int pingMs) {
    float t = interval / fixedDelta;
    float pingSteps = (float(pingMs) / 1000.0f) / fixedDelta;
    // Infinity is usable by the callers: the Lerp modes clamp it to 1 and the others reach their
    // target at once.
    if (pingSteps <= 0) return std::numeric_limits<float>::infinity();
    return (1.0f / t) / pingSteps;
}

// Must run before the other methods, which use myTransform without a null check.
void NetworkSmoothing::Awake() { myTransform = &transform(); }

// The stream does not say which space a position is in, so isLocalPosition has to be the same on
// the owner and on the copies.
Vector3 NetworkSmoothing::CurrentPosition() const {
    return isLocalPosition ? myTransform->localPosition : myTransform->position();
}

void NetworkSmoothing::SetCurrentPosition(Vector3 p) {
    if (isLocalPosition) myTransform->localPosition = p;
    else myTransform->SetPosition(p);
}

void NetworkSmoothing::Start() {
    NetworkClient& network = world().network();
    // Global settings of the client; every instance sets the same values.
    network.settings.sendRate = kSendRate;
    network.settings.serializationRate = kSerializationRate;
    khoangCachTeleport = kTeleportDistance;
    // The targets begin at the copy's own pose, so it holds its place until the first record
    // instead of drifting to the default values.
    realPos = CurrentPosition();
    realRot = myTransform->rotation();
    if (isSynceScale) realScale = myTransform->localScale;
    if (network.settings.offlineMode || !network.InRoom()) SetEnabled(false);
}

// A record is position, rotation, scale and a closing true, with the parts whose flag is off left
// out. Nothing marks the parts, so both sides need the same flags to read them in step.
void NetworkSmoothing::OnSerializeView(StateStream& stream, bool isWriting) {
    NetworkView* view = GetComponent<NetworkView>();
    if (!view) return;
    NetworkClient& network = world().network();
    bool mine = view->IsMine();
    bool write, read;
    // A scene object is tied to the master client as well as to ownership: the master writes it
    // only while owning it, and another phone reads it only while not owning it.
    if (view->isSceneObject()) {
        write = network.IsMasterClient() && mine && isWriting;
        read = !network.IsMasterClient() && !mine && !isWriting;
    } else {
        write = mine && isWriting;
        read = !mine && !isWriting;
    }
    if (write) {
        if (isSyncPosition) stream.Write(CurrentPosition());
        if (isSyncRotation) stream.Write(myTransform->rotation());
        if (isSynceScale) stream.Write(myTransform->localScale);
        stream.Write(true);
        return;
    }
    if (!read) return;
    // Read into temporaries: a broken record changes nothing.
    Vector3 pos = realPos, scale = realScale;
    Quaternion rot = realRot;
    bool fresh = false;
    if (isSyncPosition && !stream.Read(pos)) return;
    if (isSyncRotation && !stream.Read(rot)) return;
    if (isSynceScale && !stream.Read(scale)) return;
    if (!stream.Read(fresh)) return;
    realPos = pos;
    realRot = rot;
    realScale = scale;
    // Tells the next FixedUpdate that a record has come in; the flag is cleared there.
    isUpdateNewTransform = fresh;
}

void NetworkSmoothing::FixedUpdate() {
    NetworkView* view = GetComponent<NetworkView>();
    if (!view || view->IsMine()) return;
    const float fixedDelta = world().time.fixedDeltaTime;
    const int ping = world().network().GetPing();

    // The snap was ordered at the end of an earlier step, so it uses the newest realPos, which may
    // have changed since.
    if (isTeleport) {
        if (!isLocalPosition) myTransform->SetPosition(realPos);
        isTeleport = false;
    }
    if (isSyncPosition) {
        // timeLerpPos2 is nonzero only in the step after a record was taken in, so the speed is
        // worked out once and then kept until a later record brings a new interval.
        if (timeLerpPos2 != 0) speedLerpPosition = StepSize(timeLerpPos2, fixedDelta, ping);
        Vector3 current = CurrentPosition();
        // The same number means different things: with speed 0.1 and a gap of 2, Lerp moves 0.2, a
        // tenth of the gap, while MoveTowards moves 0.1 units.
        if (typeSyncPosition == TypeSyncPosition::Lerp)
            SetCurrentPosition(current + (realPos - current) * Mathf::Clamp(speedLerpPosition, 0.0f, 1.0f));
        else SetCurrentPosition(MoveTowards(current, realPos, speedLerpPosition));
    }
    if (isSyncRotation) {
        if (timeLerpRot2 != 0) speedLerpRotation = StepSize(timeLerpRot2, fixedDelta, ping);
        Quaternion current = myTransform->rotation();
        // Here too Lerp takes the speed as a fraction, and RotateTowards takes it as degrees per
        // step.
        if (typeSyncRotation == TypeSyncRotation::Lerp)
            myTransform->SetRotation(Nlerp(current, realRot, speedLerpRotation));
        else myTransform->SetRotation(RotateTowards(current, realRot, speedLerpRotation));
    }
    // Scale is not smoothed; the received value applies at once.
    if (isSynceScale) {
        speedLerpScale = 1;
        myTransform->localScale = realScale;
    }
    // Measured after this step's move, so only a gap that smoothing left open orders a snap. Local
    // positions are left out because realPos would then not be in world space.
    if (isSyncPosition && !isLocalPosition && Distance(realPos, myTransform->position()) > khoangCachTeleport)
        isTeleport = true;
    // The timers add up the steps without a fresh record: two such steps of 0.02 s hand 0.04 to
    // timeLerpPos2 when the next record is taken in. The following step uses that value and sets
    // it back to zero.
    if (isUpdateNewTransform) {
        timeLerpPos2 = timeLerpPos;
        timeLerpPos = 0;
        timeLerpRot2 = timeLerpRot;
        timeLerpRot = 0;
        isUpdateNewTransform = false;
    } else {
        timeLerpPos += fixedDelta;
        timeLerpRot += fixedDelta;
        timeLerpPos2 = 0;
        timeLerpRot2 = 0;
    }
}

}  // namespace kestrune
