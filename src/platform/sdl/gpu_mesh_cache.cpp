// Mesh uploads.
#include "platform/sdl/gpu_mesh_cache.h"

#include <vector>

#include "platform/sdl/log_relay.h"

namespace kestrune {

// Uploads each mesh on first use and keeps its vertex array and buffers for later draws. Entries
// are keyed by the mesh's address and hold a weak reference, so the cache does not keep meshes
// alive. Get finds or makes an entry, and Collect frees those whose mesh has died. The GL objects
// belong to the cache, so it must be destroyed while the context is current.
GpuMeshCache::~GpuMeshCache() {
    for (auto& [key, e] : entries_) Free(e.gpu);
}

// Resetting to zeros makes a second Free of the same object harmless.
void GpuMeshCache::Free(GpuMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vertexBuffer) glDeleteBuffers(1, &m.vertexBuffer);
    if (m.indexBuffer) glDeleteBuffers(1, &m.indexBuffer);
    m = {};
}

// Returns null for no mesh or one that cannot be drawn. Otherwise the pointer stays good until the
// entry is removed, by Collect or by a new mesh at the same address.
const GpuMesh* GpuMeshCache::Get(const MeshPtr& mesh) {
    if (!mesh) return nullptr;
    auto it = entries_.find(mesh.get());
    if (it != entries_.end()) {
        // Same address but a different (newer) mesh: the old one died and memory was reused.
        if (it->second.mesh.lock() == mesh) return it->second.invalid ? nullptr : &it->second.gpu;
        Free(it->second.gpu);
        entries_.erase(it);
    }
    Entry e;
    e.mesh = mesh;
    std::string error;
    if (!mesh->Validate(error) || mesh->indices.empty()) {
        if (error.empty()) error = "mesh \"" + mesh->name + "\" has no triangles";
        log_.Warning("Renderer: " + error + "; not drawn");
        // The failure is stored as well, so a bad mesh is checked and warned about once, not on
        // every draw.
        e.invalid = true;
        entries_.emplace(mesh.get(), std::move(e));
        return nullptr;
    }
    const Mesh& m = *mesh;
    std::vector<float> vertices;
    vertices.reserve(m.positions.size() * kFloatsPerVertex);
    for (size_t i = 0; i < m.positions.size(); ++i) {
        Vector3 p = m.positions[i], n = m.normals[i];
        // Missing texture coordinates become zero and missing colours white, so all meshes share
        // one vertex layout.
        Vector2 uv = m.uvs.empty() ? Vector2{} : m.uvs[i];
        Color c = m.colors.empty() ? Color::White() : m.colors[i];
        // 3 + 3 + 2 + 4 = 12 floats, in the order the attribute loop below describes;
        // kFloatsPerVertex has to match.
        vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, c.r, c.g, c.b, c.a});
    }
    GpuMesh& g = e.gpu;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vertexBuffer);
    glGenBuffers(1, &g.indexBuffer);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    // The vertex array records this binding, so it must be bound here and must be unbound before
    // the index buffer is.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    const int sizes[4] = {3, 3, 2, 4};
    size_t offset = 0;
    // Attributes 0 to 3 are position, normal, uv and colour, starting at floats 0, 3, 6 and 8, or
    // bytes 0, 12, 24 and 32.
    for (GLuint a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset * sizeof(float)));
        offset += size_t(sizes[a]);
    }
    glBindVertexArray(0);
    g.indexCount = GLsizei(m.indices.size());
    auto [pos, inserted] = entries_.emplace(mesh.get(), std::move(e));
    return &pos->second.gpu;
}

void GpuMeshCache::Collect() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.mesh.expired()) {
            Free(it->second.gpu);
            // erase returns the next entry, so the loop steps forward only when nothing was
            // removed.
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace kestrune
