// One GPU copy (vertex array, vertex and index buffers) per Mesh, made the first time a mesh is
// drawn and released once the last shared pointer to the mesh is gone (checked each frame).
// Depends on mesh.h, libepoxy and a current OpenGL context.
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <unordered_map>

#include "platform/mesh.h"

namespace kestrune {

class LogRelay;

struct GpuMesh {
    GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
    GLsizei indexCount = 0;
};

class GpuMeshCache {
public:
    explicit GpuMeshCache(LogRelay& log) : log_(log) {}
    ~GpuMeshCache();
    GpuMeshCache(const GpuMeshCache&) = delete;
    GpuMeshCache& operator=(const GpuMeshCache&) = delete;

    // Null for an invalid mesh (logged once per mesh).
    const GpuMesh* Get(const MeshPtr& mesh);
    // Frees the copies of meshes nobody holds any more.
    void Collect();
    size_t size() const { return entries_.size(); }

    // Interleaved vertex layout: position 3, normal 3, uv 2, colour 4 floats.
    static constexpr int kFloatsPerVertex = 12;

private:
    struct Entry {
        std::weak_ptr<const Mesh> mesh;
        GpuMesh gpu;
        bool invalid = false;
    };
    static void Free(GpuMesh& m);

    LogRelay& log_;
    std::unordered_map<const Mesh*, Entry> entries_;
};

}  // namespace kestrune
