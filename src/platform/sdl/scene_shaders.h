// GLSL sources of the 3D passes: lit / unlit meshes with shadows and fog, the sky gradient and
// the depth-only shadow pass. Depends on nothing; built by scene_renderer.cpp.
#pragma once

namespace kestrune::shaders {

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kSkyGridVertex;
extern const char* const kSkyGridFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;

}  // namespace kestrune::shaders
