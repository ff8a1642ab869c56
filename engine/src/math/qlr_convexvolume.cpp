#include "math/qlr_convexvolume.h"

namespace qlr {

namespace {

bool g_bTableBuilt = false;
BoxSilhouette g_Silhouettes[64];
unsigned char g_BoxEdges[64][6];

// The box's floats in corner-index order.
inline float BoxFloat(const AAB& box, uint index)
{
    return index < 3 ? box.min[static_cast<int>(index)] : box.max[static_cast<int>(index - 3)];
}
inline Vector3 Corner(const AAB& box, const unsigned char* c)
{
    return Vector3(BoxFloat(box, c[0]), BoxFloat(box, c[1]), BoxFloat(box, c[2]));
}

void SetEdge(uint mask, unsigned char a0, unsigned char a1, unsigned char a2, unsigned char b0, unsigned char b1,
             unsigned char b2)
{
    unsigned char* e = g_BoxEdges[mask];
    e[0] = a0;
    e[1] = a1;
    e[2] = a2;
    e[3] = b0;
    e[4] = b1;
    e[5] = b2;
}

void BuildEntry(uint code, const AAB& unitBox, const MPlane* planes)
{
    BoxSilhouette& entry = g_Silhouettes[code];
    Vector3 d(0.0f, 0.0f, 0.0f);
    if (code & 2)
        d.x = 1.0f;
    else if (code & 1)
        d.x = -1.0f;
    if (code & 8)
        d.y = 1.0f;
    else if (code & 4)
        d.y = -1.0f;
    if (code & 16)
        d.z = 1.0f;
    else if (code & 32)
        d.z = -1.0f;
    d.Normalize();
    const Vector3 eye = d * -5.0f;

    uint count = 0;
    for (int o = 5; o >= 0; --o) {
        if (!(code & (1u << o)))
            continue;
        for (uint u = 0; u < 6; ++u) {
            if (u == static_cast<uint>(o) || u == (static_cast<uint>(o) ^ 1u))
                continue;
            float a = Vector3::Dot(planes[u].normal, d);
            if (!(0.1f > a && a > -0.9f) || count == 6)
                continue;
            unsigned char* edge = entry.edges[count++];
            const unsigned char* src = g_BoxEdges[(1u << o) | (1u << u)];
            for (int k = 0; k < 6; ++k)
                edge[k] = src[k];
            Vector3 p0 = Corner(unitBox, edge), p1 = Corner(unitBox, edge + 3);
            Vector3 n = Vector3::Cross(eye - p0, p1 - p0);
            n.Normalize();
            if (Vector3::Dot(n, p0) > 0.0f) {
                for (int k = 0; k < 3; ++k) {
                    unsigned char t = edge[k];
                    edge[k] = edge[k + 3];
                    edge[k + 3] = t;
                }
            }
        }
    }
    entry.edgeCount = static_cast<unsigned char>(count);
    d.Normalize();
    entry.direction[0] = d.x;
    entry.direction[1] = d.y;
    entry.direction[2] = d.z;

    // Chain the edges into one loop; each keeps its own orientation.
    if (count > 0) {
        unsigned char cur[3] = {entry.edges[0][3], entry.edges[0][4], entry.edges[0][5]};
        for (uint j = 1; j + 1 < count; ++j) {
            for (uint i = j; i < count; ++i) {
                unsigned char* e = entry.edges[i];
                bool first = e[0] == cur[0] && e[1] == cur[1] && e[2] == cur[2];
                bool second = e[3] == cur[0] && e[4] == cur[1] && e[5] == cur[2];
                if (!first && !second)
                    continue;
                unsigned char t[6];
                for (int k = 0; k < 6; ++k) {
                    t[k] = entry.edges[j][k];
                    entry.edges[j][k] = e[k];
                    e[k] = t[k];
                }
                const unsigned char* moved = entry.edges[j];
                for (int k = 0; k < 3; ++k)
                    cur[k] = first ? moved[k + 3] : moved[k];
                break;
            }
        }
    }

    static const unsigned char corners[8][3] = {{0, 1, 2}, {3, 4, 5}, {0, 1, 5}, {3, 4, 2},
                                                {0, 4, 2}, {3, 1, 5}, {3, 1, 2}, {0, 4, 5}};
    float best = 1e11f;
    for (const auto& c : corners) {
        float dist = Vector3::Distance(Corner(unitBox, c), eye);
        if (dist < best) {
            best = dist;
            entry.nearest[0] = c[0];
            entry.nearest[1] = c[1];
            entry.nearest[2] = c[2];
        }
    }
}

MPlane MakePlane(Vector3 normal, const Vector3& through)
{
    normal.Normalize();
    return MPlane(normal, Vector3::Dot(normal, through));
}

MPlane Negated(const MPlane& p)
{
    MPlane r(p.normal.Negated(), -p.dist);
    r.type = p.type;
    return r;
}

} // namespace

// ---------------------------------------------------------------------------
// Face codes and the silhouette table

uint GetPointCode(const Vector3& p, const AAB& box)
{
    uint code = 0;
    if (p.x > box.max.x)
        code |= 1;
    else if (p.x < box.min.x)
        code |= 2;
    if (p.y > box.max.y)
        code |= 4;
    else if (p.y < box.min.y)
        code |= 8;
    if (p.z > box.max.z)
        code |= 32;
    else if (p.z < box.min.z)
        code |= 16;
    return code;
}

uint GetDirectionCode(const Vector3& d)
{
    uint code = 0;
    if (d.x > 0.0f)
        code |= 2;
    else if (d.x < 0.0f)
        code |= 1;
    if (d.y > 0.0f)
        code |= 8;
    else if (d.y < 0.0f)
        code |= 4;
    if (d.z > 0.0f)
        code |= 16;
    else if (d.z < 0.0f)
        code |= 32;
    return code;
}

void EnsureSilhouetteTable()
{
    if (g_bTableBuilt)
        return;
    g_bTableBuilt = true;

    SetEdge(5, 3, 4, 2, 3, 4, 5);
    SetEdge(6, 0, 4, 2, 0, 4, 5);
    SetEdge(9, 3, 1, 2, 3, 1, 5);
    SetEdge(10, 0, 1, 2, 0, 1, 5);
    SetEdge(17, 3, 1, 2, 3, 4, 2);
    SetEdge(18, 0, 1, 2, 0, 4, 2);
    SetEdge(20, 0, 4, 2, 3, 4, 2);
    SetEdge(24, 0, 1, 2, 3, 1, 2);
    SetEdge(33, 3, 1, 5, 3, 4, 5);
    SetEdge(34, 0, 1, 5, 0, 4, 5);
    SetEdge(36, 0, 4, 5, 3, 4, 5);
    SetEdge(40, 0, 1, 5, 3, 1, 5);

    const AAB unitBox(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f);
    const MPlane planes[6] = {
        MPlane(Vector3(-1.0f, 0.0f, 0.0f), -1.0f), MPlane(Vector3(1.0f, 0.0f, 0.0f), -1.0f),
        MPlane(Vector3(0.0f, -1.0f, 0.0f), -1.0f), MPlane(Vector3(0.0f, 1.0f, 0.0f), -1.0f),
        MPlane(Vector3(0.0f, 0.0f, 1.0f), -1.0f),  MPlane(Vector3(0.0f, 0.0f, -1.0f), -1.0f),
    };
    static const unsigned char order[] = {2,  1,  4,  8,  16, 32, 6,  10, 18, 34, 5,  9,  17, 33, 5,
                                          9,  17, 33, 20, 36, 24, 40, 22, 38, 26, 42, 21, 37, 25, 41};
    for (unsigned char code : order) {
        g_Silhouettes[code] = BoxSilhouette{};
        BuildEntry(code, unitBox, planes);
    }
}

const BoxSilhouette& GetSilhouette(uint code)
{
    EnsureSilhouetteTable();
    return g_Silhouettes[code & 63];
}

const unsigned char* GetBoxEdge(uint mask)
{
    EnsureSilhouetteTable();
    return g_BoxEdges[mask & 63];
}

uint GetSilhouetteEdgeCount(uint code)
{
    return GetSilhouette(code).edgeCount;
}

void GetSilhouetteEdge(const AAB& box, uint code, uint i, Vector3& a, Vector3& b)
{
    const BoxSilhouette& s = GetSilhouette(code);
    a = Corner(box, s.edges[i]);
    b = Corner(box, s.edges[i] + 3);
}

Vector3 GetNearestCorner(const AAB& box, uint code)
{
    return Corner(box, GetSilhouette(code).nearest);
}

// ---------------------------------------------------------------------------
// ConvexVolume

ConvexVolume::ConvexVolume()
{
    EnsureSilhouetteTable();
}

ConvexVolume::ConvexVolume(const AAB& box)
{
    EnsureSilhouetteTable();
    SetBox(box);
}

ConvexVolume::ConvexVolume(const ViewFrustum& frustum, bool dropNear)
{
    EnsureSilhouetteTable();
    SetFrustum(frustum, dropNear);
}

ConvexVolume::ConvexVolume(const AAB& box, const Vector3& v, float range, int directional)
{
    EnsureSilhouetteTable();
    if (directional)
        SetBoxAlongDirection(box, v, range);
    else
        SetBoxFromPoint(box, v, range);
}

ConvexVolume::ConvexVolume(const Vector3* points, uint count, const Vector3& v, float range, int mode)
{
    EnsureSilhouetteTable();
    if (mode == 1)
        SetPolygonAlongDirection(points, count, v, range);
    else
        SetPolygonFromPoint(points, count, v, range);
}

void ConvexVolume::SetBox(const AAB& box)
{
    m_Planes.Clear();
    m_Planes.Insert(MPlane(Vector3(1.0f, 0.0f, 0.0f), box.min.x));
    m_Planes.Insert(MPlane(Vector3(0.0f, -1.0f, 0.0f), -box.max.y));
    m_Planes.Insert(MPlane(Vector3(-1.0f, 0.0f, 0.0f), -box.max.x));
    m_Planes.Insert(MPlane(Vector3(0.0f, 1.0f, 0.0f), box.min.y));
    m_Planes.Insert(MPlane(Vector3(0.0f, 0.0f, 1.0f), box.min.z));
    m_Planes.Insert(MPlane(Vector3(0.0f, 0.0f, -1.0f), -box.max.z));
    m_Kind = VK_Box;
}

void ConvexVolume::SetFrustum(const ViewFrustum& frustum, bool dropNear)
{
    m_Planes.Clear();
    auto add = [this, &frustum](uint i) {
        const Vector4& p = frustum.GetClipPlane(static_cast<int>(i));
        m_Planes.Insert(MPlane(p.XYZ(), p.w));
    };
    const uint count = frustum.GetNumClipPlanes();
    if (count == 6) {
        add(2);
        add(5);
        add(3);
        add(4);
        if (!dropNear)
            add(0);
        add(1);
        m_Kind = dropNear ? VK_FrustumOpen : VK_FrustumRing;
        return;
    }
    for (uint i = 0; i < count; ++i)
        add(i);
    m_Kind = VK_Frustum;
}

void ConvexVolume::SetBoxSides(const AAB& box, const Vector3& u, float length, uint code)
{
    const BoxSilhouette& s = GetSilhouette(code);
    for (uint i = 0; i < s.edgeCount; ++i) {
        Vector3 a = Corner(box, s.edges[i]), b = Corner(box, s.edges[i] + 3);
        m_Planes.Insert(MakePlane(Vector3::Cross(b - a, u), a));
    }
    Vector3 c = Corner(box, s.nearest);
    m_Planes.Insert(MPlane(u, Vector3::Dot(u, c)));
    m_Planes.Insert(MPlane(u.Negated(), Vector3::Dot(u.Negated(), c + u * length)));
}

void ConvexVolume::SetBoxAlongDirection(const AAB& box, const Vector3& direction, float length)
{
    SetBoxAlongDirection(box, direction, length, GetDirectionCode(direction));
}

void ConvexVolume::SetBoxAlongDirection(const AAB& box, const Vector3& direction, float length, uint code)
{
    m_Planes.Clear();
    SetBoxSides(box, direction.Normalized(), length, code & 63);
    m_Kind = VK_BoxAlongDirection;
}

void ConvexVolume::SetBoxFromPoint(const AAB& box, const Vector3& point, float range)
{
    uint code = GetPointCode(point, box);
    if (code == 0)
        return;
    SetBoxFromPointCode(box, point, range, code);
}

void ConvexVolume::SetBoxFromPoint(const AAB& box, const Vector3& point, float range, uint code)
{
    SetBoxFromPointCode(box, point, range, code & 63);
}

void ConvexVolume::SetBoxFromPointCode(const AAB& box, const Vector3& point, float range, uint code)
{
    m_Planes.Clear();
    const BoxSilhouette& s = GetSilhouette(code);
    const Vector3 dir(s.direction[0], s.direction[1], s.direction[2]);
    for (uint i = 0; i < s.edgeCount; ++i) {
        Vector3 a = Corner(box, s.edges[i]), b = Corner(box, s.edges[i] + 3);
        m_Planes.Insert(MakePlane(Vector3::Cross(point - a, b - a), a));
    }
    Vector3 c = Corner(box, s.nearest);
    m_Planes.Insert(MPlane(dir, Vector3::Dot(dir, c)));
    m_Planes.Insert(MPlane(dir.Negated(), Vector3::Dot(dir.Negated(), point + dir * range)));
    m_Kind = VK_BoxFromPoint;
}

bool ConvexVolume::SetPolygonSides(const Vector3* points, uint count, const Vector3* point, const Vector3* direction,
                                   Vector3& centre)
{
    if (!points || count < 3)
        return false;
    m_Planes.Clear();
    if (count == 3)
        centre = (points[0] + points[1] + points[2]) * 0.33333334f;
    else
        centre = (points[0] + points[count / 2]) * 0.5f;
    const uint first = m_Planes.Count();
    for (uint i = 0; i < count; ++i) {
        const Vector3& pi = points[i];
        const Vector3& pj = points[i + 1 < count ? i + 1 : 0];
        Vector3 n = point ? Vector3::Cross(*point - pi, pj - pi) : Vector3::Cross(pj - pi, *direction);
        m_Planes.Insert(MakePlane(n, pi));
    }
    if (m_Planes.Count() > first && m_Planes[first].Distance(centre) < 0.0f)
        for (uint i = first; i < m_Planes.Count(); ++i)
            m_Planes[i] = Negated(m_Planes[i]);
    return true;
}

void ConvexVolume::SetPolygonAlongDirection(const Vector3* points, uint count, const Vector3& direction, float length)
{
    const Vector3 u = direction.Normalized();
    Vector3 centre;
    if (!SetPolygonSides(points, count, nullptr, &u, centre))
        return;
    m_Planes.Insert(MPlane(u, Vector3::Dot(u, points[0])));
    m_Planes.Insert(MPlane(u.Negated(), Vector3::Dot(u.Negated(), points[0] + u * length)));
    m_Kind = VK_PolygonAlongDirection;
}

void ConvexVolume::SetPolygonFromPoint(const Vector3* points, uint count, const Vector3& point, float range)
{
    Vector3 centre;
    if (!SetPolygonSides(points, count, &point, nullptr, centre))
        return;
    const Vector3 d = (centre - point).Normalized();
    m_Planes.Insert(MPlane(d, Vector3::Dot(d, points[0])));
    m_Planes.Insert(MPlane(d.Negated(), Vector3::Dot(d.Negated(), point + d * range)));
    m_Kind = VK_PolygonFromPoint;
}

bool ConvexVolume::ContainsPoint(const Vector3& p) const
{
    for (uint i = 0; i < m_Planes.Count(); ++i)
        if (m_Planes[i].Distance(p) < -0.001f)
            return false;
    return true;
}

bool ConvexVolume::ContainsBoxCenter(const AAB& box) const
{
    return ContainsPoint((box.min + box.max) * 0.5f);
}

bool ConvexVolume::ContainsBox(const AAB& box) const
{
    for (uint k = 0; k < 8; ++k) {
        Vector3 c((k & 1) ? box.max.x : box.min.x, (k & 2) ? box.max.y : box.min.y, (k & 4) ? box.max.z : box.min.z);
        if (!ContainsPoint(c))
            return false;
    }
    return true;
}

bool ConvexVolume::IntersectsBox(const AAB& box) const
{
    for (uint i = 0; i < m_Planes.Count(); ++i) {
        const MPlane& p = m_Planes[i];
        Vector3 far(p.normal.x >= 0.0f ? box.max.x : box.min.x, p.normal.y >= 0.0f ? box.max.y : box.min.y,
                    p.normal.z >= 0.0f ? box.max.z : box.min.z);
        if (p.Distance(far) < 0.0f)
            return false;
    }
    return true;
}

bool ConvexVolume::IntersectsSphere(const Vector3& centre, float radius) const
{
    for (uint i = 0; i < m_Planes.Count(); ++i)
        if (m_Planes[i].Distance(centre) < -radius)
            return false;
    return true;
}

void ConvexVolume::FacePoint(const Vector3& p)
{
    for (uint i = 0; i < m_Planes.Count(); ++i)
        if (m_Planes[i].Distance(p) < 0.0f)
            m_Planes[i] = Negated(m_Planes[i]);
}

void ConvexVolume::Offset(float delta)
{
    for (uint i = 0; i < m_Planes.Count(); ++i)
        m_Planes[i].dist += delta;
}

void ConvexVolume::AddPlane(const MPlane& plane)
{
    m_Planes.Insert(plane);
    m_Kind = VK_General;
}

bool ConvexVolume::RemovePlane(uint index)
{
    const uint count = m_Planes.Count();
    if (index >= count)
        return false;
    if (index + 2 == count) {
        switch (m_Kind) {
        case VK_BoxAlongDirection:
        case VK_BoxFromPoint:
        case VK_FrustumRing:
        case VK_PolygonAlongDirection:
        case VK_PolygonFromPoint:
        case VK_Reserved35:
            m_Kind = VK_RingPyramid;
            break;
        case VK_Frustum:
        case VK_Prism:
            m_Kind = VK_Pyramid;
            break;
        default:
            m_Kind = VK_General;
            break;
        }
    } else {
        m_Kind = VK_General;
    }
    m_Planes.RemoveAtSwap(index);
    return true;
}

bool ConvexVolume::RemovePlane(const MPlane& plane)
{
    int i = FindPlane(plane);
    return i >= 0 && RemovePlane(static_cast<uint>(i));
}

int ConvexVolume::FindPlane(const MPlane& plane) const
{
    for (int i = static_cast<int>(m_Planes.Count()) - 1; i >= 0; --i)
        if (SamePlane(m_Planes[static_cast<uint>(i)], plane))
            return i;
    return -1;
}

const MPlane* ConvexVolume::GetNearCap() const
{
    const uint count = m_Planes.Count();
    if (count < 6)
        return nullptr;
    switch (m_Kind) {
    case VK_Box:
    case VK_BoxAlongDirection:
    case VK_BoxFromPoint:
    case VK_Frustum:
    case VK_FrustumRing:
    case VK_PolygonAlongDirection:
    case VK_PolygonFromPoint:
    case VK_Prism:
    case VK_Reserved35:
        return &m_Planes[count - 2];
    default:
        return nullptr;
    }
}

const MPlane* ConvexVolume::GetFarCap() const
{
    const uint count = m_Planes.Count();
    if (count < 4 || m_Kind == VK_General)
        return nullptr;
    return &m_Planes[count - 1];
}

} // namespace qlr
