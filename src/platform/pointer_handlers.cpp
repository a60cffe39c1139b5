// PointerHandlers' reflection table: the handler lists are wired from code, so it has no fields.
// Depends on reflect.h.
#include "platform/pointer_handlers.h"

#include "platform/reflect.h"

namespace kestrune {

const TypeInfo& PointerHandlers::StaticType() {
    static const TypeInfo t = DefineType<PointerHandlers, Behaviour>("PointerHandlers", {});
    return t;
}

}  // namespace kestrune
