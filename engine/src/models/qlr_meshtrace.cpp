#include "models/qlr_meshtrace.h"

#include <cmath>
#include <new>

#include "materials/qlr_material.h"
#include "math/qlr_intersection.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "world/qlr_brush.h"
#include "world/qlr_entity.h"
#include "world/qlr_shapes.h"
#include "world/qlr_tracecontact.h"

namespace qlr {

ModelSpace::ModelSpace(const Entity& entity)
    : m_World(entity.IGetMatrix()), m_bFull(entity.IsFlagSet(TFL_SCALED))
{
    if (m_bFull)
        m_Inverse = m_World.Inverse();
}

namespace {

// Surface parameter of materials that traces pass through.
constexpr uint SURF_NONSOLID = 0x40000;
// The palette room of a skinned mesh in a line trace.
constexpr uint TRACE_PALETTE = 96;
constexpr ushort NO_MATERIAL = 0xFFFF;

// Posed positions of a skinned mesh during a line trace, per thread.
class PoseBuffer {
public:
    ~PoseBuffer()
    {
        if (m_pData)
            ::operator delete(m_pData, std::align_val_t(16));
    }
    Vector4* Get(uint count)
    {
        if (count > m_iCount) {
            if (m_pData)
                ::operator delete(m_pData, std::align_val_t(16));
            m_pData = static_cast<Vector4*>(::operator new(count * sizeof(Vector4), std::align_val_t(16)));
            m_iCount = count;
        }
        return m_pData;
    }

private:
    Vector4* m_pData = nullptr;
    uint m_iCount = 0;
};

thread_local PoseBuffer t_Pose;

inline Vector3 Corner(const float* base, uint index) { return Vector3(base[4 * index], base[4 * index + 1], base[4 * index + 2]); }

} // namespace

bool MeshObject::TraceLine(const Entity* entity, const Vector3& start, const Vector3& end, TraceContact* contact)
{
    if (!entity || !m_pLODs || m_iMinLoaded >= m_iNumLODs)
        return false;
    const uint level = m_iMinLoaded;
    MeshLOD& lod = m_pLODs[level];
    if (!lod.IsLoaded())
        return false;
    const ModelSpace toModel(*entity);
    const Vector3 s = toModel(start);
    const Vector3 e = toModel(end);
    Vector3 d = e - s;
    const float l = d.Length();
    // A segment of no length (or of no finite length) meets nothing.
    if (!(l > 0.0f) || !std::isfinite(l))
        return false;
    d = d * (1.0f / l);

    VObjectInstance* instance = entity->GetInstance();
    const uint skin = instance ? instance->GetSkinIndex() : 0;
    const bool table = GetNumSkins() > 0;
    MeshObjectAnimatedInstance* animated = instance && instance->HasType(TYPEID_MESHOBJECTANIMATEDINSTANCE)
                                               ? static_cast<MeshObjectAnimatedInstance*>(instance)
                                               : nullptr;

    float best = l;
    int bestMesh = -1;
    int bestTriangle = -1;
    Vector3 bestNormal, bestCorner;
    for (uint i = 0; i < lod.GetNumMeshes(); ++i) {
        XMesh& mesh = lod.GetMesh(i);
        bool oneSided = false;
        if (table && mesh.material != NO_MATERIAL) {
            if (const Material* material = AsMaterial(GetMaterial(skin, mesh.material))) {
                if (material->GetSurfParms() & SURF_NONSOLID)
                    continue;
                oneSided = (material->GetFlags() & MF_CULLING) != 0;
            }
        }
        if (!mesh.indices || !mesh.positions || mesh.faces == 0)
            continue;
        const ushort* indices = lod.LockMeshIndexBuffer(i, 0, mesh.faces * 3, true);
        const float* points;
        if (mesh.IsSkinned()) {
            // A palette larger than the work area cannot be posed here.
            if (mesh.paletteSize > TRACE_PALETTE) {
                lod.UnlockMeshIndexBuffer(i);
                continue;
            }
            alignas(16) Matrix34 palette[TRACE_PALETTE];
            // Without node transforms the palette is the identity: the
            // mesh in its bind pose.
            PrepareMatrices(&lod, &mesh, animated ? animated->GetNodeTransforms() : nullptr,
                            animated ? animated->GetNumNodes() : 0, palette);
            Vector4* posed = t_Pose.Get(mesh.vertices);
            if (!GetSkinnedMesh(level, i, palette, posed)) {
                lod.UnlockMeshIndexBuffer(i);
                continue;
            }
            points = &posed[0].x;
        } else {
            if (mesh.flags & XMF_BOUNDSSTALE)
                lod.UpdateMeshBoundBox(i);
            const AAB& box = mesh.box;
            const uint cs = OutCode(s, box.min, box.max);
            const uint ce = OutCode(e, box.min, box.max);
            if ((cs & ce) != 0 || (cs && ce && !_IntersectionLineAABB(s, e, box.min, box.max, cs))) {
                lod.UnlockMeshIndexBuffer(i);
                continue;
            }
            points = &LockMeshPositionBuffer(level, i, 0, mesh.vertices, true)->x;
        }

        const uint vertices = mesh.vertices;
        for (uint t = 0; t < mesh.faces; ++t) {
            const uint i0 = indices[3 * t], i1 = indices[3 * t + 1], i2 = indices[3 * t + 2];
            if (i0 >= vertices || i1 >= vertices || i2 >= vertices)
                continue;
            const Vector3 p0 = Corner(points, i0);
            const Vector3 e1 = Corner(points, i1) - p0;
            const Vector3 e2 = Corner(points, i2) - p0;
            float u, v;
            if (!IntersectionLineTriangleEdges(s, d, p0, e1, e2, &u, &v))
                continue;
            const Vector3 n = Vector3::Cross(e1, e2);
            const float np = Vector3::Dot(n, p0);
            const float sd = Vector3::Dot(n, s) - np;
            const float ed = Vector3::Dot(n, e) - np;
            if (oneSided && !(ed < 0.0f))
                continue;
            if (sd == ed)
                continue;
            const float distance = sd / (sd - ed) * l;
            // The line test has no range: only crossings between the ends
            // (both included) count, so nothing behind the start can win.
            if (!(distance >= 0.0f) || distance > l || (bestMesh >= 0 && !(distance < best)))
                continue;
            best = distance;
            bestMesh = static_cast<int>(i);
            bestTriangle = static_cast<int>(t);
            bestNormal = n;
            bestCorner = p0;
        }
        if (!mesh.IsSkinned())
            lod.UnlockMeshPositionBuffer(i);
        lod.UnlockMeshIndexBuffer(i);
    }
    if (bestMesh < 0)
        return false;
    if (contact) {
        const Matrix43& world = toModel.GetWorld();
        Vector3 n = bestNormal;
        if (n.LengthSquared() > 0.0f)
            n.Normalize();
        const Vector3 normal = world.TransformVector(n);
        const float fraction = best / l;
        contact->fraction = fraction;
        contact->content = 0;
        contact->position = start + (end - start) * fraction;
        contact->normal = normal;
        contact->planeDistance = Vector3::Dot(normal, world.TransformPoint(bestCorner));
        contact->triangle = bestTriangle;
        contact->mesh = bestMesh;
        const ushort index = lod.GetMesh(static_cast<uint>(bestMesh)).material;
        const Material* original = AsMaterial(GetMaterial(0, index));
        const Material* material = AsMaterial(GetMaterial(skin, index));
        if (!material)
            material = original;
        contact->surfaceParameters = material ? material->GetSurfParms() : 0;
        contact->materialFlags = material ? material->GetFlags() : 0;
        contact->materialName = material ? material->GetName() : nullptr;
        contact->originalMaterialName = original ? original->GetName() : nullptr;
    }
    return true;
}

int MeshObject::ClipMovement(Entity* entity, BaseTrace* trace)
{
    if (!entity || !trace || !(trace->flags & TRACE_BONES) || !m_pLODs || m_iNumLODs == 0)
        return 0;
    VObjectInstance* instance = entity->GetInstance();
    if (!instance || !(instance->GetFlags() & 0x20) || !instance->HasType(TYPEID_MESHOBJECTANIMATEDINSTANCE))
        return 0;
    const auto* animated = static_cast<const MeshObjectAnimatedInstance*>(instance);
    const MeshLOD& lod = m_pLODs[0];
    if (lod.GetNumBones() == 0)
        return 0;

    const ModelSpace toModel(*entity);
    const Vector3 s = toModel(trace->start);
    const Vector3 e = toModel(trace->end);
    bool tested = false;
    int hit = -1;
    float best = trace->fraction;
    for (uint b = 0; b < lod.GetNumBones(); ++b) {
        const LODBone& bone = lod.GetBone(b);
        if (bone.material == -1)
            continue;
        tested = true;
        if (bone.node >= animated->GetNumNodes())
            continue;
        const Matrix43& t = animated->GetNodeTransform(bone.node);
        if (t.m[0][0] == 0.0f || t.m[1][1] == 0.0f || t.m[2][2] == 0.0f)
            continue;
        const Vector3 ns = t.InverseTransformPoint(s);
        const Vector3 ne = t.InverseTransformPoint(e);
        float f;
        if (trace->flags & TRACE_LINE) {
            if (!IntersectionLineAABB(ns, ne, bone.box.min, bone.box.max, &f))
                continue;
        } else {
            float last;
            if (!IntersectionAABBSweep(bone.box, AAB(ns + trace->mins, ns + trace->maxs), ne - ns, f, last))
                continue;
        }
        if (f < best) {
            best = f;
            hit = static_cast<int>(b);
        }
    }
    if (!tested)
        return 0;
    if (hit < 0)
        return 2;
    const LODBone& bone = lod.GetBone(static_cast<uint>(hit));
    Material* material = AsMaterial(GetMaterial(instance->GetSkinIndex(), static_cast<uint>(bone.material)));
    trace->fraction = best;
    trace->bone = m_Skeleton.ExternNodeIndex(bone.node);
    trace->plane.normal = trace->direction.Negated();
    trace->plane.dist = 0.0f;
    trace->contents = C_SOLID;
    trace->material = material;
    trace->surfaceFlags = material ? material->GetSurfParms() : 0;
    trace->hitEntity = entity;
    trace->startSolid = 0;
    trace->allSolid = 0;
    return 1;
}

float OcclusionVolumeShare(const Vector3& start, const Vector3& end, const Vector3& c, const Vector3& k, float weight)
{
    const Vector3 s((start.x - c.x) * k.x, (start.y - c.y) * k.y, (start.z - c.z) * k.z);
    const Vector3 e((end.x - c.x) * k.x, (end.y - c.y) * k.y, (end.z - c.z) * k.z);
    Vector3 d = e - s;
    const float length = d.Length();
    if (!(length > 0.0f))
        return 0.0f;
    d = d * (1.0f / length);
    const float b = Vector3::Dot(d, s);
    const float delta = b * b - (Vector3::Dot(s, s) - 1.0f);
    if (!(delta >= 0.0f))
        return 0.0f;
    const float entry = -b - std::sqrt(delta);
    if (!(length > entry))
        return 0.0f;
    // The exit, measured back from the end.
    const float b2 = -Vector3::Dot(d, e);
    float delta2 = b2 * b2 - (Vector3::Dot(e, e) - 1.0f);
    if (delta2 < 0.0f)
        delta2 = 0.0f; // the same line: only rounding makes it negative
    const float exit = -b2 - std::sqrt(delta2);
    float share = ((1.0f - exit / length) - entry / length) * weight;
    if (!(share > 0.0f))
        share = 0.0f;
    if (share > weight)
        share = weight;
    return share;
}

float MeshObject::TraceOccluders(Entity* entity, const Vector3& start, const Vector3& end, float weight)
{
    if (!entity || m_Volumes.Count() == 0)
        return 0.0f;
    const ModelSpace toModel(*entity);
    const Vector3 s = toModel(start);
    const Vector3 e = toModel(end);
    float sum = 0.0f;
    for (uint i = 0; i < m_Volumes.Count(); ++i)
        sum += OcclusionVolumeShare(s, e, m_Volumes[i].centre, m_Volumes[i].inverseHalfExtent, weight);
    return sum;
}

void MeshObject::DrawOccluders(Entity* entity)
{
    if (!entity)
        return;
    const Matrix43& world = entity->IGetMatrix();
    for (uint i = 0; i < m_Volumes.Count(); ++i) {
        const XOcclusionVolume& volume = m_Volumes[i];
        const Vector3& k = volume.inverseHalfExtent;
        if (k.x == 0.0f || k.y == 0.0f || k.z == 0.0f)
            continue;
        Shape* shape = Shape::CreateSphere(Vector3(0.0f, 0.0f, 0.0f), 1.0f, 0x3F3F3F3Fu, SS_TRANSP | SS_ONCE);
        if (!shape)
            continue;
        // Scaled by the half-extents, turned by the entity, placed at the
        // carried centre.
        Matrix43 m;
        m.m[0] = world.m[0] * (1.0f / k.x);
        m.m[1] = world.m[1] * (1.0f / k.y);
        m.m[2] = world.m[2] * (1.0f / k.z);
        m.m[3] = world.TransformPoint(volume.centre);
        shape->SetMatrix(m);
    }
}

} // namespace qlr
