// The handle of a network object on this phone: its view id (the same on both phones, it names the
// object in remote calls) and whether this phone owns it. The multiplayer client fills both in when
// it creates or mirrors the object. Header only, so the fighters and the match controller can hold
// one without linking the online folder. Depends on component.h and reflect.h.
#pragma once

#include "platform/component.h"
#include "platform/reflect.h"

namespace kestrune {

class NetworkView : public Component {
    KESTRUNE_COMPONENT(NetworkView)
public:
    int viewID = 0;
    bool isMine = false;  // this phone created the object and drives it
};

inline const TypeInfo& NetworkView::StaticType() {
    static const TypeInfo t = DefineType<NetworkView, Component>(
        "NetworkView", {Field("viewID", &NetworkView::viewID), Field("isMine", &NetworkView::isMine)});
    return t;
}

}  // namespace kestrune
