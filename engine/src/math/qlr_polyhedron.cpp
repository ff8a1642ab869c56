#include "math/qlr_polyhedron.h"

#include "common/qlr_containers.h"
#include "plat_debug.h"

namespace qlr {

namespace {

constexpr float EPSILON = 0.001f;
// A plane index standing for the cut plane until the planes are renumbered.
constexpr uint CUT_PLANE = 0xFFFFFFFEu;
constexpr uint NO_PLANE = 0xFFFFFFFFu;

bool Intersect(const MPlane& a, const MPlane& b, const MPlane& c, Vector3& out)
{
    Matrix33 m = Matrix33::FromRows(a.normal, b.normal, c.normal);
    return Matrix33::SolveLU(m, Vector3(a.dist, b.dist, c.dist), out);
}

bool Lists(const PolyVertex& v, uint plane)
{
    for (uint i = 0; i < v.numPlanes; ++i)
        if (v.planes[i] == plane)
            return true;
    return false;
}

void AddPlaneIndex(PolyVertex& v, uint plane)
{
    if (v.numPlanes < PolyVertex::MAX_PLANES && !Lists(v, plane))
        v.planes[v.numPlanes++] = plane;
}

MPlane Negated(const MPlane& p)
{
    MPlane r(p.normal.Negated(), -p.dist);
    r.type = p.type;
    return r;
}

bool g_bExtendWarned = false;

} // namespace

// ---------------------------------------------------------------------------
// Construction and copies

void Polyhedron::Init()
{
    EnsureSilhouetteTable();
    m_bDirty = true;
}

Polyhedron::Polyhedron()
{
    Init();
}

Polyhedron::Polyhedron(const ConvexVolume& volume) : ConvexVolume(volume)
{
    Init();
}

Polyhedron::Polyhedron(const ViewFrustum& frustum, bool dropNear) : ConvexVolume(frustum, dropNear)
{
    Init();
}

Polyhedron::Polyhedron(const AAB& box) : ConvexVolume(box)
{
    Init();
}

Polyhedron::Polyhedron(const AAB& box, const Vector3& v, float range, int directional)
    : ConvexVolume(box, v, range, directional)
{
    Init();
}

Polyhedron::Polyhedron(const Vector3* points, uint count, const Vector3& v, float range, int mode)
    : ConvexVolume(points, count, v, range, mode)
{
    Init();
}

Polyhedron::Polyhedron(const Polyhedron& other)
    : ConvexVolume(other), m_bDirty(other.m_bDirty), m_Vertices(other.m_Vertices), m_Edges(other.m_Edges),
      m_LastVertex(other.m_LastVertex)
{
    EnsureSilhouetteTable();
}

Polyhedron& Polyhedron::operator=(const Polyhedron& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

void Polyhedron::CopyFrom(const Polyhedron& other)
{
    m_Planes = other.m_Planes;
    m_Kind = other.m_Kind;
    m_Vertices = other.m_Vertices;
    m_Edges = other.m_Edges;
    m_bDirty = other.m_bDirty;
    m_LastVertex = other.m_LastVertex;
}

Polyhedron& Polyhedron::operator=(const ConvexVolume& volume)
{
    if (static_cast<const ConvexVolume*>(this) != &volume) {
        m_Planes = PlaneList();
        for (uint i = 0; i < volume.GetNumPlanes(); ++i)
            m_Planes.Insert(volume.GetPlane(i));
        m_Kind = volume.GetKind();
    }
    m_Vertices.Clear();
    m_Edges.Clear();
    m_bDirty = true;
    return *this;
}

void Polyhedron::SetBox(const AAB& box)
{
    ConvexVolume::SetBox(box);
    m_bDirty = true;
}

void Polyhedron::SetFrustum(const ViewFrustum& frustum, bool dropNear)
{
    ConvexVolume::SetFrustum(frustum, dropNear);
    m_bDirty = true;
}

void Polyhedron::SetBoxAlongDirection(const AAB& box, const Vector3& direction, float length)
{
    ConvexVolume::SetBoxAlongDirection(box, direction, length);
    m_bDirty = true;
}

void Polyhedron::SetBoxFromPoint(const AAB& box, const Vector3& point, float range)
{
    ConvexVolume::SetBoxFromPoint(box, point, range);
    m_bDirty = true;
}

void Polyhedron::SetPolygonAlongDirection(const Vector3* points, uint count, const Vector3& direction, float length)
{
    ConvexVolume::SetPolygonAlongDirection(points, count, direction, length);
    m_bDirty = true;
}

void Polyhedron::SetPolygonFromPoint(const Vector3* points, uint count, const Vector3& point, float range)
{
    ConvexVolume::SetPolygonFromPoint(points, count, point, range);
    m_bDirty = true;
}

bool Polyhedron::AddPlane(const MPlane& plane)
{
    ConvexVolume::AddPlane(plane);
    m_bDirty = true;
    return true;
}

void Polyhedron::Clear()
{
    m_Planes.Clear();
    m_Vertices.Clear();
    m_Edges.Clear();
    m_bDirty = true;
}

// ---------------------------------------------------------------------------
// Vertices and edges

bool Polyhedron::AddVertex(const Vector3& p, uint a, uint b, uint c)
{
    PolyVertex v{};
    v.position = p;
    v.numPlanes = 3;
    v.planes[0] = a;
    v.planes[1] = b;
    v.planes[2] = c;
    return m_Vertices.Insert(v) >= 0;
}

bool Polyhedron::IsInside(const Vector3& p) const
{
    for (uint i = 0; i < m_Planes.Count(); ++i)
        if (m_Planes[i].Distance(p) < -EPSILON)
            return false;
    return true;
}

int Polyhedron::FindVertex(const Vector3& p) const
{
    for (uint i = 0; i < m_Vertices.Count(); ++i) {
        const Vector3& q = m_Vertices[i].position;
        if (Fabs(q.x - p.x) < EPSILON && Fabs(q.y - p.y) < EPSILON && Fabs(q.z - p.z) < EPSILON)
            return static_cast<int>(i);
    }
    return -1;
}

void Polyhedron::BuildRingCaps(uint sides, uint firstCap, uint lastCap)
{
    for (uint cap = firstCap; cap <= lastCap; ++cap) {
        Vector3 p;
        for (uint i = 1; i < sides; ++i) {
            if (Intersect(m_Planes[cap], m_Planes[i - 1], m_Planes[i], p)) {
                m_LastVertex = p;
                AddVertex(p, cap, i - 1, i);
            }
        }
        // The closing vertex is always there; without a common point it
        // takes the position computed last.
        if (Intersect(m_Planes[cap], m_Planes[sides - 1], m_Planes[0], p))
            m_LastVertex = p;
        AddVertex(m_LastVertex, cap, sides - 1, 0);
    }
}

void Polyhedron::BuildRingPrism()
{
    const uint count = m_Planes.Count();
    if (count < 5)
        return; // fewer than three sides close nothing
    BuildRingCaps(count - 2, count - 2, count - 1);
}

void Polyhedron::AddApex(uint listed)
{
    Vector3 p;
    if (Intersect(m_Planes[0], m_Planes[1], m_Planes[2], p))
        m_LastVertex = p;
    PolyVertex v{};
    v.position = m_LastVertex;
    v.numPlanes = listed < PolyVertex::MAX_PLANES ? listed : PolyVertex::MAX_PLANES;
    for (uint i = 0; i < v.numPlanes; ++i)
        v.planes[i] = i;
    m_Vertices.Insert(v);
}

void Polyhedron::BuildRingPyramid()
{
    const uint count = m_Planes.Count();
    if (count < 4)
        return;
    const uint sides = count - 1;
    BuildRingCaps(sides, sides, sides);
    AddApex(sides);
}

void Polyhedron::BuildGeneralPrism()
{
    const uint count = m_Planes.Count();
    if (count < 5)
        return;
    const uint sides = count - 2;
    for (uint cap = sides, target = sides; cap <= sides + 1; ++cap, target += sides) {
        for (uint j = 0; j < sides && m_Vertices.Count() < target; ++j) {
            for (uint k = j + 1; k < sides && m_Vertices.Count() < target; ++k) {
                Vector3 p;
                if (!Intersect(m_Planes[cap], m_Planes[j], m_Planes[k], p))
                    continue;
                m_LastVertex = p;
                if (IsInside(p) && FindVertex(p) < 0)
                    AddVertex(p, cap, j, k);
            }
        }
    }
}

void Polyhedron::BuildGeneralPyramid()
{
    // The cap is the last plane; the others are the sides meeting in the
    // apex.
    const uint count = m_Planes.Count();
    if (count < 5) {
        BuildVerticesGeneral();
        return;
    }
    const uint cap = count - 1;
    for (uint j = 0; j < cap; ++j) {
        for (uint k = j + 1; k < cap; ++k) {
            Vector3 p;
            if (!Intersect(m_Planes[cap], m_Planes[j], m_Planes[k], p))
                continue;
            m_LastVertex = p;
            if (IsInside(p) && FindVertex(p) < 0)
                AddVertex(p, cap, j, k);
        }
    }
    AddApex(count - 1);
}

void Polyhedron::BuildVerticesGeneral()
{
    m_Vertices.Clear();
    const uint count = m_Planes.Count();
    for (uint i = 0; i < count; ++i) {
        for (uint j = i + 1; j < count; ++j) {
            for (uint k = j + 1; k < count; ++k) {
                Vector3 p;
                if (!Intersect(m_Planes[i], m_Planes[j], m_Planes[k], p))
                    continue;
                m_LastVertex = p;
                if (!IsInside(p))
                    continue;
                int found = FindVertex(p);
                if (found >= 0) {
                    PolyVertex& v = m_Vertices[static_cast<uint>(found)];
                    AddPlaneIndex(v, i);
                    AddPlaneIndex(v, j);
                    AddPlaneIndex(v, k);
                } else {
                    AddVertex(p, i, j, k);
                }
            }
        }
    }
}

void Polyhedron::BuildVertices()
{
    m_Vertices.Clear();
    const uint count = m_Planes.Count();
    const int kind = m_Kind;
    switch (kind) {
    case VK_Frustum:
    case VK_FrustumOpen:
    case VK_FrustumRing:
        if (count < 4)
            return;
        if (count == 4)
            BuildVerticesGeneral(); // four planes have no cap at index 4
        else if (count == 5)
            kind == VK_FrustumOpen ? BuildRingPyramid() : BuildGeneralPyramid();
        else if (count == 6)
            kind == VK_FrustumRing ? BuildRingPrism() : BuildGeneralPrism();
        else
            BuildVerticesGeneral();
        return;
    case VK_Pyramid:
        BuildGeneralPyramid();
        return;
    case VK_RingPyramid:
        BuildRingPyramid();
        return;
    case VK_Prism:
        BuildGeneralPrism();
        return;
    case VK_General:
        BuildVerticesGeneral();
        return;
    default:
        BuildRingPrism();
        return;
    }
}

void Polyhedron::BuildEdges()
{
    m_Edges.Clear();
    const uint count = m_Vertices.Count();
    for (uint i = 0; i < count; ++i) {
        const PolyVertex& a = m_Vertices[i];
        for (uint j = i + 1; j < count; ++j) {
            const PolyVertex& b = m_Vertices[j];
            if (a.numPlanes == 3 && b.numPlanes == 3) {
                const uint a0 = a.planes[0], a1 = a.planes[1], a2 = a.planes[2];
                PolyEdge e{i, j, 0, 0};
                if (Lists(b, a0)) {
                    if (Lists(b, a1))
                        e.p0 = a0, e.p1 = a1;
                    else if (Lists(b, a2))
                        e.p0 = a0, e.p1 = a2;
                    else
                        continue;
                } else if (Lists(b, a1) && Lists(b, a2)) {
                    e.p0 = a1, e.p1 = a2;
                } else {
                    continue;
                }
                m_Edges.Insert(e);
                continue;
            }
            uint first = NO_PLANE;
            for (uint k = 0; k < a.numPlanes; ++k) {
                if (!Lists(b, a.planes[k]))
                    continue;
                if (first == NO_PLANE)
                    first = a.planes[k];
                else
                    m_Edges.Insert(PolyEdge{i, j, first, a.planes[k]});
            }
        }
    }
}

void Polyhedron::Update()
{
    if (!m_bDirty)
        return;
    BuildVertices();
    BuildEdges();
    m_bDirty = false;
}

Vector3 Polyhedron::GetCenter() const
{
    const uint count = m_Vertices.Count();
    if (m_bDirty || count == 0)
        return Vector3(0.0f, 0.0f, 0.0f);
    Vector3 sum(0.0f, 0.0f, 0.0f);
    for (uint i = 0; i < count; ++i)
        sum += m_Vertices[i].position;
    return sum * (1.0f / static_cast<float>(count));
}

int Polyhedron::GetEulerNumber() const
{
    return static_cast<int>(m_Vertices.Count() + m_Planes.Count()) - static_cast<int>(m_Edges.Count());
}

int Polyhedron::Classify(const MPlane& plane) const
{
    bool front = false, back = false;
    for (uint i = 0; i < m_Vertices.Count() && !(front && back); ++i) {
        if (plane.Distance(m_Vertices[i].position) >= 0.0f)
            front = true;
        else
            back = true;
    }
    if (front && !back)
        return 1;
    if (back && !front)
        return -1;
    return 0;
}

// ---------------------------------------------------------------------------
// Cutting

void Polyhedron::BuildCut(const Polyhedron& source, const float* distances, const MPlane& cut, bool front)
{
    m_Planes.Clear();
    m_Vertices.Clear();
    m_Edges.Clear();
    const float sign = front ? 1.0f : -1.0f;
    const uint sourceVertices = source.m_Vertices.Count();

    Array<int> map;
    map.SetCapacity(sourceVertices);
    Array<unsigned char> onPlane; // per result vertex
    for (uint i = 0; i < sourceVertices; ++i) {
        int index = -1;
        if (distances[i] * sign >= 0.0f) {
            index = m_Vertices.Insert(source.m_Vertices[i]);
            if (index >= 0)
                onPlane.Insert(distances[i] == 0.0f ? 1 : 0);
        }
        map.Insert(index);
    }
    const uint firstNew = m_Vertices.Count();

    Array<PolyEdge> held;
    for (uint i = 0; i < source.m_Edges.Count(); ++i) {
        const PolyEdge& e = source.m_Edges[i];
        const float da = distances[e.v0], db = distances[e.v1];
        if (da * db < 0.0f) {
            const Vector3& a = source.m_Vertices[e.v0].position;
            const Vector3& b = source.m_Vertices[e.v1].position;
            const float t = da / (da - db);
            const int kept = map[da * sign > 0.0f ? e.v0 : e.v1];
            const uint created = m_Vertices.Count();
            if (kept < 0 || !AddVertex(a + (b - a) * t, e.p0, e.p1, CUT_PLANE))
                continue;
            onPlane.Insert(0);
            m_Edges.Insert(PolyEdge{static_cast<uint>(kept), created, e.p0, e.p1});
            continue;
        }
        const int a = map[e.v0], b = map[e.v1];
        if (a < 0 || b < 0)
            continue;
        PolyEdge copy{static_cast<uint>(a), static_cast<uint>(b), e.p0, e.p1};
        if (da == 0.0f && db == 0.0f)
            held.Insert(copy);
        else
            m_Edges.Insert(copy);
    }

    const uint sourcePlanes = source.m_Planes.Count();
    bool anyOnPlane = false;
    for (uint i = 0; i < firstNew; ++i)
        anyOnPlane = anyOnPlane || onPlane[i];
    if (anyOnPlane) {
        // Faces that kept only one or two vertices are no faces any more.
        Array<uint> listed;
        listed.SetCapacity(sourcePlanes);
        for (uint p = 0; p < sourcePlanes; ++p)
            listed.Insert(0);
        for (uint i = 0; i < m_Vertices.Count(); ++i) {
            const PolyVertex& v = m_Vertices[i];
            for (uint k = 0; k < v.numPlanes; ++k)
                if (v.planes[k] < sourcePlanes)
                    ++listed[v.planes[k]];
        }
        for (uint i = 0; i < m_Vertices.Count(); ++i) {
            PolyVertex& v = m_Vertices[i];
            uint n = 0;
            for (uint k = 0; k < v.numPlanes; ++k)
                if (v.planes[k] >= sourcePlanes || listed[v.planes[k]] >= 3)
                    v.planes[n++] = v.planes[k];
            v.numPlanes = n;
        }
        for (const PolyEdge& e : held)
            if (listed[e.p0] >= 3 && listed[e.p1] >= 3)
                m_Edges.Insert(e);
        for (uint i = 0; i < firstNew; ++i)
            if (onPlane[i])
                AddPlaneIndex(m_Vertices[i], CUT_PLANE);
    }

    // Keep the planes some vertex still lists, in their order, then the cut.
    Array<uint> renumber;
    renumber.SetCapacity(sourcePlanes);
    for (uint p = 0; p < sourcePlanes; ++p)
        renumber.Insert(NO_PLANE);
    for (uint i = 0; i < m_Vertices.Count(); ++i) {
        const PolyVertex& v = m_Vertices[i];
        for (uint k = 0; k < v.numPlanes; ++k)
            if (v.planes[k] < sourcePlanes)
                renumber[v.planes[k]] = 0;
    }
    for (uint p = 0; p < sourcePlanes; ++p)
        if (renumber[p] != NO_PLANE) {
            renumber[p] = m_Planes.Count();
            m_Planes.Insert(source.m_Planes[p]);
        }
    const uint cutIndex = m_Planes.Count();
    m_Planes.Insert(front ? cut : Negated(cut));
    auto mapPlane = [&](uint p) {
        if (p == CUT_PLANE)
            return cutIndex;
        return p < sourcePlanes ? renumber[p] : NO_PLANE;
    };
    for (uint i = 0; i < m_Vertices.Count(); ++i) {
        PolyVertex& v = m_Vertices[i];
        for (uint k = 0; k < v.numPlanes; ++k)
            v.planes[k] = mapPlane(v.planes[k]);
    }
    for (uint i = 0; i < m_Edges.Count();) {
        PolyEdge& e = m_Edges[i];
        e.p0 = mapPlane(e.p0);
        e.p1 = mapPlane(e.p1);
        if (e.p0 == NO_PLANE || e.p1 == NO_PLANE)
            m_Edges.RemoveAtSwap(i);
        else
            ++i;
    }

    // Close the face in the cut plane: its vertices are the new ones and the
    // ones that lay on the plane; two of them that share another face are
    // joined along it.
    auto onCutFace = [&](uint i) { return i >= firstNew || onPlane[i]; };
    auto joined = [&](uint i, uint j) {
        for (uint k = 0; k < m_Edges.Count(); ++k) {
            const PolyEdge& e = m_Edges[k];
            if ((e.v0 == i && e.v1 == j) || (e.v0 == j && e.v1 == i))
                return true;
        }
        return false;
    };
    const uint total = m_Vertices.Count();
    for (uint i = 0; i < total; ++i) {
        if (!onCutFace(i))
            continue;
        for (uint j = i + 1; j < total; ++j) {
            if (!onCutFace(j))
                continue;
            const PolyVertex& a = m_Vertices[i];
            const PolyVertex& b = m_Vertices[j];
            uint shared = NO_PLANE;
            for (uint k = 0; k < a.numPlanes && shared == NO_PLANE; ++k)
                if (a.planes[k] != cutIndex && Lists(b, a.planes[k]))
                    shared = a.planes[k];
            if (shared == NO_PLANE)
                continue;
            if (i < firstNew && j < firstNew && joined(i, j))
                continue;
            m_Edges.Insert(PolyEdge{i, j, shared, cutIndex});
        }
    }
    m_Kind = VK_General;
    m_bDirty = false;
}

void Polyhedron::ClipByPlane(Polyhedron& source, const MPlane& plane)
{
    source.Update();
    const uint count = source.m_Vertices.Count();
    Array<float> distances;
    distances.SetCapacity(count);
    bool anyBehind = false, anyFront = false;
    for (uint i = 0; i < count; ++i) {
        float d = plane.Distance(source.m_Vertices[i].position);
        if (Fabs(d) < EPSILON)
            d = 0.0f;
        anyBehind = anyBehind || d < 0.0f;
        anyFront = anyFront || d > 0.0f;
        distances.Insert(d);
    }
    if (!anyBehind) {
        if (&source != this)
            CopyFrom(source);
        m_bDirty = false;
        return;
    }
    if (!anyFront) {
        m_Planes.Clear();
        m_Vertices.Clear();
        m_Edges.Clear();
        m_Kind = VK_General;
        m_bDirty = false;
        return;
    }
    if (&source == this) {
        Polyhedron copy(source);
        BuildCut(copy, distances.GetData(), plane, true);
    } else {
        BuildCut(source, distances.GetData(), plane, true);
    }
}

void Polyhedron::SplitByPlane(const MPlane& plane, Polyhedron& front, Polyhedron& back) const
{
    if (m_bDirty)
        return;
    const uint count = m_Vertices.Count();
    Array<float> distances;
    distances.SetCapacity(count);
    bool anyBehind = false, anyFront = false;
    for (uint i = 0; i < count; ++i) {
        float d = plane.Distance(m_Vertices[i].position);
        if (Fabs(d) < EPSILON)
            d = 0.0f;
        anyBehind = anyBehind || d < 0.0f;
        anyFront = anyFront || d > 0.0f;
        distances.Insert(d);
    }
    if (!anyBehind) {
        if (&front != this)
            front.CopyFrom(*this);
        return;
    }
    if (!anyFront) {
        if (&back != this)
            back.CopyFrom(*this);
        return;
    }
    // Either output may be this polyhedron: cut from a copy.
    Polyhedron source(*this);
    front.BuildCut(source, distances.GetData(), plane, true);
    back.BuildCut(source, distances.GetData(), plane, false);
}

bool Polyhedron::ClipByVolume(const ConvexVolume& volume)
{
    Update();
    Polyhedron scratch[2];
    Polyhedron* source = this;
    uint next = 0;
    bool applied = false;
    for (uint i = 0; i < volume.GetNumPlanes(); ++i) {
        const MPlane& plane = volume.GetPlane(i);
        if (Classify(plane) != 0)
            continue;
        scratch[next].ClipByPlane(*source, plane);
        source = &scratch[next];
        next ^= 1;
        applied = true;
    }
    if (applied)
        CopyFrom(*source);
    return applied;
}

bool Polyhedron::Extend(const Vector3& point)
{
    if (!g_bExtendWarned) {
        g_bExtendWarned = true;
        plat::OutputDebugString("Polyhedron::Extend function not optimized\n");
    }
    Polyhedron hull;
    hull = static_cast<const ConvexVolume&>(*this);
    hull.Update();

    const uint count = m_Planes.Count();
    Array<float> distances;
    distances.SetCapacity(count);
    PlaneList kept;
    bool dropped = false;
    for (uint i = 0; i < count; ++i) {
        float d = m_Planes[i].Distance(point);
        if (d >= -EPSILON) {
            if (Fabs(d) < EPSILON)
                d = 0.0f;
            kept.Insert(m_Planes[i]);
        } else {
            dropped = true;
        }
        distances.Insert(d);
    }
    if (!dropped)
        return false;

    const Vector3 centre = hull.GetCenter();
    for (uint i = 0; i < hull.m_Edges.Count(); ++i) {
        const PolyEdge& e = hull.m_Edges[i];
        if (!(distances[e.p0] * distances[e.p1] < 0.0f))
            continue;
        const Vector3& a = hull.m_Vertices[e.v0].position;
        const Vector3& b = hull.m_Vertices[e.v1].position;
        Vector3 n = Vector3::Cross(point - a, b - a);
        n.Normalize();
        MPlane plane(n, Vector3::Dot(n, a));
        if (plane.Distance(centre) < 0.0f)
            plane = Negated(plane);
        kept.Insert(plane);
    }
    m_Planes = kept;
    // The planes no longer follow the layout of the kind: the general
    // builder serves any set.
    BuildVerticesGeneral();
    BuildEdges();
    m_bDirty = false;
    return true;
}

// ---------------------------------------------------------------------------
// Output and moves

void Polyhedron::GetTriangles(uint* indices, uint& indexCount, Vector3* positions, uint& positionCount)
{
    Update();
    const Vector3 centre = GetCenter();
    uint written = 0;
    Array<uint> faceEdges;
    Array<unsigned char> used;
    Array<uint> loop;
    for (uint f = 0; f < m_Planes.Count(); ++f) {
        faceEdges.Clear();
        for (uint i = 0; i < m_Edges.Count(); ++i)
            if (m_Edges[i].p0 == f || m_Edges[i].p1 == f)
                faceEdges.Insert(i);
        if (faceEdges.Count() < 3)
            continue;
        used.Clear();
        for (uint i = 0; i < faceEdges.Count(); ++i)
            used.Insert(0);
        loop.Clear();
        const PolyEdge& first = m_Edges[faceEdges[0]];
        used[0] = 1;
        loop.Insert(first.v0);
        uint cur = first.v1;
        while (cur != first.v0) {
            loop.Insert(cur);
            uint next = cur;
            for (uint i = 1; i < faceEdges.Count(); ++i) {
                if (used[i])
                    continue;
                const PolyEdge& e = m_Edges[faceEdges[i]];
                if (e.v0 == cur || e.v1 == cur) {
                    used[i] = 1;
                    next = e.v0 == cur ? e.v1 : e.v0;
                    break;
                }
            }
            if (next == cur)
                break; // an open face: the fan ends here
            cur = next;
        }
        const uint k = loop.Count();
        if (k < 3)
            continue;
        const Vector3& p = m_Vertices[loop[0]].position;
        const Vector3& q = m_Vertices[loop[1]].position;
        const Vector3& r = m_Vertices[loop[2]].position;
        Vector3 n = Vector3::Cross(r - p, q - p);
        n.Normalize();
        const bool flip = Vector3::Dot(n, centre) - Vector3::Dot(n, p) > 0.0f;
        // Flipped: rooted at the third vertex and walked the other way.
        auto at = [&](uint i) { return flip ? loop[(2 + k - i) % k] : loop[i]; };
        for (uint i = 1; i + 1 < k; ++i) {
            indices[written++] = at(0);
            indices[written++] = at(i);
            indices[written++] = at(i + 1);
        }
    }
    indexCount = written;
    for (uint i = 0; i < m_Vertices.Count(); ++i)
        positions[i] = m_Vertices[i].position;
    positionCount = m_Vertices.Count();
}

void Polyhedron::MoveTo(float x, float y, float z)
{
    const Vector3 target(x, y, z);
    const Vector3 centre = GetCenter();
    for (uint i = 0; i < m_Vertices.Count(); ++i)
        m_Vertices[i].position = (m_Vertices[i].position - centre) + target;
    if (m_Vertices.Count() == 0)
        return;
    const Vector3 shift = target - centre;
    for (uint p = 0; p < m_Planes.Count(); ++p) {
        MPlane& plane = m_Planes[p];
        bool found = false;
        for (uint i = 0; i < m_Vertices.Count() && !found; ++i) {
            const PolyVertex& v = m_Vertices[i];
            const uint listed = v.numPlanes < 3 ? v.numPlanes : 3;
            for (uint k = 0; k < listed && !found; ++k) {
                if (v.planes[k] == p) {
                    plane.dist = Vector3::Dot(plane.normal, v.position);
                    found = true;
                }
            }
        }
        if (!found) // moved with the body
            plane.dist += Vector3::Dot(plane.normal, shift);
    }
}

} // namespace qlr
