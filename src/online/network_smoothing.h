// NetworkSmoothing: carries a network object's position, rotation and (optionally) local scale in
// its state stream, and on the phones that do not own it moves the copy toward the last received
// values every fixed step, with a step size from the update interval and the round-trip time, and
// one snap when the copy is more than `khoangCachTeleport` away. It also sets the client's send
// rates (60 calls, 35 state records a second). Depends on the engine's network client and transform.
#pragma once

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/network_state_stream.h"

namespace kestrune {

class Transform;

class NetworkSmoothing : public Behaviour, public NetworkObserved {
    KESTRUNE_COMPONENT(NetworkSmoothing)
public:
    enum class TypeSyncPosition { Lerp, MoveTowards };
    enum class TypeSyncRotation { Lerp, RotateTowards };

    static constexpr int kSendRate = 60;
    static constexpr int kSerializationRate = 35;
    static constexpr float kTeleportDistance = 6;

    Vector3 realPos;
    Quaternion realRot = Quaternion::Identity();
    Vector3 realScale;
    TypeSyncPosition typeSyncPosition = TypeSyncPosition::Lerp;
    TypeSyncRotation typeSyncRotation = TypeSyncRotation::Lerp;
    bool isSyncPosition = true;
    bool isSyncRotation = true;
    bool isSynceScale = false;
    bool isLocalPosition = false;
    float speedLerpPosition = 0;
    float speedLerpRotation = 0;
    float speedLerpScale = 0;
    float timeLerpPos = 0, timeLerpRot = 0;
    float timeLerpPos2 = 0, timeLerpRot2 = 0;
    bool isTeleport = false;
    float khoangCachTeleport = kTeleportDistance;
    Transform* myTransform = nullptr;
    bool isUpdateNewTransform = false;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnSerializeView(StateStream& stream, bool isWriting) override;

    // The step size both position and rotation use: (1 / t) / ((ping / 1000) / fixedDelta) with
    // t = interval / fixedDelta. Ping 0 gives an unbounded step (the copy jumps).
    static float StepSize(float interval, float fixedDelta, int pingMs);

private:
    Vector3 CurrentPosition() const;
    void SetCurrentPosition(Vector3 p);
};

const EnumInfo& ReflectEnum(NetworkSmoothing::TypeSyncPosition);
const EnumInfo& ReflectEnum(NetworkSmoothing::TypeSyncRotation);

}  // namespace kestrune
