// The card upload of mesh levels: the interleaved tangent-space vertex
// layout, the level's index and vertex buffers and the draw record.
#include <cstring>

#include "materials/qlr_materialclass.h"
#include "models/qlr_meshlod.h"
#include "models/qlr_meshobject.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendindexbuffer.h"
#include "render/qlr_rendvertexbuffer.h"
#include "render/qlr_vcache.h"
#include "world/qlr_pipeline.h"

namespace qlr {

namespace {

inline void Put32(uchar* p, uint v) { std::memcpy(p, &v, 4); }

inline uchar WeightByte(float w)
{
    // Truncated as the card takes it; weights outside [0, 1] are clamped so
    // that the conversion stays defined.
    const float v = 255.0f * w;
    return v <= 0.0f ? 0 : (v >= 255.0f ? 255 : static_cast<uchar>(v));
}

} // namespace

void MeshLOD::WriteTangentVertices(const XMesh& mesh, uchar* out)
{
    const bool skinned = mesh.IsSkinned();
    const uint sets = mesh.texCoordSets;
    const uint stride = mesh.TangentStride();
    const uint zero = PackedVector3().ToCard();
    for (uint t = 0; t < mesh.tangents; ++t, out += stride) {
        std::memset(out, 0, stride);
        const XTangentSpace& ts = mesh.tangentSpace[t];
        const uint p = ts.position;
        // The reader checks these indices; a stream edited through a lock
        // may not hold to them, and such a vertex is written as zeros.
        const bool known = mesh.positions && p < mesh.vertices;
        uchar* at = out;
        if (known)
            std::memcpy(at, &mesh.positions[p], 12);
        at += 12;
        if (skinned) {
            const uint info = known ? mesh.positions[p].skinInfo : 0xFFFFFFFFu;
            if (mesh.skins && info < mesh.skinInfos) {
                const XSkinInfo& s = mesh.skins[info];
                // Weight bytes reversed: the third weight first.
                at[0] = WeightByte(s.weights[2]);
                at[1] = WeightByte(s.weights[1]);
                at[2] = WeightByte(s.weights[0]);
                std::memcpy(at + 4, s.bones, 4);
            }
            at += 8;
        }
        Put32(at, known && mesh.normals ? mesh.normals[p].ToCard() : zero);
        Put32(at + 4, ts.tangent.ToCard());
        Put32(at + 8, ts.binormal.ToCard());
        at += 12;
        if (known && mesh.texCoords && sets)
            std::memcpy(at, &mesh.texCoords[p * sets], 4 * sets);
    }
}

uint MeshLOD::UpdateTangentHWBuffers(MeshObject* object, Pipeline* pipeline, XMesh* mesh, IMesh* out)
{
    Renderer* renderer = g_pRender;
    const uint objectFlags = object ? object->GetFlags() : 0;
    const bool direct = (mesh->flags & XMF_DIRECTINDICES) != 0;
    const uint stride = mesh->TangentStride();
    uint refilled = 0;

    // Index buffer of the level.
    if (!m_pIndexBuffer && renderer && m_iIndexCount) {
        const bool dynamic = (objectFlags & MOF_DYNAMIC) != 0;
        const uint usage = dynamic ? (direct ? BUFFERUSAGE_DYNAMIC | BUFFERUSAGE_WRITEONLY : BUFFERUSAGE_DYNAMIC)
                                   : BUFFERUSAGE_WRITEONLY;
        const CStr name = direct ? CStr(mesh->name) : (object ? object->GetName() : CStr());
        m_pIndexBuffer = renderer->CreateIndexBuffer(INDEXFORMAT_16, usage, m_iIndexCount, name);
    }
    if (m_pIndexBuffer) {
        const uint count = mesh->faces * 3;
        if (!direct && (mesh->flags & XMF_TINDICESCHANGED) && mesh->tangentIndices) {
            const uint copies = mesh->copies ? mesh->copies : 1;
            auto* dst = static_cast<ushort*>(m_pIndexBuffer->Lock(mesh->firstIndex, count * copies, 0));
            if (dst) {
                for (uint k = 0; k < copies; ++k) {
                    const uint add = k * mesh->tangents;
                    for (uint i = 0; i < count; ++i)
                        *dst++ = static_cast<ushort>(mesh->tangentIndices[i] + add);
                }
                m_pIndexBuffer->Unlock();
                mesh->flags &= static_cast<ushort>(~XMF_TINDICESCHANGED);
                refilled |= HW_INDICES;
            }
        } else if (direct && (mesh->flags & XMF_INDICESCHANGED) && mesh->indices) {
            void* dst = m_pIndexBuffer->Lock(mesh->firstIndex, count, 0);
            if (dst) {
                std::memcpy(dst, mesh->indices, count * sizeof(ushort));
                m_pIndexBuffer->Unlock();
                mesh->flags &= static_cast<ushort>(~XMF_INDICESCHANGED);
                refilled |= HW_INDICES;
            }
        }
    }

    // Vertices: every call into the pipeline's vertex cache for objects
    // whose vertices change each frame, else the level's buffer refilled
    // when the mesh changed.
    VertexBuffer* source = nullptr;
    uint offset = 0;
    const bool canWrite = mesh->tangentSpace != nullptr;
    if ((objectFlags & MOF_DYNAMICVERTICES) && pipeline) {
        VCache* cache = pipeline->GetDynamicCache();
        VCacheEntry entry;
        auto* dst = canWrite ? static_cast<uchar*>(cache->Alloc(0, mesh->tangents, stride, &entry)) : nullptr;
        if (dst) {
            WriteTangentVertices(*mesh, dst);
            cache->EndAlloc();
            source = cache->GetVertexBuffer();
            offset = entry.offset;
            refilled |= HW_VERTICES;
        }
    } else {
        if (!m_pVertexBuffer && renderer && m_iVertexSize) {
            m_pVertexBuffer = renderer->CreateVertexBuffer(BUFFERUSAGE_WRITEONLY, m_iVertexSize, 1,
                                                           object ? object->GetName() : CStr());
        }
        // Normals changed on their own mark only the vertex data, yet the
        // card copy holds them too: either mark refills.
        const ushort changed = XMF_VERTICESCHANGED | XMF_TANGENTSCHANGED;
        if (m_pVertexBuffer && (mesh->flags & changed) && canWrite &&
            mesh->vertexOffset + uint64(mesh->tangents) * stride <= m_iVertexSize) {
            auto* dst = static_cast<uchar*>(m_pVertexBuffer->Lock(mesh->vertexOffset, mesh->tangents * stride, 0));
            if (dst) {
                WriteTangentVertices(*mesh, dst);
                m_pVertexBuffer->Unlock();
                mesh->flags &= static_cast<ushort>(~changed);
                refilled |= HW_VERTICES;
            }
        }
        source = m_pVertexBuffer;
        offset = mesh->vertexOffset;
    }

    if (out) {
        out->indexBuffer = m_pIndexBuffer;
        out->startIndex = static_cast<int>(mesh->firstIndex);
        out->vertexBuffer = source;
        out->streamOffset = offset;
        out->vertexCount = mesh->tangents;
        out->primitiveCount = static_cast<int>(mesh->faces);
        out->vertexStride = static_cast<ushort>(stride);
    }
    return refilled;
}

} // namespace qlr
