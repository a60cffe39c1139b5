// Remote calls matched against the reflection tables. Depends on network_call.h,
// network_arguments.h, world.h.
#include "platform/internal/network_call.h"

#include "platform/internal/network_arguments.h"
#include "platform/world.h"

namespace kestrune {

namespace {

// Whether `args` can be handed to an operation declared with argument kind `kind`.
bool Fits(OperationInfo::Arg kind, const std::vector<Value>& args) {
    switch (kind) {
        // A list receiver accepts any count and mix of kinds, including none, so nothing is
        // checked on its behalf.
        case OperationInfo::Arg::List: return true;
        case OperationInfo::Arg::None: return args.empty();
        case OperationInfo::Arg::Int: return ArgumentsMatch(args, {Value::Kind::Int});
        case OperationInfo::Arg::Float: return ArgumentsMatch(args, {Value::Kind::Float});
        case OperationInfo::Arg::Bool: return ArgumentsMatch(args, {Value::Kind::Bool});
        case OperationInfo::Arg::String: return ArgumentsMatch(args, {Value::Kind::String});
    }
    // Reached only by a value outside the enumerators, which refuses the call.
    return false;
}

const char* ArgName(OperationInfo::Arg kind) {
    switch (kind) {
        case OperationInfo::Arg::List: return "an argument list";
        case OperationInfo::Arg::None: return "no argument";
        case OperationInfo::Arg::Int: return "one int";
        case OperationInfo::Arg::Float: return "one float";
        case OperationInfo::Arg::Bool: return "one bool";
        case OperationInfo::Arg::String: return "one string";
    }
    return "?";
}

}  // namespace

// Works in two passes: it gathers the receivers, then tests the arguments against each, so a
// misfit in the last one is found before the first has run. whyNot is written only on refusal.
bool RunNetworkCall(World& world, GameObject& object, const std::string& method, const std::vector<Value>& args,
                    std::string& whyNot) {
    // The component pointer is borrowed from the object and is last used before CallOperation
    // runs.
    struct Receiver {
        const Component* component;
        OperationInfo::Arg arg;
    };
    std::vector<Receiver> receivers;
    bool anyList = false;
    for (const auto& c : object.components()) {
        // A component that is not a Behaviour is passed over even when its type declares the
        // operation.
        if (!dynamic_cast<Behaviour*>(c.get())) continue;
        if (const OperationInfo* op = c->Type().FindOperation(method)) {
            receivers.push_back({c.get(), op->arg});
            // One list receiver changes the form of the final call: a lone 5 goes as 5 without
            // one, and as a list holding 5 with one. With no arguments, or several, a list is
            // passed either way.
            anyList = anyList || op->arg == OperationInfo::Arg::List;
        }
    }
    if (receivers.empty()) {
        whyNot = "no behaviour of \"" + EscapeLogText(object.name) + "\" declares it";
        return false;
    }
    for (const Receiver& r : receivers) {
        if (!Fits(r.arg, args)) {
            whyNot = "arguments " + ArgumentKindsText(args) + " do not fit " + r.component->Type().name + "." +
                     EscapeLogText(method) + ", which takes " + ArgName(r.arg);
            return false;
        }
    }
    // A single argument goes as itself unless some receiver takes the whole list.
    world.CallOperation(object, method, args.size() == 1 && !anyList ? args[0] : Value::List(args));
    return true;
}

}  // namespace kestrune
