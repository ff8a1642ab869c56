#include "models/qlr_meshskinning.h"

#include <cstdint>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "models/qlr_meshobject.h"
#include "world/qlr_pipeline.h"

namespace qlr {

namespace {

// A palette entry or a blended matrix as four columns of four floats: the
// three axis columns and the translation, each with a zero fourth lane, so
// that x c0 + y c1 + z c2 + c3 is the carried point with w = 0.
struct alignas(16) SkinColumns {
    float c[4][4];
};

// A grow-only 16-byte aligned block per thread: the blended matrices of a
// mesh (up to 65,535 skin infos) are far too many for the stack.
class Scratch {
public:
    ~Scratch()
    {
        if (m_pData)
            ::operator delete(m_pData, std::align_val_t(16));
    }
    void* Get(size_t bytes)
    {
        if (bytes > m_iSize) {
            if (m_pData)
                ::operator delete(m_pData, std::align_val_t(16));
            m_pData = ::operator new(bytes, std::align_val_t(16));
            m_iSize = bytes;
        }
        return m_pData;
    }

private:
    void* m_pData = nullptr;
    size_t m_iSize = 0;
};

thread_local Scratch t_SkinScratch;

void ToColumns(const Matrix34& m, SkinColumns& out)
{
    for (int j = 0; j < 4; ++j) {
        out.c[j][0] = m.m[0][j];
        out.c[j][1] = m.m[1][j];
        out.c[j][2] = m.m[2][j];
        out.c[j][3] = 0.0f;
    }
}

// out = sum of weight k times matrix k.
void Blend(const SkinColumns* const* m, const float* w, uint n, SkinColumns& out)
{
#if defined(__SSE2__)
    __m128 acc[4];
    const __m128 w0 = _mm_set1_ps(w[0]);
    for (int j = 0; j < 4; ++j)
        acc[j] = _mm_mul_ps(w0, _mm_load_ps(m[0]->c[j]));
    for (uint k = 1; k < n; ++k) {
        const __m128 wk = _mm_set1_ps(w[k]);
        for (int j = 0; j < 4; ++j)
            acc[j] = _mm_add_ps(acc[j], _mm_mul_ps(wk, _mm_load_ps(m[k]->c[j])));
    }
    for (int j = 0; j < 4; ++j)
        _mm_store_ps(out.c[j], acc[j]);
#else
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            float s = w[0] * m[0]->c[j][i];
            for (uint k = 1; k < n; ++k)
                s += w[k] * m[k]->c[j][i];
            out.c[j][i] = s;
        }
#endif
}

// Skins every vertex: into `paired` twice (w = 0, then w = 1) and into
// `plain` once, either output may be null. 0 for a mesh this cannot handle
// (nothing locked then); otherwise 1 with both locks given back.
int SkinPositions(MeshObject& object, uint level, uint index, const Matrix34* palette, Vector4* paired,
                  Vector4* plain)
{
    if (!palette || level >= object.GetNumLODs())
        return 0;
    MeshLOD* lod = object.GetLOD(level);
    if (index >= lod->GetNumMeshes())
        return 0;
    const XMesh& mesh = lod->GetMesh(index);
    const uint influences = mesh.maxInfluence;
    if (!mesh.positions || !mesh.skins || influences < 1 || influences > 4)
        return 0;
    const XPosition* positions = object.LockMeshPositionBuffer(level, index, 0, mesh.vertices, true);
    const XSkinInfo* skins = lod->LockMeshSkinInfoBuffer(index, 0, mesh.skinInfos, true);

    // The palette in column form, then one matrix per skin info.
    const uint entries = mesh.paletteSize;
    const uint infos = mesh.skinInfos;
    auto* columns = static_cast<SkinColumns*>(t_SkinScratch.Get((entries + infos + 1) * sizeof(SkinColumns)));
    SkinColumns* blended = columns + entries;
    SkinColumns& zero = blended[infos];
    std::memset(&zero, 0, sizeof(zero));
    for (uint k = 0; k < entries; ++k)
        ToColumns(palette[k], columns[k]);
    for (uint s = 0; s < infos; ++s) {
        const XSkinInfo& info = skins[s];
        float w[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        if (influences > 1) {
            w[0] = info.weights[0];
            w[1] = info.weights[1];
            w[2] = info.weights[2];
            if (influences == 4)
                w[3] = 1.0f - (info.weights[0] + info.weights[1] + info.weights[2]);
        }
        // A bone past the palette adds nothing.
        const SkinColumns* m[4];
        float mw[4];
        uint n = 0;
        for (uint k = 0; k < influences; ++k) {
            if (info.bones[k] < entries) {
                m[n] = &columns[info.bones[k]];
                mw[n++] = w[k];
            }
        }
        if (n == 0)
            blended[s] = zero;
        else if (influences == 1)
            blended[s] = *m[0];
        else
            Blend(m, mw, n, blended[s]);
    }

    const uint vertices = mesh.vertices;
#if defined(__SSE2__)
    const bool stream = paired && (reinterpret_cast<std::uintptr_t>(paired) & 15) == 0;
    const __m128 wOne = _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f);
    for (uint v = 0; v < vertices; ++v) {
        const XPosition& p = positions[v];
        const SkinColumns& m = p.skinInfo < infos ? blended[p.skinInfo] : zero;
        __m128 r = _mm_mul_ps(_mm_set1_ps(p.x), _mm_load_ps(m.c[0]));
        r = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(p.y), _mm_load_ps(m.c[1])));
        r = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(p.z), _mm_load_ps(m.c[2])));
        r = _mm_add_ps(r, _mm_load_ps(m.c[3]));
        if (plain)
            _mm_storeu_ps(&plain[v].x, r);
        if (paired) {
            const __m128 r1 = _mm_or_ps(r, wOne); // the w lane is 0 before
            if (stream) {
                _mm_stream_ps(&paired[2 * v].x, r);
                _mm_stream_ps(&paired[2 * v + 1].x, r1);
            } else {
                _mm_storeu_ps(&paired[2 * v].x, r);
                _mm_storeu_ps(&paired[2 * v + 1].x, r1);
            }
        }
    }
    if (stream)
        _mm_sfence();
#else
    for (uint v = 0; v < vertices; ++v) {
        const XPosition& p = positions[v];
        const SkinColumns& m = p.skinInfo < infos ? blended[p.skinInfo] : zero;
        Vector4 r;
        for (int i = 0; i < 3; ++i)
            r[i] = p.x * m.c[0][i] + p.y * m.c[1][i] + p.z * m.c[2][i] + m.c[3][i];
        r.w = 0.0f;
        if (plain)
            plain[v] = r;
        if (paired) {
            paired[2 * v] = r;
            paired[2 * v + 1] = Vector4(r.x, r.y, r.z, 1.0f);
        }
    }
#endif
    lod->UnlockMeshPositionBuffer(index);
    lod->UnlockMeshSkinInfoBuffer(index);
    return 1;
}

} // namespace

void MeshObject::PrepareMatrices(const MeshLOD*, const XMesh* mesh, const Matrix43* nodes, uint nodeCount,
                                 Matrix34* out) const
{
    if (!mesh || !mesh->palette)
        return;
    const uint limit = nodes ? (nodeCount < m_Skeleton.GetNumNodes() ? nodeCount : m_Skeleton.GetNumNodes()) : 0;
    for (uint k = 0; k < mesh->paletteSize; ++k) {
        const uint node = mesh->palette[k];
        if (node >= limit) {
            out[k] = Matrix34(Matrix43(true));
            continue;
        }
        Matrix34 inverse;
        std::memcpy(inverse.m, m_Skeleton.GetNodeInverse(node).row, sizeof(inverse.m));
        // The inverse bind transform first, then the node's.
        out[k] = Matrix34(nodes[node]) * inverse;
    }
}

void MeshObject::PrepareMatrices(const MeshLOD* level, const XMesh* mesh, const Matrix43* nodes,
                                 Matrix34* out) const
{
    PrepareMatrices(level, mesh, nodes, m_Skeleton.GetNumNodes(), out);
}

int MeshObject::GetSkinnedMesh(uint level, uint mesh, const Matrix34* palette, Vector4* out)
{
    if (!out)
        return 0;
    return SkinPositions(*this, level, mesh, palette, nullptr, out);
}

int MeshObject::GetShadowSkinnedMesh(Pipeline* pipeline, const ModelContext* context, const IMesh* draw, uint mesh,
                                     Vector4* paired, Vector4* plain)
{
    if (!pipeline || !context || !draw || !paired || !plain)
        return 0;
    return SkinPositions(*this, 0, mesh, pipeline->GetMatrix(context, draw), paired, plain);
}

uint SkinDecalVertices(const XMesh& mesh, const Matrix34* palette, const ushort* vertices, uint count,
                       SkinnedDecalVertex* out)
{
    uint posed = 0;
    const Vector3 zero(0.0f, 0.0f, 0.0f);
    for (uint i = 0; i < count; ++i) {
        SkinnedDecalVertex& d = out[i];
        d.position = d.normal = d.tangent = d.binormal = zero;
        const uint v = vertices[i];
        if (!palette || !mesh.positions || !mesh.skins || v >= mesh.vertices)
            continue;
        const XPosition& p = mesh.positions[v];
        if (p.skinInfo >= mesh.skinInfos)
            continue;
        const uint bone = mesh.skins[p.skinInfo].bones[0];
        if (bone >= mesh.paletteSize)
            continue;
        d.position = palette[bone].TransformPoint(Vector3(p.x, p.y, p.z));
        ++posed;
    }
    return posed;
}

} // namespace qlr
