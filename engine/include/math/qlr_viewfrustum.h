// The visibility volume: up to eight planes (nx, ny, nz, d), inside where
// n.p - d >= 0. The masked tests let a hierarchical walk skip planes that
// already hold the parent: bit i set means plane i is still to be tested.
#pragma once
#include "math/qlr_matrix.h"

namespace qlr {

class QLR_API ViewFrustum {
public:
    enum : uint {
        MAX_PLANES = 8,
        PLANE_NEAR = 1,
        PLANE_FAR = 2,
        PLANE_RIGHT = 4, // the bound on the +row1 side
        PLANE_LEFT = 8,
        PLANE_TOP = 16, // the bound on the +row2 side
        PLANE_BOTTOM = 32,
        PLANES_ALL = 63,
    };

    uint numPlanes;
    uint reserved; // carried along with copies, read by nothing here
    Vector4 planes[MAX_PLANES];

    ViewFrustum() : numPlanes(0), reserved(0) {}
    ViewFrustum(const ViewFrustum& src) { CopyFrom(src); }
    // Copies only the planes in use; the rest keep their old contents.
    ViewFrustum& operator=(ViewFrustum src)
    {
        CopyFrom(src);
        return *this;
    }

    void Clear() { numPlanes = 0; }
    uint GetNumClipPlanes() const { return numPlanes; }
    Vector4* GetClipPlanes() { return planes; }
    const Vector4* GetClipPlanes() const { return planes; }
    Vector4& GetClipPlane(int index) { return planes[index]; }
    const Vector4& GetClipPlane(int index) const { return planes[index]; }
    uint GetMask() const { return (1u << numPlanes) - 1u; }

    // A ninth plane is dropped: the array has room for eight.
    void AddPlane(const MPlane& p)
    {
        if (numPlanes < MAX_PLANES)
            planes[numPlanes++] = Vector4(p.normal, p.dist);
    }

    // The view looks along row 0 of `view`; angle A (radians) and the width
    // span row 1, angle B and the height row 2; row 3 is the eye. One plane
    // is added per flag bit, in bit order. The near plane passes through the
    // eye: the near distance is not used.
    void InitPerspective(uint flags, const Matrix43& view, float angleA, float angleB, float zNear, float zFar);
    void InitOrthographic(uint flags, const Matrix43& view, float width, float height, float zNear, float zFar);

    // Moves every plane that faces along the light back by dist along it;
    // answers the mask of the planes moved.
    uint EnlargeByDirectionalLight(const Vector3& light, float dist);

    static float Distance(const Vector4& plane, const Vector3& p)
    {
        return plane.x * p.x + plane.y * p.y + plane.z * p.z - plane.w;
    }

    bool TestPoint(const Vector3& p) const
    {
        for (uint i = 0; i < numPlanes; ++i)
            if (Distance(planes[i], p) < 0.0f)
                return false;
        return true;
    }
    bool TestPoint(const Vector3& p, uint mask) const
    {
        if (!mask)
            return true;
        for (uint i = 0; i < numPlanes; ++i)
            if ((mask & (1u << i)) && Distance(planes[i], p) < 0.0f)
                return false;
        return true;
    }

    bool TestSphere(const Vector3& c, float radius) const
    {
        for (uint i = 0; i < numPlanes; ++i)
            if (Distance(planes[i], c) < -radius)
                return false;
        return true;
    }
    bool TestSphere(const Vector3& c, float radius, uint mask) const
    {
        if (!mask)
            return true;
        for (uint i = 0; i < numPlanes; ++i)
            if ((mask & (1u << i)) && Distance(planes[i], c) < -radius)
                return false;
        return true;
    }
    // Clears the bit of every plane the sphere lies wholly inside.
    bool TestSphereUpdate(const Vector3& c, float radius, uint& mask) const
    {
        if (!mask)
            return true;
        for (uint i = 0; i < numPlanes; ++i) {
            uint bit = 1u << i;
            if (!(mask & bit))
                continue;
            float d = Distance(planes[i], c);
            if (d < -radius)
                return false;
            if (d > radius)
                mask &= ~bit;
        }
        return true;
    }

    bool TestAABB(const AAB& box) const
    {
        Vector3 c, e;
        CentreExtents(box, c, e);
        for (uint i = 0; i < numPlanes; ++i) {
            float d, r;
            Reach(planes[i], c, e, d, r);
            if (d + r < 0.0f)
                return false;
        }
        return true;
    }
    bool TestAABB(const AAB& box, uint mask) const
    {
        if (!mask)
            return true;
        Vector3 c, e;
        CentreExtents(box, c, e);
        for (uint i = 0; i < numPlanes; ++i) {
            if (!(mask & (1u << i)))
                continue;
            float d, r;
            Reach(planes[i], c, e, d, r);
            if (d + r < 0.0f)
                return false;
        }
        return true;
    }
    // Clears the bit of every plane the box lies wholly inside; the mask is
    // written back whether the box is visible or not.
    bool TestAABBUpdate(const AAB& box, uint& mask) const
    {
        Vector3 c, e;
        CentreExtents(box, c, e);
        uint m = mask;
        for (uint i = 0; i < numPlanes; ++i) {
            uint bit = 1u << i;
            if (!(m & bit))
                continue;
            float d, r;
            Reach(planes[i], c, e, d, r);
            if (d + r < 0.0f) {
                mask = m;
                return false;
            }
            if (d - r > 0.0f)
                m &= ~bit;
        }
        mask = m;
        return true;
    }

    // Reserved: changes nothing.
    bool ClipConvex() const { return false; }

private:
    void CopyFrom(const ViewFrustum& src)
    {
        numPlanes = src.numPlanes;
        reserved = src.reserved;
        for (uint i = 0; i < numPlanes; ++i)
            planes[i] = src.planes[i];
    }
    static void CentreExtents(const AAB& box, Vector3& c, Vector3& e)
    {
        c = (box.min + box.max) * 0.5f;
        e = box.max - c;
    }
    static void Reach(const Vector4& p, const Vector3& c, const Vector3& e, float& d, float& r)
    {
        d = Distance(p, c);
        r = Fabs(p.x * e.x) + Fabs(p.y * e.y) + Fabs(p.z * e.z);
    }
    void Add(const Vector3& n, float d) { planes[numPlanes++] = Vector4(n, d); }
};

} // namespace qlr
