// Mesh renderer reflection.
#include "platform/mesh_renderer.h"

#include "platform/reflect.h"

namespace kestrune {

// Builds the renderer's reflection table once, on the first call. The three flags are exposed
// directly as fields, while the material values go through getter and setter pairs because they
// live inside the material member.
const TypeInfo& MeshRenderer::StaticType() {
    static const TypeInfo t = DefineType<MeshRenderer, Component>(
        "MeshRenderer",
        {Field("castShadows", &MeshRenderer::castShadows), Field("receiveShadows", &MeshRenderer::receiveShadows),
         Field("enabled", &MeshRenderer::enabled), Property("color", &MeshRenderer::color, &MeshRenderer::SetColor),
         Property("emissive", &MeshRenderer::emissive, &MeshRenderer::SetEmissive),
         Property("shininess", &MeshRenderer::shininess, &MeshRenderer::SetShininess),
         Property("unlit", &MeshRenderer::unlit, &MeshRenderer::SetUnlit)});
    return t;
}

}  // namespace kestrune
