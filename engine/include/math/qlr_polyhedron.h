// A convex polyhedron kept as planes and as a boundary representation: a
// ConvexVolume whose planes define it, plus the vertices where the planes
// meet and the edges between them, derived from the planes when they are
// needed. Everything lives on the scratch ring (math/qlr_convexstatbuff.h):
// a polyhedron is a working object, valid until the ring wraps over it.
#pragma once
#include "math/qlr_convexvolume.h"

namespace qlr {

struct PolyVertex {
    static constexpr uint MAX_PLANES = 11; // an addition past 11 is refused

    Vector3 position;
    uint numPlanes;
    uint planes[12]; // the planes through the vertex
};

struct PolyEdge {
    uint v0, v1; // end points
    uint p0, p1; // the two faces that meet along it
};

class QLR_API Polyhedron : public ConvexVolume {
public:
    Polyhedron();
    explicit Polyhedron(const ConvexVolume& volume);
    Polyhedron(const ViewFrustum& frustum, bool dropNear);
    explicit Polyhedron(const AAB& box);
    Polyhedron(const AAB& box, const Vector3& v, float range, int directional);
    Polyhedron(const Vector3* points, uint count, const Vector3& v, float range, int mode);
    Polyhedron(const Polyhedron& other);

    // Planes, vertices, edges, the dirty mark and the kind.
    Polyhedron& operator=(const Polyhedron& other);
    // Planes and kind; vertices and edges are rebuilt when needed.
    Polyhedron& operator=(const ConvexVolume& volume);

    void SetBox(const AAB& box);
    void SetFrustum(const ViewFrustum& frustum, bool dropNear);
    void SetBoxAlongDirection(const AAB& box, const Vector3& direction, float length);
    void SetBoxFromPoint(const AAB& box, const Vector3& point, float range);
    void SetPolygonAlongDirection(const Vector3* points, uint count, const Vector3& direction, float length);
    void SetPolygonFromPoint(const Vector3* points, uint count, const Vector3& point, float range);
    bool AddPlane(const MPlane& plane);
    // Planes, vertices and edges emptied; the kind stays.
    void Clear();

    bool IsUpToDate() const { return !m_bDirty; }
    // Rebuilds vertices and edges when the planes changed.
    void Update();
    // The mean of the vertices; zero while out of date or without vertices.
    Vector3 GetCenter() const;
    int GetEulerNumber() const;
    // 1 nothing behind the plane, -1 everything behind, 0 both or empty.
    int Classify(const MPlane& plane) const;
    // This becomes the part of source in front of the plane.
    void ClipByPlane(Polyhedron& source, const MPlane& plane);
    // The parts in front of and behind the plane; nothing while out of date.
    void SplitByPlane(const MPlane& plane, Polyhedron& front, Polyhedron& back) const;
    // Clips by every plane of the volume that cuts; true when any did.
    bool ClipByVolume(const ConvexVolume& volume);
    // Grows to the convex hull of this and the point; false when the point
    // is inside already.
    bool Extend(const Vector3& point);
    // A triangle list of the boundary, faces wound outward. The caller gives
    // room for the indices (k - 2 triangles per face of k edges) and one
    // position per vertex.
    void GetTriangles(uint* indices, uint& indexCount, Vector3* positions, uint& positionCount);
    // Moves the polyhedron so that its centre lies at the point.
    void MoveTo(float x, float y, float z);

    uint GetNumVertices() const { return m_Vertices.Count(); }
    uint GetNumEdges() const { return m_Edges.Count(); }
    const PolyVertex& GetVertex(uint i) const { return m_Vertices[i]; }
    const PolyEdge& GetEdge(uint i) const { return m_Edges[i]; }

    // Builders of the vertices, by kind; public for tests of the layouts.
    void BuildVertices();
    void BuildVerticesGeneral();
    void BuildEdges();

protected:
    void Init();
    bool AddVertex(const Vector3& p, uint a, uint b, uint c);
    void BuildRingCaps(uint sides, uint firstCap, uint lastCap);
    void BuildRingPrism();
    void BuildRingPyramid();
    void BuildGeneralPrism();
    void BuildGeneralPyramid();
    void AddApex(uint planes);
    int FindVertex(const Vector3& p) const;
    bool IsInside(const Vector3& p) const;
    void CopyFrom(const Polyhedron& other);
    // The cut of ClipByPlane and SplitByPlane: source vertices with the
    // given side (front: distance >= 0, back: <= 0) and the crossing points.
    void BuildCut(const Polyhedron& source, const float* distances, const MPlane& cut, bool front);

    bool m_bDirty = true;
    ScratchArray<PolyVertex> m_Vertices;
    ScratchArray<PolyEdge> m_Edges;
    Vector3 m_LastVertex = Vector3(0.0f, 0.0f, 0.0f); // the position computed last
};

} // namespace qlr
