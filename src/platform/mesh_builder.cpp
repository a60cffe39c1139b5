// The primitive shapes and mesh merging. Triangles are added through one helper that orients
// them outwards from the vertex normals, so no shape depends on getting its winding by hand.
#include "platform/mesh_builder.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

namespace {

// Generates the basic shapes as indexed triangle meshes and merges several meshes into one. Each
// Make function uses its own Builder: it adds vertices first, then joins them by index, and ends
// with Finish, which sets the name, closed flag and bounds. Curved shapes lay their vertices out
// in rows for JoinRows, while flat ends come from Disc. Triangle reads the normals to choose the
// winding, so a shape must supply outward normals before it adds faces. MergeMeshes fills a Mesh
// directly and keeps its parts' winding, except under mirroring.
struct Builder {
    std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();

    uint32_t Vertex(Vector3 p, Vector3 n, Vector2 uv) {
        mesh->positions.push_back(p);
        mesh->normals.push_back(n);
        mesh->uvs.push_back(uv);
        return uint32_t(mesh->positions.size() - 1);
    }
    // Skips degenerate triangles (sphere poles) and faces the rest along their normals.
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        const auto& p = mesh->positions;
        const auto& n = mesh->normals;
        // The length is twice the triangle's area, so the cutoff below drops faces whose cross
        // product is shorter than 1e-7.
        Vector3 face = Cross(p[b] - p[a], p[c] - p[a]);
        if (face.SqrMagnitude() < 1e-14f) return;
        // The summed vertex normals stand for the outward side; if the face points against them,
        // swapping two corners reverses it.
        if (Dot(face, n[a] + n[b] + n[c]) < 0) std::swap(b, c);
        mesh->indices.insert(mesh->indices.end(), {a, b, c});
    }
    // The corners must follow the outline in either direction, because the split runs along a to
    // c. Each half is checked separately, so a quad with one collapsed side still keeps its other
    // triangle.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    MeshPtr Finish(std::string name, bool closed) {
        mesh->name = std::move(name);
        mesh->closed = closed;
        // Must come after the last vertex, since the bounds are not updated as vertices are added.
        mesh->RecalculateBounds();
        return mesh;
    }
};

// A latitude-longitude surface: rows of (segments + 1) vertices with a duplicated seam, joined
// row to row.
void JoinRows(Builder& b, uint32_t first, int rows, int segments) {
    for (int r = 0; r + 1 < rows; ++r)
        for (int s = 0; s < segments; ++s) {
            // Each row holds segments + 1 vertices, so that is the stride to the same column one
            // row on. With 4 segments, i0 = 0 is joined to 1, 6 and 5.
            uint32_t i0 = first + uint32_t(r * (segments + 1) + s);
            uint32_t i1 = i0 + 1;
            uint32_t j0 = i0 + uint32_t(segments + 1);
            uint32_t j1 = j0 + 1;
            b.Quad(i0, i1, j1, j0);
        }
}

// A flat disc facing `normalY` (+1 or -1) at height y.
void Disc(Builder& b, float radius, float y, float normalY, int segments) {
    Vector3 n{0, normalY, 0};
    uint32_t centre = b.Vertex({0, y, 0}, n, {0.5f, 0.5f});
    uint32_t first = uint32_t(b.mesh->positions.size());
    // The rim's first and last vertices coincide, so the fan closes without wrapping the index.
    for (int s = 0; s <= segments; ++s) {
        float phi = 2 * kPi * float(s) / float(segments);
        float c = std::cos(phi), sn = std::sin(phi);
        b.Vertex({c * radius, y, sn * radius}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * sn});
    }
    for (int s = 0; s < segments; ++s) b.Triangle(centre, first + uint32_t(s), first + uint32_t(s + 1));
}

}  // namespace

// Gives every face its own four vertices, 24 in all, because corners shared between faces could
// not hold three different normals.
MeshPtr MakeBox(Vector3 size) {
    Builder b;
    Vector3 h = size * 0.5f;
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (Vector3 n : normals) {
        // v must not be parallel to the normal or the cross product would be zero, so the top and
        // bottom faces use Z in place of Y.
        Vector3 v = std::fabs(n.y) > 0.5f ? Vector3{0, 0, 1} : Vector3{0, 1, 0};
        Vector3 u = Cross(v, n);
        // The sum has components of plus or minus 1, which the half size turns into a corner. For
        // size (2, 4, 6) and the +x face, u is (0, 0, -1) and corner(-1, -1) is (1, -2, 3).
        auto corner = [&](float su, float sv) { return Scale(n + u * su + v * sv, h); };
        uint32_t a = b.Vertex(corner(-1, -1), n, {0, 0});
        uint32_t c1 = b.Vertex(corner(1, -1), n, {1, 0});
        uint32_t c2 = b.Vertex(corner(1, 1), n, {1, 1});
        uint32_t c3 = b.Vertex(corner(-1, 1), n, {0, 1});
        b.Quad(a, c1, c2, c3);
    }
    return b.Finish("box", true);
}

MeshPtr MakeSphere(float radius, int segments, int rings) {
    // Fewer segments or rings could not enclose a volume, and zero would divide by zero below.
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    Builder b;
    for (int r = 0; r <= rings; ++r) {
        // Runs from the top pole at 0 to the bottom one at pi. Each pole is a full row of vertices
        // at practically one point, so every column keeps its own texture coordinate.
        float theta = kPi * float(r) / float(rings);
        for (int s = 0; s <= segments; ++s) {
            float phi = 2 * kPi * float(s) / float(segments);
            Vector3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            b.Vertex(n * radius, n, {float(s) / float(segments), 1 - float(r) / float(rings)});
        }
    }
    JoinRows(b, 0, rings + 1, segments);
    return b.Finish("sphere", true);
}

// The height is the total, caps included: radius 0.5 and height 2 leave a straight part of 1, with
// the ends at y = 1 and -1. A height below twice the radius gives a plain sphere of that radius.
MeshPtr MakeCapsule(float radius, float height, int segments, int capRings) {
    segments = std::max(segments, 3);
    capRings = std::max(capRings, 1);
    float half = std::max(height * 0.5f - radius, 0.0f);  // half length of the straight part
    Builder b;
    int rows = 0;
    // Top cap down to the equator, then the same equator lowered, then the bottom cap.
    for (int pass = 0; pass < 2; ++pass)
        for (int r = 0; r <= capRings; ++r) {
            // The first pass covers 0 to 90 degrees and the second 90 to 180. Both include the
            // equator, and JoinRows turns the gap between those two equal rings into the straight
            // wall.
            float theta = kPi * 0.5f * (float(r) / float(capRings) + float(pass));
            float offset = pass == 0 ? half : -half;
            for (int s = 0; s <= segments; ++s) {
                float phi = 2 * kPi * float(s) / float(segments);
                Vector3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
                Vector3 p = n * radius + Vector3{0, offset, 0};
                // The texture's v follows the actual height, so the wall gets its proper share of
                // the image; the max prevents division by zero.
                b.Vertex(p, n, {float(s) / float(segments), 0.5f + p.y / std::max(height, 1e-6f)});
            }
            ++rows;
        }
    JoinRows(b, 0, rows, segments);
    return b.Finish("capsule", true);
}

// The side and the discs have separate rim vertices, as one needs horizontal normals and the other
// vertical ones for a sharp edge.
MeshPtr MakeCylinder(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    Builder b;
    float h = height * 0.5f;
    for (int row = 0; row < 2; ++row)
        for (int s = 0; s <= segments; ++s) {
            float phi = 2 * kPi * float(s) / float(segments);
            Vector3 n{std::cos(phi), 0, std::sin(phi)};
            b.Vertex({n.x * radius, row == 0 ? h : -h, n.z * radius}, n,
                     {float(s) / float(segments), row == 0 ? 1.0f : 0.0f});
        }
    JoinRows(b, 0, 2, segments);
    Disc(b, radius, h, 1, segments);
    Disc(b, radius, -h, -1, segments);
    return b.Finish("cylinder", true);
}

MeshPtr MakeCone(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    Builder b;
    float h = height * 0.5f;
    for (int s = 0; s < segments; ++s) {
        float phi0 = 2 * kPi * float(s) / float(segments);
        float phi1 = 2 * kPi * float(s + 1) / float(segments);
        float mid = 0.5f * (phi0 + phi1);
        auto normal = [&](float phi) {
            // Perpendicular to the slope, which falls by height while moving out by radius. For
            // radius 3 and height 4 the normal is 0.8 outwards and 0.6 up.
            return Vector3{std::cos(phi) * height, radius, std::sin(phi) * height}.Normalized();
        };
        // The tip has no single normal, so each segment gets its own tip vertex facing the middle
        // of its side.
        uint32_t tip = b.Vertex({0, h, 0}, normal(mid), {0.5f, 1});
        uint32_t a = b.Vertex({std::cos(phi0) * radius, -h, std::sin(phi0) * radius}, normal(phi0),
                              {float(s) / float(segments), 0});
        uint32_t c = b.Vertex({std::cos(phi1) * radius, -h, std::sin(phi1) * radius}, normal(phi1),
                              {float(s + 1) / float(segments), 0});
        b.Triangle(tip, a, c);
    }
    Disc(b, radius, -h, -1, segments);
    return b.Finish("cone", true);
}

MeshPtr MakeTorus(float majorRadius, float minorRadius, int majorSegments, int minorSegments) {
    majorSegments = std::max(majorSegments, 3);
    minorSegments = std::max(minorSegments, 3);
    Builder b;
    for (int i = 0; i <= majorSegments; ++i) {
        float u = 2 * kPi * float(i) / float(majorSegments);
        Vector3 ring{std::cos(u), 0, std::sin(u)};
        for (int j = 0; j <= minorSegments; ++j) {
            float v = 2 * kPi * float(j) / float(minorSegments);
            Vector3 n = ring * std::cos(v) + Vector3{0, std::sin(v), 0};
            b.Vertex(ring * majorRadius + n * minorRadius, n,
                     {float(i) / float(majorSegments), float(j) / float(minorSegments)});
        }
    }
    JoinRows(b, 0, majorSegments + 1, minorSegments);
    return b.Finish("torus", true);
}

// Centred on the origin and facing +y. Two subdivisions give 9 vertices and 8 triangles.
MeshPtr MakePlane(float width, float depth, int subdivisions) {
    subdivisions = std::max(subdivisions, 1);
    Builder b;
    for (int z = 0; z <= subdivisions; ++z)
        for (int x = 0; x <= subdivisions; ++x) {
            float fx = float(x) / float(subdivisions), fz = float(z) / float(subdivisions);
            b.Vertex({(fx - 0.5f) * width, 0, (fz - 0.5f) * depth}, {0, 1, 0}, {fx, fz});
        }
    JoinRows(b, 0, subdivisions + 1, subdivisions);
    return b.Finish("plane", false);
}

// Bakes each part's transform and colour into the vertices. Parts without a mesh are skipped, and
// the result always has vertex colours.
MeshPtr MergeMeshes(const std::vector<MeshPart>& parts, std::string name) {
    auto out = std::make_shared<Mesh>();
    out->name = std::move(name);
    // Settled in a pass of their own, because uvs must be empty or match every vertex: if one part
    // has them, the others are padded with zeros.
    bool anyUvs = false, allClosed = true;
    for (const MeshPart& part : parts)
        if (part.mesh) {
            anyUvs = anyUvs || !part.mesh->uvs.empty();
            allClosed = allClosed && part.mesh->closed;
        }
    for (const MeshPart& part : parts) {
        if (!part.mesh) continue;
        const Mesh& m = *part.mesh;
        const float* t = part.transform.m;
        // Normals go through the inverse transpose, so non-uniform scales keep them perpendicular.
        Matrix4 normalMatrix = part.transform.Inverse();
        // Only the sign of this upper 3x3 determinant matters: it is negative when the transform
        // mirrors, as with a scale of (-1, 1, 1).
        float det = t[0] * (t[5] * t[10] - t[9] * t[6]) - t[4] * (t[1] * t[10] - t[9] * t[2]) +
                    t[8] * (t[1] * t[6] - t[5] * t[2]);
        // Taken before this part's vertices are added, so its indices can be shifted past those of
        // earlier parts.
        uint32_t base = uint32_t(out->positions.size());
        for (size_t i = 0; i < m.positions.size(); ++i) {
            out->positions.push_back(part.transform.MultiplyPoint(m.positions[i]));
            Vector3 n = i < m.normals.size() ? m.normals[i] : Vector3::Up();
            const float* q = normalMatrix.m;  // transpose of the inverse: rows become columns
            // Scaling by (2, 1, 1) turns the normal (0.707, 0.707, 0) into (0.354, 0.707, 0), then
            // (0.447, 0.894, 0) once normalized. A singular transform has identity as its inverse
            // here, so its normals keep their direction.
            Vector3 tn{q[0] * n.x + q[1] * n.y + q[2] * n.z, q[4] * n.x + q[5] * n.y + q[6] * n.z,
                       q[8] * n.x + q[9] * n.y + q[10] * n.z};
            out->normals.push_back(tn.Normalized());
            if (anyUvs) out->uvs.push_back(i < m.uvs.size() ? m.uvs[i] : Vector2{});
            Color c = i < m.colors.size() ? m.colors[i] : Color::White();
            out->colors.push_back({c.r * part.color.r, c.g * part.color.g, c.b * part.color.b, c.a * part.color.a});
        }
        for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            uint32_t a = base + m.indices[i], b = base + m.indices[i + 1], c = base + m.indices[i + 2];
            if (det < 0) std::swap(b, c);  // a mirror turns the triangles inside out
            out->indices.insert(out->indices.end(), {a, b, c});
        }
    }
    // With no parts allClosed is still true, so the index check keeps an empty result from
    // counting as a solid.
    out->closed = allClosed && !out->indices.empty();
    out->RecalculateBounds();
    return out;
}

}  // namespace kestrune
