// Convex volumes: intersections of half-spaces kept as a plane list on the
// scratch ring with a kind that tells how the list is laid out. They are
// built from a box, from a view frustum, and from a box or a convex polygon
// swept away from a light (along a direction or away from a point); the
// swept forms hold everything the box or polygon hides from the light up to
// a range. Inside is where every plane's distance normal.p - dist is >= 0.
//
// Also here: the face codes of a box seen from a point or along a direction,
// and the box silhouette table, which gives for each face code the box's
// silhouette edges as one closed, consistently oriented loop.
#pragma once
#include "math/qlr_convexstatbuff.h"
#include "math/qlr_viewfrustum.h"

namespace qlr {

enum VolumeKind : int {
    VK_Box = 0,                   // four sides in ring order, then the two z planes
    VK_BoxAlongDirection = 1,     // silhouette sides in ring order, near cap, far cap
    VK_BoxFromPoint = 2,          // silhouette sides in ring order, near cap, far cap
    VK_Frustum = 3,               // a frustum's planes in its own order
    VK_FrustumOpen = 4,           // four sides in ring order, far plane
    VK_FrustumRing = 5,           // four sides in ring order, near plane, far plane
    VK_PolygonAlongDirection = 6, // one side per polygon edge, near cap, far cap
    VK_PolygonFromPoint = 7,      // one side per polygon edge, near cap, far cap
    VK_Pyramid = 32,              // sides in no order and a far cap, meeting in an apex
    VK_RingPyramid = 33,          // sides in ring order and a far cap, meeting in an apex
    VK_Prism = 34,                // sides in no order, near cap, far cap
    VK_Reserved35 = 35,           // laid out like the ring kinds; nothing makes it
    VK_General = 255,             // any planes
};

// Box faces as bits of a face code.
enum BoxFace : uint {
    BOXFACE_MAXX = 1,
    BOXFACE_MINX = 2,
    BOXFACE_MAXY = 4,
    BOXFACE_MINY = 8,
    BOXFACE_MINZ = 16, // the z pair runs min before max
    BOXFACE_MAXZ = 32,
};

// One entry of the silhouette table. Corners are three indices into the
// box's floats min.x, min.y, min.z, max.x, max.y, max.z; an edge is two
// corners.
struct BoxSilhouette {
    unsigned char edgeCount; // 4 for one face, 6 for two or three, else 0
    unsigned char edges[6][6];
    unsigned char nearest[3]; // the corner nearest to the viewer
    float direction[3];       // unit, from the viewer toward the box
};

// Faces visible from the point; 0 inside or on the box.
QLR_API uint GetPointCode(const Vector3& p, const AAB& box);
// Faces visible looking along the direction.
QLR_API uint GetDirectionCode(const Vector3& direction);
// Builds the table and the box edge table once.
QLR_API void EnsureSilhouetteTable();
// The entry of a face code (below 64).
QLR_API const BoxSilhouette& GetSilhouette(uint code);
// The edge shared by two adjacent faces a and b, by the mask (1 << a) |
// (1 << b); six zero bytes for other masks.
QLR_API const unsigned char* GetBoxEdge(uint mask);
QLR_API uint GetSilhouetteEdgeCount(uint code);
QLR_API void GetSilhouetteEdge(const AAB& box, uint code, uint i, Vector3& a, Vector3& b);
QLR_API Vector3 GetNearestCorner(const AAB& box, uint code);

// Exactly equal: the four floats and the fifth word.
inline bool SamePlane(const MPlane& a, const MPlane& b)
{
    return a.type == b.type && a.normal.x == b.normal.x && a.normal.y == b.normal.y &&
           a.normal.z == b.normal.z && a.dist == b.dist;
}

using PlaneList = ScratchArray<MPlane>;

class QLR_API ConvexVolume {
public:
    // No planes, kind VK_General.
    ConvexVolume();
    explicit ConvexVolume(const AAB& box);
    ConvexVolume(const ViewFrustum& frustum, bool dropNear);
    // directional non-zero: SetBoxAlongDirection, else SetBoxFromPoint.
    ConvexVolume(const AAB& box, const Vector3& v, float range, int directional);
    // mode 1: SetPolygonAlongDirection, else SetPolygonFromPoint.
    ConvexVolume(const Vector3* points, uint count, const Vector3& v, float range, int mode);

    void SetBox(const AAB& box);
    // Six planes: the sides in ring order, near (unless dropped), far;
    // other plane counts are copied as they stand (kind VK_Frustum).
    void SetFrustum(const ViewFrustum& frustum, bool dropNear);
    // The region the box shadows from a light travelling along the
    // direction, from its nearest corner to length beyond it.
    void SetBoxAlongDirection(const AAB& box, const Vector3& direction, float length);
    void SetBoxAlongDirection(const AAB& box, const Vector3& direction, float length, uint code);
    // The region the box shadows from a light at the point, up to range from
    // the light. A point inside the box changes nothing.
    void SetBoxFromPoint(const AAB& box, const Vector3& point, float range);
    // With the face code given: code 0 is not tested for.
    void SetBoxFromPoint(const AAB& box, const Vector3& point, float range, uint code);
    // A convex polygon in order; fewer than three points change nothing.
    void SetPolygonAlongDirection(const Vector3* points, uint count, const Vector3& direction, float length);
    void SetPolygonFromPoint(const Vector3* points, uint count, const Vector3& point, float range);

    // Tolerant by 0.001.
    bool ContainsPoint(const Vector3& p) const;
    bool ContainsBoxCenter(const AAB& box) const;
    bool ContainsBox(const AAB& box) const;
    bool IntersectsBox(const AAB& box) const;
    bool IntersectsSphere(const Vector3& centre, float radius) const;
    // Turns every plane the point lies behind, so that it ends inside.
    void FacePoint(const Vector3& p);
    // Adds delta to every plane's distance.
    void Offset(float delta);
    // Appends a copy; the kind becomes VK_General.
    void AddPlane(const MPlane& plane);
    // Removes plane index (the last plane takes its slot); removing the
    // near cap changes the kind to the pyramid it leaves. False past the end.
    bool RemovePlane(uint index);
    // Removes the last plane equal to it; false when none is.
    bool RemovePlane(const MPlane& plane);
    int FindPlane(const MPlane& plane) const;
    // The caps the kind promises, or null.
    const MPlane* GetNearCap() const;
    const MPlane* GetFarCap() const;

    VolumeKind GetKind() const { return m_Kind; }
    uint GetNumPlanes() const { return m_Planes.Count(); }
    const MPlane& GetPlane(uint i) const { return m_Planes[i]; }
    const MPlane* GetPlanes() const { return m_Planes.GetData(); }

protected:
    void SetBoxSides(const AAB& box, const Vector3& u, float length, uint code);
    void SetBoxFromPointCode(const AAB& box, const Vector3& point, float range, uint code);
    bool SetPolygonSides(const Vector3* points, uint count, const Vector3* point, const Vector3* direction,
                         Vector3& centre);

    VolumeKind m_Kind = VK_General;
    PlaneList m_Planes;
};

} // namespace qlr
