// Conversions between the room service's types and the engine's. Depends on network_conversions.h.
#include "platform/internal/network_conversions.h"

#include <cmath>
#include <string>

namespace kestrune {

// Translates the room service's enums, call arguments and rotations to the engine's types, and
// arguments back again. Enums are mapped name by name with a fallback after the switch, so the two
// sides' numeric values need not agree. Outgoing arguments pass through ToRooms one at a time and
// can be refused, while incoming ones go through FromRooms, whose list form converts element by
// element. The functions share no state and can be called in any order.
ConnectionState FromRooms(rooms::ConnectionState s) {
    switch (s) {
        case rooms::ConnectionState::Disconnected: return ConnectionState::Disconnected;
        case rooms::ConnectionState::Connecting: return ConnectionState::Connecting;
        case rooms::ConnectionState::Authenticating: return ConnectionState::Authenticating;
        case rooms::ConnectionState::ConnectedToMaster: return ConnectionState::ConnectedToMaster;
        case rooms::ConnectionState::JoiningRoom: return ConnectionState::JoiningRoom;
        case rooms::ConnectionState::CreatingRoom: return ConnectionState::CreatingRoom;
        case rooms::ConnectionState::Joined: return ConnectionState::Joined;
    }
    return ConnectionState::Disconnected;
}

DisconnectCause FromRooms(rooms::DisconnectCause c) {
    switch (c) {
        case rooms::DisconnectCause::None: return DisconnectCause::None;
        case rooms::DisconnectCause::ClientDisconnect: return DisconnectCause::ClientDisconnect;
        case rooms::DisconnectCause::InvalidAddress: return DisconnectCause::InvalidAddress;
        case rooms::DisconnectCause::ServerUnreachable: return DisconnectCause::ServerUnreachable;
        case rooms::DisconnectCause::ConnectionLost: return DisconnectCause::ConnectionLost;
        case rooms::DisconnectCause::ServerProtocolError: return DisconnectCause::ServerProtocolError;
        case rooms::DisconnectCause::TransportError: return DisconnectCause::TransportError;
        case rooms::DisconnectCause::ProtocolMismatch: return DisconnectCause::ProtocolMismatch;
        case rooms::DisconnectCause::ServerFull: return DisconnectCause::ServerFull;
        case rooms::DisconnectCause::AddressLimit: return DisconnectCause::AddressLimit;
        case rooms::DisconnectCause::HelloTimeout: return DisconnectCause::HelloTimeout;
        case rooms::DisconnectCause::MalformedMessage: return DisconnectCause::MalformedMessage;
        case rooms::DisconnectCause::ProtocolViolation: return DisconnectCause::ProtocolViolation;
        case rooms::DisconnectCause::RateLimit: return DisconnectCause::RateLimit;
        case rooms::DisconnectCause::CacheLimit: return DisconnectCause::CacheLimit;
        case rooms::DisconnectCause::ServerShutdown: return DisconnectCause::ServerShutdown;
    }
    // A cause outside the list still counts as a lost connection, not as None, so it isn't
    // reported as no cause at all.
    return DisconnectCause::ConnectionLost;
}

// On false, out keeps its earlier value, so the result must be checked before out is used.
bool ToRooms(const Value& v, rooms::Value& out) {
    switch (v.kind) {
        // The exact type picks the variant's integer alternative, and the braces make a narrowing
        // conversion a compile error.
        case Value::Kind::Int: out = std::int32_t{v.i}; return true;
        case Value::Kind::Float: out = v.f; return true;
        case Value::Kind::Bool: out = v.b; return true;
        case Value::Kind::String: out = v.s; return true;
        default: return false;
    }
}

Value FromRooms(const rooms::Value& v) {
    if (const auto* i = std::get_if<std::int32_t>(&v)) return Value::Int(*i);
    if (const auto* f = std::get_if<float>(&v)) return Value::Float(*f);
    if (const auto* b = std::get_if<bool>(&v)) return Value::Bool(*b);
    // Only the string is left after the three tests; std::get would throw if the variant held
    // anything else.
    return Value::String(std::get<std::string>(v));
}

std::vector<Value> FromRooms(const std::vector<rooms::Value>& args) {
    std::vector<Value> out;
    out.reserve(args.size());
    for (const rooms::Value& a : args) out.push_back(FromRooms(a));
    return out;
}

Quaternion UnitRotation(const rooms::Quat& q) {
    Quaternion r{q.x, q.y, q.z, q.w};
    // A NaN or infinite component makes this sum non-finite, and so does a finite one such as
    // 1e20, whose square overflows a float.
    float lengthSquared = r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w;
    // The limit is on the square, so it catches lengths below about 1e-6, where dividing by the
    // length would be meaningless.
    if (!std::isfinite(lengthSquared) || lengthSquared < 1e-12f) return Quaternion::Identity();
    // Small rounding errors pass unchanged: a lone w of 1.00004 squares to about 1.00008, inside
    // the tolerance, while a w of 2 gives 4 and is normalized.
    if (std::fabs(lengthSquared - 1.0f) > 1e-4f) return r.Normalized();
    return r;
}

}  // namespace kestrune
