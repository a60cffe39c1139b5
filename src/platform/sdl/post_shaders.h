// GLSL sources of the screen effects: ambient occlusion from depth, its blur, the bloom bright
// pass, a separable Gaussian blur, a box downsample, and the final pass that applies what is on
// (depth of field, ambient occlusion, bloom, colour grading, vignette) while scaling the scene to
// the window. Each runs on kFullScreenVertexShader. Depends on nothing.
#pragma once

namespace kestrune::shaders {

extern const char* const kAmbientOcclusionFragment;
extern const char* const kAmbientOcclusionBlurFragment;
extern const char* const kBrightPassFragment;
extern const char* const kDownsampleFragment;
extern const char* const kBlurFragment;
extern const char* const kCompositeFragment;  // variants by #define AO BLOOM DOF GRADING VIGNETTE
// Put in place of the line "DEPTH_READER" of the two passes that read depth (occlusion, composite).
extern const char* const kDepthReader;

}  // namespace kestrune::shaders
