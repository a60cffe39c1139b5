// Remote-call argument checks. Depends on network_arguments.h.
#include "platform/internal/network_arguments.h"

namespace kestrune {

// Compares argument kinds position by position and spells them out for messages; both functions
// look at each value's kind and never at its content.
bool ArgumentsMatch(const std::vector<Value>& args, std::initializer_list<Value::Kind> kinds) {
    // Settling the count first keeps args[i++] below from running past the end.
    if (args.size() != kinds.size()) return false;
    size_t i = 0;
    for (Value::Kind kind : kinds) {
        const Value& a = args[i++];
        bool fits = a.kind == kind || (kind == Value::Kind::Float && a.kind == Value::Kind::Int);
        if (!fits) return false;
    }
    return true;
}

std::string ArgumentKindsText(const std::vector<Value>& args) {
    std::string out = "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        out += KindName(args[i].kind);
    }
    return out + ")";
}

}  // namespace kestrune
