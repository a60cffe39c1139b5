// The network object handle: its reflection table and the calls it hands to the World's client.
// Depends on network_view.h, network_client.h, reflect.h.
#include "platform/network_view.h"

#include "platform/network_client.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace kestrune {

const TypeInfo& NetworkView::StaticType() {
    static const TypeInfo t = DefineType<NetworkView, Component>(
        "NetworkView", {Field("viewID", &NetworkView::viewID), Field("isMine", &NetworkView::isMine),
                        Field("ownerActor", &NetworkView::ownerActor), Field("observed", &NetworkView::observed)});
    return t;
}

bool NetworkView::IsMine() const {
    if (isSceneObject()) return IsAttached() && world().network().SceneObjectsAreMine();
    return isMine;
}

bool NetworkView::RPC(const std::string& name, RpcTarget target, const std::vector<Value>& args) {
    if (!IsAttached()) return false;  // a view on no object has no World to send through
    return world().network().SendCall(*this, name, target, args);
}

}  // namespace kestrune
