// The camera-facing strip a streak or a beam is drawn as: eight vertices
// around the segment from its tail to its head, with a cap of the strip's
// width beyond each end, the eighteen indices that make its six triangles
// and the texture coordinates of its vertices. It also makes the mesh of a
// number of such strips (one material, the indices and texture coordinates
// of every strip written, entered in the engine's resource manager) and
// writes the strips' vertex positions into it.
#pragma once

#include <array>
#include <cstdint>

#include "math/qlr_vector.h"

namespace qlr {
class Entity;
class MeshObject;
} // namespace qlr

namespace game {

class StreakQuads {
public:
    static constexpr unsigned VERTICES = 8;
    static constexpr unsigned INDICES = 18;
    // The indices of strip n are these plus 8 n.
    static const std::array<std::uint16_t, INDICES> Indices;
    // (u, v) of each vertex.
    static const std::array<std::array<float, 2>, VERTICES> TexCoords;

    // The eight vertices for tail T, head P, camera position C and width W:
    // with d the head's distance from the camera and Q = C + normalised(T -
    // C) d, A = normalised(Q - P), V = normalised(C - P), S = (A x V) W / 2
    // and A scaled to W: P + S - A, P + S, P - S, P - S - A, T + S, T + S +
    // A, T - S + A, T - S.
    static void Build(const qlr::Vector3& tail, const qlr::Vector3& head, const qlr::Vector3& camera, float width,
                      qlr::Vector3* out);

    // A mesh of `strips` strips with the material, its indices and texture
    // coordinates written, entered in the resource manager (when there is
    // one) and held by the caller's one reference; null (logged) when the
    // material cannot be had.
    static qlr::MeshObject* CreateMesh(unsigned strips, const char* material);
    // Writes `count` vertex positions (at most the mesh's) into the mesh;
    // with normals, its normals and tangents are made again; then the
    // mesh's bound box for the entity. False when the mesh has no vertices
    // to write.
    static bool WritePositions(qlr::MeshObject& mesh, const qlr::Vector3* positions, unsigned count,
                               qlr::Entity* owner, bool normals);
};

} // namespace game
