// PointerHandlers' reflection table (the handler lists are wired from code, so no fields).
#include "platform/pointer_handlers.h"

#include "platform/reflect.h"

namespace kestrune {

const TypeInfo& PointerHandlers::StaticType() {
    static const TypeInfo t = DefineType<PointerHandlers, Behaviour>("PointerHandlers", {});
    return t;
}

}  // namespace kestrune
