#include "ZeveDed/Entities/Projectiles/StreakQuads.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/qlr_logseam.h"
#include "models/qlr_meshlod.h"
#include "models/qlr_meshobject.h"
#include "resources/qlr_resourcemanager.h"

namespace game {

const std::array<std::uint16_t, StreakQuads::INDICES> StreakQuads::Indices = {0, 3, 2, 2, 1, 0, 1, 2, 7,
                                                                              7, 4, 1, 4, 7, 6, 6, 5, 4};

const std::array<std::array<float, 2>, StreakQuads::VERTICES> StreakQuads::TexCoords = {{
    {0.0f, 0.0f},
    {0.0f, 0.5f},
    {1.0f, 0.5f},
    {1.0f, 0.0f},
    {0.0f, 0.5f},
    {0.0f, 1.0f},
    {1.0f, 1.0f},
    {1.0f, 0.5f},
}};

namespace {

// A texture coordinate as the mesh keeps it: 10 fraction bits.
short StreakTexCoord(float value)
{
    return static_cast<short>(std::lround(value * 1024.0f));
}

} // namespace

void StreakQuads::Build(const qlr::Vector3& tail, const qlr::Vector3& head, const qlr::Vector3& camera, float width,
                        qlr::Vector3* out)
{
    const float d = qlr::Vector3::Distance(head, camera);
    const qlr::Vector3 q = camera + (tail - camera).Normalized() * d;
    qlr::Vector3 a = (q - head).Normalized();
    const qlr::Vector3 v = (camera - head).Normalized();
    const qlr::Vector3 s = qlr::Vector3::Cross(a, v) * (width * 0.5f);
    a = a * width;
    out[0] = head + s - a;
    out[1] = head + s;
    out[2] = head - s;
    out[3] = head - s - a;
    out[4] = tail + s;
    out[5] = tail + s + a;
    out[6] = tail - s + a;
    out[7] = tail - s;
}

qlr::MeshObject* StreakQuads::CreateMesh(unsigned strips, const char* material)
{
    const unsigned vertices = strips * VERTICES;
    const unsigned indices = strips * INDICES;
    auto* mesh = new qlr::MeshObject();
    if (!mesh->Create(1, &vertices, &indices, &material, qlr::MOF_DYNAMIC | qlr::MOF_DYNAMICVERTICES)) {
        qlr::LogSeamF(3, "!!! The streak mesh of %u strips cannot be made with the material %s", strips,
                      material ? material : "");
        mesh->Release(true);
        return nullptr;
    }
    qlr::MeshLOD* lod = mesh->GetLOD(0);
    if (std::uint16_t* out = lod->LockMeshIndexBuffer(0, 0, indices, false)) {
        for (unsigned strip = 0; strip < strips; ++strip)
            for (unsigned i = 0; i < INDICES; ++i)
                out[strip * INDICES + i] = static_cast<std::uint16_t>(Indices[i] + strip * VERTICES);
        lod->UnlockMeshIndexBuffer(0);
    }
    if (qlr::XTexCoord* out = lod->LockMeshTexCoordBuffer(0, 0, vertices, false)) {
        const unsigned sets = std::max(1u, static_cast<unsigned>(lod->GetMeshNumTexCoords(0)));
        for (unsigned v = 0; v < vertices; ++v) {
            out[v * sets].u = StreakTexCoord(TexCoords[v % VERTICES][0]);
            out[v * sets].v = StreakTexCoord(TexCoords[v % VERTICES][1]);
        }
        lod->UnlockMeshTexCoordBuffer(0);
    }
    if (qlr::g_pResources)
        qlr::g_pResources->AddVObject(mesh);
    return mesh;
}

bool StreakQuads::WritePositions(qlr::MeshObject& mesh, const qlr::Vector3* positions, unsigned count,
                                 qlr::Entity* owner, bool normals)
{
    if (mesh.GetNumLODs() == 0)
        return false;
    qlr::MeshLOD* lod = mesh.GetLOD(0);
    if (lod->GetNumMeshes() == 0)
        return false;
    const unsigned n = std::min(count, static_cast<unsigned>(lod->GetMeshNumVertexes(0)));
    qlr::XPosition* out = n ? mesh.LockMeshPositionBuffer(0, 0, 0, n, false) : nullptr;
    if (!out)
        return false;
    for (unsigned v = 0; v < n; ++v) {
        out[v].x = positions[v].x;
        out[v].y = positions[v].y;
        out[v].z = positions[v].z;
    }
    lod->UnlockMeshPositionBuffer(0);
    if (normals) {
        lod->UpdateMeshNormals(0);
        lod->UpdateMeshTangents(0);
    }
    mesh.UpdateBoundBox(owner);
    return true;
}

} // namespace game
