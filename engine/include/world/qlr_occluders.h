// Occluder volumes of one render pass: each occluder box met by the
// front-to-back walk becomes a shadow volume seen from the camera (a cap
// plane through the box's far side and one plane through the camera and
// each silhouette edge). Later nodes, terrain blocks, leaf lists and
// entities are dropped when one volume holds their box completely.
//
// The tables are static state of the pass: the walk resets and fills them
// on the main thread, the culling jobs read the volumes through the refs
// listed for their leaf. Nested passes finish before the outer walk starts,
// so one set of tables serves every pass.
#pragma once
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"

namespace qlr {

class Pipeline;
class WorldOccluder;

// A point p is inside when n.p - d > 0 for every plane.
struct OccluderVolume {
    static constexpr uint MAX_PLANES = 14;
    uint numPlanes = 0;
    uint edgeMask = 0; // the corners whose edges produced side planes
    Vector4 planes[MAX_PLANES];
};

// A volume that partly covers a box, with the planes the box still has to
// be tested against.
struct OccluderRef {
    ushort volume;
    ushort planes;
};

inline constexpr uint MAX_OCCLUDER_VOLUMES = 128;
inline constexpr uint MAX_OCCLUDER_REFS = 4096;

// The box lies wholly on the inner side of the plane (dist - r > 0).
inline bool BoxInsidePlane(const Vector4& plane, const Vector3& centre, const Vector3& extent)
{
    const float dist = plane.x * centre.x + plane.y * centre.y + plane.z * centre.z - plane.w;
    const float r = Fabs(plane.x) * extent.x + Fabs(plane.y) * extent.y + Fabs(plane.z) * extent.z;
    return dist - r > 0.0f;
}

// Empties the volume table and the ref pool (start of a walk).
QLR_API void ResetOccluderTables();
QLR_API uint GetNumOccluderVolumes();
QLR_API const OccluderVolume& GetOccluderVolume(uint i);
// The number of refs handed out since the reset.
QLR_API uint GetOccluderRefCursor();

// Adds the occluder's volume seen from the camera; false when it is
// refused (table full, too small for its distance, outside the view or
// already hidden).
QLR_API bool AddOccluderVolume(Pipeline* pipeline, const Matrix43& camera, const WorldOccluder& occluder);
// Fills the record with the occluder's cap and silhouette planes; always
// true.
QLR_API bool BuildOccluderVolume(const WorldOccluder& occluder, OccluderVolume& volume, const Matrix43& camera);
// False when a volume holds the box.
QLR_API bool TestBoxAgainstOccluders(const AAB& box);
// Lists the volumes that partly cover the box in the pool: their number
// (out points at the first), 0 with nothing listed, or -1 when a volume
// holds the box. A full pool lists nothing and answers 0 or -1 from the
// whole-table test.
QLR_API int CollectOccluderRefs(const AAB& box, OccluderRef** out);
// False when one of the listed volumes holds the box with its listed
// planes.
QLR_API bool TestBoxAgainstOccluderRefs(const AAB& box, const OccluderRef* refs, uint count);

} // namespace qlr
