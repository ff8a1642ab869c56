#include "world/qlr_occluders.h"

#include "world/qlr_pipeline.h"
#include "world/qlr_world.h"

namespace qlr {

namespace {

OccluderVolume s_Volumes[MAX_OCCLUDER_VOLUMES];
uint s_iNumVolumes = 0;
OccluderRef s_Refs[MAX_OCCLUDER_REFS];
uint s_iRefCursor = 0;

void CentreExtent(const AAB& box, Vector3& c, Vector3& e)
{
    c = (box.min + box.max) * 0.5f;
    e = box.max - c;
}

// Every plane of the mask holds the box.
bool VolumeHolds(const OccluderVolume& volume, uint mask, const Vector3& c, const Vector3& e)
{
    for (uint i = 0; i < volume.numPlanes; ++i)
        if ((mask & (1u << i)) && !BoxInsidePlane(volume.planes[i], c, e))
            return false;
    return true;
}

uint FullMask(const OccluderVolume& volume) { return (1u << volume.numPlanes) - 1u; }

// Corner i takes the maximum on axis k when bit k of i is set.
Vector3 Corner(const AAB& box, uint i)
{
    return Vector3(i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y, i & 4 ? box.max.z : box.min.z);
}

// The twelve edges: four of the first face, four of the opposite one, four
// joining them.
constexpr uchar kEdges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7},
                                 {7, 6}, {6, 4}, {0, 4}, {1, 5}, {3, 7}, {2, 6}};

} // namespace

void ResetOccluderTables()
{
    s_iNumVolumes = 0;
    s_iRefCursor = 0;
}

uint GetNumOccluderVolumes() { return s_iNumVolumes; }
const OccluderVolume& GetOccluderVolume(uint i) { return s_Volumes[i]; }
uint GetOccluderRefCursor() { return s_iRefCursor; }

bool BuildOccluderVolume(const WorldOccluder& occluder, OccluderVolume& volume, const Matrix43& camera)
{
    const Matrix43& m = occluder.transform;
    Vector3 corners[8];
    for (uint i = 0; i < 8; ++i)
        corners[i] = m.TransformPoint(Corner(occluder.box, i));

    // Cap: the signed box axis most along the viewing direction, through
    // the far side of the box. A later axis wins only when strictly larger.
    const Vector3 view(camera.m[0].x, camera.m[0].y, -camera.m[0].z);
    Vector3 axis = m.m[0];
    float best = Vector3::Dot(axis, view);
    for (uint k = 1; k < 6; ++k) {
        const Vector3 candidate = (k & 1) ? m.m[k / 2].Negated() : m.m[k / 2];
        const float dot = Vector3::Dot(candidate, view);
        if (dot > best) {
            best = dot;
            axis = candidate;
        }
    }
    float far = Vector3::Dot(axis, corners[0]);
    for (uint i = 1; i < 8; ++i) {
        const float d = Vector3::Dot(axis, corners[i]);
        if (d > far)
            far = d;
    }
    volume.numPlanes = 0;
    volume.edgeMask = 0;
    volume.planes[volume.numPlanes++] = Vector4(axis, far);

    // Sides: the plane through the camera and each silhouette edge, facing
    // the box.
    const Vector3& eye = camera.m[3];
    for (const auto& edge : kEdges) {
        const uint a = edge[0], b = edge[1];
        Vector3 n = Vector3::Cross(corners[a] - eye, corners[b] - eye);
        n.Normalize();
        float d = Vector3::Dot(n, eye);
        bool positive = false, negative = false;
        for (uint i = 0; i < 8; ++i) {
            if (i == a || i == b)
                continue;
            if (Vector3::Dot(n, corners[i]) - d >= 0.0f)
                positive = true;
            else
                negative = true;
        }
        if (positive && negative)
            continue;
        if (negative) {
            n = n.Negated();
            d = -d;
        }
        if (volume.numPlanes < OccluderVolume::MAX_PLANES)
            volume.planes[volume.numPlanes++] = Vector4(n, d);
        volume.edgeMask |= (1u << a) | (1u << b);
    }
    return true;
}

bool AddOccluderVolume(Pipeline* pipeline, const Matrix43& camera, const WorldOccluder& occluder)
{
    if (s_iNumVolumes >= MAX_OCCLUDER_VOLUMES)
        return false;
    const AAB box = AAB::Transform(occluder.box, occluder.transform);
    const Vector3 centre = (box.min + box.max) * 0.5f;
    const float halfDiagonal = (box.max - box.min).Length() * 0.5f;
    const float distance = Vector3::Distance(camera.m[3], centre);
    if (halfDiagonal / (distance + 1.0f) < 0.25f)
        return false;
    if (pipeline && !pipeline->GetViewFrustum().TestAABB(box))
        return false;
    if (!TestBoxAgainstOccluders(box))
        return false;
    BuildOccluderVolume(occluder, s_Volumes[s_iNumVolumes], camera);
    ++s_iNumVolumes;
    return true;
}

bool TestBoxAgainstOccluders(const AAB& box)
{
    Vector3 c, e;
    CentreExtent(box, c, e);
    for (uint v = 0; v < s_iNumVolumes; ++v)
        if (VolumeHolds(s_Volumes[v], FullMask(s_Volumes[v]), c, e))
            return false;
    return true;
}

int CollectOccluderRefs(const AAB& box, OccluderRef** out)
{
    if (s_iRefCursor >= MAX_OCCLUDER_REFS) {
        if (out)
            *out = nullptr;
        return TestBoxAgainstOccluders(box) ? 0 : -1;
    }
    Vector3 c, e;
    CentreExtent(box, c, e);
    OccluderRef* first = &s_Refs[s_iRefCursor];
    uint listed = 0;
    for (uint v = 0; v < s_iNumVolumes; ++v) {
        const OccluderVolume& volume = s_Volumes[v];
        uint remaining = FullMask(volume);
        for (uint i = 0; i < volume.numPlanes; ++i)
            if (BoxInsidePlane(volume.planes[i], c, e))
                remaining &= ~(1u << i);
        if (!remaining)
            return -1;
        if (s_iRefCursor + listed < MAX_OCCLUDER_REFS) {
            first[listed] = OccluderRef{static_cast<ushort>(v), static_cast<ushort>(remaining)};
            ++listed;
        }
    }
    s_iRefCursor += listed;
    if (out)
        *out = first;
    return static_cast<int>(listed);
}

bool TestBoxAgainstOccluderRefs(const AAB& box, const OccluderRef* refs, uint count)
{
    if (!refs)
        return true;
    Vector3 c, e;
    CentreExtent(box, c, e);
    for (uint i = 0; i < count; ++i) {
        const OccluderRef& ref = refs[i];
        if (VolumeHolds(s_Volumes[ref.volume], ref.planes, c, e))
            return false;
    }
    return true;
}

} // namespace qlr
