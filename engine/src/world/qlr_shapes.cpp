// Debug shapes and their collection: building each kind's geometry (boxes,
// spheres, cylinders, capsules, planes, polygons, hulls and meshes), drawing
// them with the material
// system's debug-shape shaders when the pipeline asks, and retiring
// one-frame shapes. Scripts hold shapes as instances and may go on naming
// one after it was destroyed, so destroyed shapes are not freed but kept in
// a registry and handed out again only once no script names them; every
// native first looks an instance up there (FromInstance), so that a stale
// or foreign instance is refused rather than read as a shape.
#include "world/qlr_shapes.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_set>

#include "common/qlr_containers.h"
#include "core/qlr_logseam.h"
#include "render/qlr_renderer.h"
#include "script/qlr_retiredinstances.h"
#include "script/qlr_scriptcontext.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matenginecommon.h"

namespace qlr {

namespace {

// Device numbering of fill and cull modes.
enum : uint {
    FILLMODE_WIREFRAME = 2,
    FILLMODE_SOLID = 3,
    CULLMODE_NONE = 1,
    CULLMODE_CW = 2,
    CULLMODE_CCW = 3,
};

constexpr float BOX_EMPTY = 9999999.0f;
constexpr std::uintptr_t FREE_END = ~std::uintptr_t(0);

// The shapes made and not destroyed, keyed by their instance part so that
// any instance a script hands in can be looked up without being taken for a
// shape first; and the destroyed shapes kept for the next one made (see the
// header's file comment), each taken up only once no script names it.
// Never freed: shapes may go after the registry would have.
struct ShapeRegistry {
    std::mutex lock;
    std::unordered_set<const Instance*> live;
    RetiredInstances retired;
};

ShapeRegistry& Registry()
{
    static auto* registry = new ShapeRegistry();
    return *registry;
}

AAB EmptyBox()
{
    return AAB(BOX_EMPTY, BOX_EMPTY, BOX_EMPTY, -BOX_EMPTY, -BOX_EMPTY, -BOX_EMPTY);
}

void Grow(AAB& box, const Vector3& p)
{
    for (int i = 0; i < 3; ++i) {
        if (p[i] < box.min[i])
            box.min[i] = p[i];
        if (p[i] > box.max[i])
            box.max[i] = p[i];
    }
}

// Grows the box by the winding's bounds.
void GrowByWinding(AAB& box, const Winding* w)
{
    if (!w->count)
        return;
    AAB bounds;
    WindingBounds(w, bounds);
    Grow(box, bounds.min);
    Grow(box, bounds.max);
}

// The eight corners of a box: bit 0 x, bit 1 y, bit 2 z (set: max).
Vector3 BoxCorner(const AAB& b, int k)
{
    return Vector3((k & 1) ? b.max.x : b.min.x, (k & 2) ? b.max.y : b.min.y, (k & 4) ? b.max.z : b.min.z);
}

// The 36 corners of the box's twelve triangles, faces wound outward.
void BoxTriangles(const AAB& b, Vector3* out)
{
    static const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                    {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    int n = 0;
    for (const auto& f : faces) {
        out[n++] = BoxCorner(b, f[0]);
        out[n++] = BoxCorner(b, f[1]);
        out[n++] = BoxCorner(b, f[2]);
        out[n++] = BoxCorner(b, f[0]);
        out[n++] = BoxCorner(b, f[2]);
        out[n++] = BoxCorner(b, f[3]);
    }
}

// The 24 end points of the box's twelve edges.
void BoxEdges(const AAB& b, Vector3* out)
{
    int n = 0;
    for (int k = 0; k < 8; ++k)
        for (int axis = 1; axis < 8; axis <<= 1)
            if (!(k & axis)) {
                out[n++] = BoxCorner(b, k);
                out[n++] = BoxCorner(b, k | axis);
            }
}

// Sphere, cylinder and capsule segments: 2 pi r / 8, from 8 to 24; taken as
// unsigned, so a negative count gives 24.
uint Segments(float radius)
{
    uint n = static_cast<uint>(FloatToInt(2.0f * PI * radius * 0.125f));
    if (n < 8)
        n = 8;
    if (n > 24)
        n = 24;
    return n;
}

uint DepthState(uint flags)
{
    static const uint states[4] = {3, 1, 2, 0};
    return states[flags & 3];
}

void SendColor(Renderer* r, uint reg, uint c)
{
    const float k = 1.0f / 255.0f;
    const float v[4] = {float((c >> 16) & 0xFF) * k, float((c >> 8) & 0xFF) * k, float(c & 0xFF) * k,
                        float(c >> 24) * k};
    r->SetPixelShaderConstantF(reg, v, 1);
}

const float IDENTITY_ROWS[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

} // namespace

// ---------------------------------------------------------------------------
// Shape

Class* Shape::m_pcType = nullptr;

Shape::Shape()
    : Instance(m_pcType), m_BBox(EmptyBox()), m_iFlags(SS_IDENTITY | SS_VISIBLE), m_iKind(SHAPEKIND_NONE),
      m_pWindings(nullptr), m_iColor(0), m_iOutlineColor(0x7F7F7F7Fu), m_pCollection(nullptr), m_iSlot(-1)
{
    std::memcpy(m_Matrix, IDENTITY_ROWS, sizeof m_Matrix);
}

Shape::~Shape()
{
    if (m_pCollection)
        m_pCollection->Remove(this);
    FreeGeometry();
    ShapeRegistry& registry = Registry();
    std::lock_guard<std::mutex> hold(registry.lock);
    registry.live.erase(static_cast<const Instance*>(this));
}

Shape* Shape::FromInstance(const Instance* instance)
{
    if (!instance)
        return nullptr;
    ShapeRegistry& registry = Registry();
    std::lock_guard<std::mutex> hold(registry.lock);
    // Nothing is read through the address until it is known to be a live
    // shape.
    if (!registry.live.count(instance))
        return nullptr;
    return static_cast<Shape*>(const_cast<Instance*>(instance));
}

void Shape::FreeGeometry()
{
    if (m_iFlags & SS_SHAREDGEOMETRY) {
        m_pWindings = nullptr;
        return;
    }
    if (m_iKind == SHAPEKIND_MESH) {
        if (m_pMesh) {
            if (m_pMesh->vertices)
                m_pMesh->vertices->Release();
            if (m_pMesh->indices)
                m_pMesh->indices->Release();
            delete m_pMesh;
        }
        m_pMesh = nullptr;
        return;
    }
    while (m_pWindings) {
        Winding* next = m_pWindings->next;
        FreeWinding(m_pWindings);
        m_pWindings = next;
    }
}

void Shape::Insert(Winding* winding)
{
    winding->next = nullptr;
    Winding** tail = &m_pWindings;
    while (*tail)
        tail = &(*tail)->next;
    *tail = winding;
}

Shape* Shape::Create(uint flags, ShapeCollection* collection, bool)
{
    ShapeRegistry& registry = Registry();
    Shape* shape = nullptr;
    {
        std::lock_guard<std::mutex> hold(registry.lock);
        shape = static_cast<Shape*>(registry.retired.Take());
    }
    if (shape) {
        // A retired shape holds no geometry and no slot: its memory takes a
        // new shape.
        std::destroy_at(shape);
        ::new (static_cast<void*>(shape)) Shape();
    } else
        shape = new Shape();
    if (!shape)
        return nullptr;
    {
        std::lock_guard<std::mutex> hold(registry.lock);
        registry.live.insert(static_cast<const Instance*>(shape));
    }
    if (!(flags & SS_NOCOLLECTION)) {
        ShapeCollection* target = collection ? collection : ShapeCollection::m_pCurrent;
        if (target && !target->Insert(shape)) {
            delete shape;
            return nullptr;
        }
    }
    shape->m_iFlags |= flags & ~(SS_NOCOLLECTION | 0xFF000000u);
    return shape;
}

Shape* Shape::Create(uint flags, ShapeCollection* collection)
{
    return Create(flags, collection, true);
}

Shape* Shape::Create(Shape* source, uint flags)
{
    if (!source)
        return nullptr;
    Shape* shape = Create(flags, nullptr, true);
    if (!shape)
        return nullptr;
    shape->m_iFlags |= source->m_iFlags | SS_SHAREDGEOMETRY;
    shape->m_iKind = source->m_iKind;
    shape->m_pWindings = source->m_pWindings;
    shape->m_BBox = source->m_BBox;
    shape->m_iColor = source->m_iColor;
    shape->m_iOutlineColor = source->m_iOutlineColor;
    return shape;
}

void Shape::SetCreationColor(uint color)
{
    if (m_iFlags & SS_WIREFRAME)
        m_iOutlineColor = color;
    else
        m_iColor = color;
}

Shape* Shape::CreateBox(const Vector3& min, const Vector3& max, uint color, uint flags, ShapeCollection* collection)
{
    Winding* w = CreateWinding(36);
    if (!w)
        return nullptr;
    Shape* shape = Create(flags, collection, true);
    if (!shape) {
        FreeWinding(w);
        return nullptr;
    }
    shape->m_iKind = SHAPEKIND_BOX;
    shape->m_BBox = AAB(min, max);
    BoxTriangles(shape->m_BBox, w->points);
    w->count = 36;
    shape->Insert(w);
    shape->SetCreationColor(color);
    return shape;
}

Shape* Shape::CreatePoint(const Vector3& centre, float size, uint color, uint flags, ShapeCollection* collection)
{
    const Vector3 s(size, size, size);
    return CreateBox(centre - s, centre + s, color, flags, collection);
}

Shape* Shape::CreateLine(const Vector3& a, const Vector3& b, uint color, uint flags, ShapeCollection* collection)
{
    const Vector3 points[2] = {a, b};
    return CreateLines(points, 2, color, flags, collection);
}

Shape* Shape::CreateLine(const Vector2& a, const Vector2& b, uint color, uint flags, ShapeCollection* collection)
{
    return CreateLine(Vector3(a), Vector3(b), color, flags, collection);
}

Shape* Shape::CreateLines(const Vector3* points, uint count, uint color, uint flags, ShapeCollection* collection)
{
    if ((count && !points) || count > Winding::MAX_POINTS)
        return nullptr;
    Winding* w = CreateWinding(count);
    if (!w)
        return nullptr;
    Shape* shape = Create(flags, collection, true);
    if (!shape) {
        FreeWinding(w);
        return nullptr;
    }
    shape->m_iKind = SHAPEKIND_LINES;
    WindingSetPoints(w, count, points);
    GrowByWinding(shape->m_BBox, w);
    shape->Insert(w);
    shape->SetCreationColor(color);
    return shape;
}

Shape* Shape::CreatePyramid(const Vector3& min, const Vector3& max, uint color, uint flags,
                            ShapeCollection* collection)
{
    const Vector3 b0(min.x, min.y, min.z), b1(max.x, min.y, min.z), b2(max.x, max.y, min.z), b3(min.x, max.y, min.z);
    const Vector3 apex((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, max.z);
    const Vector3 tris[18] = {b0, b1, apex, b1, b2, apex, b2, b3, apex, b3, b0, apex, b0, b2, b1, b0, b3, b2};
    Shape* shape = CreateMesh(tris, 6, color, flags, collection);
    if (shape)
        shape->m_BBox = AAB(min, max);
    return shape;
}

Shape* Shape::CreateDiamond(const Vector3& min, const Vector3& max, uint color, uint flags,
                            ShapeCollection* collection)
{
    const float mz = (min.z + max.z) * 0.5f, cx = (min.x + max.x) * 0.5f, cy = (min.y + max.y) * 0.5f;
    const Vector3 r[4] = {Vector3(min.x, min.y, mz), Vector3(max.x, min.y, mz), Vector3(max.x, max.y, mz),
                          Vector3(min.x, max.y, mz)};
    const Vector3 bottom(cx, cy, min.z), top(cx, cy, max.z);
    Vector3 tris[24];
    for (int i = 0; i < 4; ++i) {
        const Vector3& a = r[i];
        const Vector3& b = r[(i + 1) & 3];
        tris[i * 6 + 0] = a;
        tris[i * 6 + 1] = b;
        tris[i * 6 + 2] = top;
        tris[i * 6 + 3] = b;
        tris[i * 6 + 4] = a;
        tris[i * 6 + 5] = bottom;
    }
    Shape* shape = CreateMesh(tris, 8, color, flags, collection);
    if (shape)
        shape->m_BBox = AAB(min, max);
    return shape;
}

Shape* Shape::CreateMesh(const Vector3* points, uint triangles, uint color, uint flags, ShapeCollection* collection)
{
    if (triangles > Winding::MAX_POINTS / 3)
        return nullptr;
    Shape* shape = Create(flags, collection, true);
    if (!shape)
        return nullptr;
    shape->m_BBox = EmptyBox();
    if (!shape->AddMesh(points, triangles)) {
        delete shape;
        return nullptr;
    }
    shape->SetCreationColor(color);
    return shape;
}

bool Shape::AddMesh(const Vector3* points, uint triangles)
{
    if (triangles > Winding::MAX_POINTS / 3 || (triangles && !points) || m_iKind == SHAPEKIND_MESH ||
        (m_iFlags & SS_SHAREDGEOMETRY))
        return false;
    Winding* w = CreateWinding(triangles * 3);
    if (!w)
        return false;
    m_iKind = SHAPEKIND_TRIANGLES;
    WindingSetPoints(w, triangles * 3, points);
    GrowByWinding(m_BBox, w);
    Insert(w);
    return true;
}

Shape* Shape::CreatePolygon(const Vector3* points, uint count, uint color, uint flags, ShapeCollection* collection)
{
    if (count > Winding::MAX_POINTS)
        return nullptr;
    Shape* shape = Create(flags, collection, true);
    if (!shape)
        return nullptr;
    if (!shape->AddPolygon(points, count)) {
        delete shape;
        return nullptr;
    }
    shape->m_iColor = color;
    return shape;
}

bool Shape::AddPolygon(const Vector3* points, uint count)
{
    if (count > Winding::MAX_POINTS || (count && !points) || m_iKind == SHAPEKIND_MESH ||
        (m_iFlags & SS_SHAREDGEOMETRY))
        return false;
    Winding* w = CreateWinding(count);
    if (!w)
        return false;
    m_iKind = SHAPEKIND_POLYGONS;
    WindingSetPoints(w, count, points);
    GrowByWinding(m_BBox, w);
    Insert(w);
    return true;
}

Shape* Shape::CreatePlane(const Vector3& point, const Vector3& normal, float size, uint color, uint flags,
                          ShapeCollection* collection)
{
    const Vector3 ref = Fabs(normal.z) > 0.8f ? Vector3(1, 0, 0) : Vector3(0, 0, 1);
    const Vector3 a = Vector3::Cross(normal, ref).Normalized();
    const Vector3 c = Vector3::Cross(a, normal);
    const Vector3 corners[4] = {point + (c - a) * size, point + (c + a) * size, point + (a - c) * size,
                                point - (a + c) * size};
    return CreatePolygon(corners, 4, color, flags, collection);
}

Shape* Shape::CreateConvex(const Vector4* planes, uint stride, uint count, uint color, uint flags,
                           ShapeCollection* collection)
{
    if (count && !planes)
        return nullptr;
    if (!stride)
        stride = sizeof(Vector4);
    auto plane = [&](uint i) -> const Vector4& {
        return *reinterpret_cast<const Vector4*>(reinterpret_cast<const char*>(planes) + std::size_t(stride) * i);
    };
    Shape* shape = Create(flags, collection, true);
    if (!shape)
        return nullptr;
    shape->m_iKind = SHAPEKIND_POLYGONS;
    shape->m_BBox = EmptyBox();
    Array<Vector3> face, clipped;
    const float half = 131072.0f;
    for (uint i = 0; i < count; ++i) {
        const Vector4& p = plane(i);
        const Vector3 n = p.XYZ();
        const Vector3 centre = n * p.w;
        // Two axes across the normal, from its dominant component.
        Vector3 ref = Fabs(n.x) >= Fabs(n.y) && Fabs(n.x) >= Fabs(n.z) ? Vector3(0, 1, 0)
                      : Fabs(n.y) >= Fabs(n.z)                         ? Vector3(0, 0, 1)
                                                                       : Vector3(1, 0, 0);
        Vector3 u = Vector3::Cross(n, ref).Normalized();
        Vector3 v = Vector3::Cross(u, n).Normalized();
        face.Clear();
        face.Insert(centre + (u + v) * half);
        face.Insert(centre + (u - v) * half);
        face.Insert(centre - (u + v) * half);
        face.Insert(centre + (v - u) * half);
        for (uint j = 0; j < count && face.Count() >= 3; ++j) {
            if (j == i)
                continue;
            // Keep the part behind plane j (normal.x <= distance).
            const Vector4& q = plane(j);
            const Vector3 qn = q.XYZ();
            clipped.Clear();
            for (uint k = 0; k < face.Count(); ++k) {
                const Vector3& a = face[k];
                const Vector3& b = face[(k + 1) % face.Count()];
                const float da = Vector3::Dot(qn, a) - q.w, db = Vector3::Dot(qn, b) - q.w;
                if (da <= 0.0f)
                    clipped.Insert(a);
                if ((da < 0.0f && db > 0.0f) || (da > 0.0f && db < 0.0f))
                    clipped.Insert(a + (b - a) * (da / (da - db)));
            }
            Array<Vector3> swap(clipped);
            face = swap;
        }
        if (face.Count() >= 3)
            shape->AddPolygon(face.GetData(), face.Count());
    }
    shape->m_iKind = SHAPEKIND_POLYGONS;
    shape->SetCreationColor(color);
    return shape;
}

Shape* Shape::CreateMeshShape(uint vertexCount, uint indexCount, uint color, uint flags, ShapeCollection* collection,
                              float** vertices, unsigned short** indices)
{
    *vertices = nullptr;
    *indices = nullptr;
    // Every shape mesh is made of whole triangles.
    ShapeMesh* mesh = CreateShapeMesh((flags & SS_ONCE) != 0, indexCount / 3, vertexCount);
    Shape* shape = mesh ? Create(flags, collection, true) : nullptr;
    if (!shape) {
        if (mesh) {
            mesh->indices->Release();
            mesh->vertices->Release();
            delete mesh;
        }
        return nullptr;
    }
    shape->m_iKind = SHAPEKIND_MESH;
    shape->m_pMesh = mesh;
    shape->SetCreationColor(color);
    LockShapeVertices(mesh, vertices);
    LockShapeIndices(mesh, indices);
    return shape;
}

namespace {
void UnlockMesh(const ShapeMesh* mesh, const float* vertices, const unsigned short* indices)
{
    if (vertices)
        UnlockShapeVertices(mesh);
    if (indices)
        UnlockShapeIndices(mesh);
}
} // namespace

Shape* Shape::CreateSphere(const Vector3& centre, float radius, uint color, uint flags, ShapeCollection* collection)
{
    const uint n = Segments(radius);
    float* v;
    unsigned short* idx;
    Shape* shape = CreateMeshShape((n + 1) * (n + 1), 6 * n * n, color, flags, collection, &v, &idx);
    if (!shape)
        return nullptr;
    if (v) {
        for (uint i = 0; i <= n; ++i) {
            const float theta = 2.0f * PI * float(i) / float(n);
            for (uint j = 0; j <= n; ++j) {
                const float phi = (2.0f * float(j) / float(n) - 1.0f) * PI * 0.5f;
                float* out = v + 3 * (i * (n + 1) + j);
                out[0] = radius * Cos(phi) * Cos(theta);
                out[1] = radius * Sin(phi);
                out[2] = radius * Cos(phi) * Sin(theta);
            }
        }
    }
    if (idx) {
        unsigned short* out = idx;
        for (uint i = 0; i < n; ++i)
            for (uint j = 0; j < n; ++j) {
                const uint g = i * (n + 1) + j;
                const uint t[6] = {g, g + n + 1, g + 1, g + 1, g + n + 1, g + n + 2};
                for (uint k : t)
                    *out++ = static_cast<unsigned short>(k);
            }
    }
    UnlockMesh(shape->m_pMesh, v, idx);
    Matrix43 m(true);
    m[3] = centre;
    shape->SetMatrix(m);
    shape->m_BBox = AAB(Vector3(-radius, -radius, -radius), Vector3(radius, radius, radius));
    return shape;
}

Shape* Shape::CreateRoundMesh(const Vector3& c, float radius, float height, uint color, uint flags,
                              ShapeCollection* collection, bool capsule)
{
    const uint d = Segments(radius);
    float* v;
    unsigned short* idx;
    Shape* shape = CreateMeshShape(2 * d + 2, 12 * d, color, flags, collection, &v, &idx);
    if (!shape)
        return nullptr;
    const float h2 = height * 0.5f;
    const float z0 = capsule ? c.z - h2 + radius : c.z - h2;
    const float z1 = capsule ? c.z + h2 - radius : c.z + h2;
    if (v) {
        auto put = [&](uint index, float x, float y, float z) {
            v[3 * index] = x;
            v[3 * index + 1] = y;
            v[3 * index + 2] = z;
        };
        for (uint i = 0; i < d; ++i) {
            const float a = 2.0f * PI * float(i) / float(d);
            const float x = c.x + radius * Cos(a), y = c.y + radius * Sin(a);
            put(i, x, y, z0);
            put(d + 1 + i, x, y, z1);
        }
        put(d, c.x, c.y, c.z - h2);
        put(2 * d + 1, c.x, c.y, c.z + h2);
    }
    if (idx) {
        unsigned short* out = idx;
        auto tri = [&](uint a, uint b, uint e) {
            *out++ = static_cast<unsigned short>(a);
            *out++ = static_cast<unsigned short>(b);
            *out++ = static_cast<unsigned short>(e);
        };
        for (uint i = 0; i < d; ++i)
            tri(d, i, (i + 1) % d);
        for (uint j = 0; j < d; ++j)
            tri(d + 1 + (j + 1) % d, d + 1 + j, 2 * d + 1);
        for (uint k = 0; k < d; ++k) {
            tri(d + 1 + k, (k + 1) % d, k);
            tri(d + 1 + (k + 1) % d, (k + 1) % d, d + 1 + k);
        }
    }
    UnlockMesh(shape->m_pMesh, v, idx);
    if (capsule) {
        const float s = Max(radius, height);
        shape->m_BBox = AAB(c - Vector3(s, s, s), c + Vector3(s, s, s));
    } else {
        shape->m_BBox = AAB(c - Vector3(radius, radius, height), c + Vector3(radius, radius, height));
    }
    return shape;
}

Shape* Shape::CreateCylinder(const Vector3& centre, float radius, float height, uint color, uint flags,
                             ShapeCollection* collection)
{
    return CreateRoundMesh(centre, radius, height, color, flags, collection, false);
}

Shape* Shape::CreateCapsule(const Vector3& centre, float radius, float height, uint color, uint flags,
                            ShapeCollection* collection)
{
    return CreateRoundMesh(centre, radius, height, color, flags, collection, true);
}

Shape* Shape::CreateIndexedMesh(const void* points, uint pointCount, uint pointStride, const unsigned short* indices,
                                uint triangles, uint indexStride, float scale, uint color, uint flags,
                                ShapeCollection* collection)
{
    if ((pointCount && !points) || (triangles && !indices) || triangles > 0xFFFFFFFFu / 3)
        return nullptr;
    if (!pointStride)
        pointStride = sizeof(Vector3);
    if (!indexStride)
        indexStride = 3 * sizeof(unsigned short);
    float* v;
    unsigned short* idx;
    Shape* shape = CreateMeshShape(pointCount, triangles * 3, color, flags, collection, &v, &idx);
    if (!shape)
        return nullptr;
    shape->m_BBox = EmptyBox();
    for (uint i = 0; i < pointCount; ++i) {
        const float* p = reinterpret_cast<const float*>(static_cast<const char*>(points) + std::size_t(pointStride) * i);
        const Vector3 s(p[0] * scale, p[1] * scale, p[2] * scale);
        Grow(shape->m_BBox, s);
        if (v) {
            v[3 * i] = s.x;
            v[3 * i + 1] = s.y;
            v[3 * i + 2] = s.z;
        }
    }
    if (idx) {
        for (uint t = 0; t < triangles; ++t) {
            const auto* src = reinterpret_cast<const unsigned short*>(reinterpret_cast<const char*>(indices) +
                                                                      std::size_t(indexStride) * t);
            idx[3 * t] = src[0];
            idx[3 * t + 1] = src[1];
            idx[3 * t + 2] = src[2];
        }
    }
    UnlockMesh(shape->m_pMesh, v, idx);
    return shape;
}

void Shape::SetMatrix(const Matrix43& m)
{
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i)
            m_Matrix[j][i] = m[i][j];
    if (m == Matrix43(true))
        m_iFlags |= SS_IDENTITY;
    else
        m_iFlags &= ~SS_IDENTITY;
}

Matrix43 Shape::GetMatrix() const
{
    Matrix43 m;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i)
            m[i][j] = m_Matrix[j][i];
    return m;
}

void Shape::Destroy(Shape* shape)
{
    if (!shape || shape->m_bRetired)
        return;
    // The instance header stays as it is, so that a script's method call on
    // the shape still finds its class; the natives find no live shape there
    // and do nothing.
    if (shape->m_pCollection)
        shape->m_pCollection->Remove(shape);
    shape->FreeGeometry();
    shape->m_iKind = SHAPEKIND_NONE;
    shape->m_bRetired = true;
    ShapeRegistry& registry = Registry();
    std::lock_guard<std::mutex> hold(registry.lock);
    registry.live.erase(static_cast<const Instance*>(shape));
    // Memory refused for the list leaves the shape with its holders for
    // good.
    registry.retired.Add(shape);
}

int Shape::Compare(const Shape& other) const
{
    if (m_iKind != other.m_iKind)
        return m_iKind < other.m_iKind ? -1 : 1;
    if (m_iFlags != other.m_iFlags)
        return m_iFlags < other.m_iFlags ? -1 : 1;
    if (m_iColor != other.m_iColor)
        return m_iColor < other.m_iColor ? -1 : 1;
    return 0;
}

uint Shape::PackColor(const FColor& c)
{
    auto byte = [](float f) -> uint {
        int v = FloatToInt(f * 255.0f);
        return v < 0 ? 0u : v > 255 ? 255u : static_cast<uint>(v);
    };
    return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

void Shape::Render(bool outline) const
{
    Renderer* r = g_pRender;
    if (!r)
        return;
    if (m_iKind == SHAPEKIND_MESH) {
        if (!m_pMesh || !m_pMesh->vertices || !m_pMesh->indices || m_pMesh->indexCount < 3)
            return;
        r->SetStreamSource(0, m_pMesh->vertices, 0, 12);
        r->SetIndices(m_pMesh->indices);
        r->DrawIndexedPrimitive(plat::gfx9::PT_TRIANGLELIST, 0, 0, m_pMesh->vertexCount, 0, m_pMesh->indexCount / 3);
        return;
    }
    if (m_iKind == SHAPEKIND_BOX) {
        Vector3 points[36];
        if (outline) {
            BoxEdges(m_BBox, points);
            r->DrawPrimitiveUP(plat::gfx9::PT_LINELIST, 12, points, 12);
        } else {
            BoxTriangles(m_BBox, points);
            r->DrawPrimitiveUP(plat::gfx9::PT_TRIANGLELIST, 12, points, 12);
        }
        return;
    }
    Array<Vector3> loop;
    for (const Winding* w = m_pWindings; w; w = w->next) {
        const uint n = w->count;
        switch (m_iKind) {
        case SHAPEKIND_TRIANGLES:
            if (n >= 3)
                r->DrawPrimitiveUP(plat::gfx9::PT_TRIANGLELIST, n / 3, w->points, 12);
            break;
        case SHAPEKIND_LINES:
            if (n >= 2)
                r->DrawPrimitiveUP(plat::gfx9::PT_LINESTRIP, n - 1, w->points, 12);
            break;
        case SHAPEKIND_POLYGONS:
            if (n < 3)
                break;
            if (!outline) {
                r->DrawPrimitiveUP(plat::gfx9::PT_TRIANGLEFAN, n - 2, w->points, 12);
            } else {
                loop.Clear();
                if (!loop.SetCapacity(n + 1))
                    break;
                for (uint i = 0; i < n; ++i)
                    loop.Insert(w->points[i]);
                loop.Insert(w->points[0]);
                r->DrawPrimitiveUP(plat::gfx9::PT_LINESTRIP, n, loop.GetData(), 12);
            }
            break;
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// ShapeCollection

ShapeCollection* ShapeCollection::m_pCurrent = nullptr;

namespace {

// The material system's holder of the debug-shape shaders, or null.
MatEngineCommon* FindEngineCommon()
{
    MaterialSystem* materials = GetMaterialSystem();
    return materials ? dynamic_cast<MatEngineCommon*>(materials->FindMaterialClass(CStr(MatEngineCommon::NAME)))
                     : nullptr;
}

} // namespace

ShapeCollection::ShapeCollection()
    : m_pSlots(nullptr), m_iCapacity(0), m_iCount(0), m_iFreeHead(FREE_END), m_pMaterialClass(nullptr)
{
    Grow();
    if (ScriptContext* script = ScriptContext::m_pCurrent)
        Shape::m_pcType = script->FindClass("Shape");
    m_pMaterialClass = FindEngineCommon();
}

ShapeCollection::~ShapeCollection()
{
    for (uint i = 0; i < m_iCapacity; ++i)
        if (IsValid(m_pSlots[i]))
            Shape::Destroy(reinterpret_cast<Shape*>(m_pSlots[i]));
    if (m_pSlots)
        MemoryManager::Free(m_pSlots);
    if (m_pCurrent == this)
        m_pCurrent = nullptr;
}

Shape* ShapeCollection::GetShape(uint slot) const
{
    return slot < m_iCapacity && IsValid(m_pSlots[slot]) ? reinterpret_cast<Shape*>(m_pSlots[slot]) : nullptr;
}

bool ShapeCollection::Grow()
{
    const uint capacity = m_iCapacity ? m_iCapacity * 2 : INITIAL_SIZE;
    // Free slots hold indices, which must stay below MAX_SIZE to be told
    // from shapes.
    if (capacity >= MAX_SIZE) {
        LogSeamF(3, "ShapeCollection: no more than %u shapes in one collection", m_iCapacity);
        return false;
    }
    auto* slots = static_cast<std::uintptr_t*>(
        MemoryManager::ReAlloc(m_pSlots, static_cast<uint>(sizeof(std::uintptr_t) * capacity)));
    if (!slots)
        return false;
    for (uint i = m_iCapacity; i < capacity; ++i)
        slots[i] = i + 1 < capacity ? i + 1 : m_iFreeHead;
    m_iFreeHead = m_iCapacity;
    m_pSlots = slots;
    m_iCapacity = capacity;
    return true;
}

bool ShapeCollection::Insert(Shape* shape)
{
    if (m_iFreeHead == FREE_END && !Grow())
        return false;
    const std::uintptr_t slot = m_iFreeHead;
    m_iFreeHead = m_pSlots[slot];
    m_pSlots[slot] = reinterpret_cast<std::uintptr_t>(shape);
    shape->m_pCollection = this;
    shape->m_iSlot = static_cast<int>(slot);
    ++m_iCount;
    return true;
}

void ShapeCollection::Remove(Shape* shape)
{
    const int slot = shape->m_iSlot;
    if (slot < 0 || static_cast<uint>(slot) >= m_iCapacity ||
        m_pSlots[slot] != reinterpret_cast<std::uintptr_t>(shape))
        return;
    m_pSlots[slot] = m_iFreeHead;
    m_iFreeHead = static_cast<std::uintptr_t>(slot);
    --m_iCount;
    shape->m_pCollection = nullptr;
    shape->m_iSlot = -1;
}

void ShapeCollection::FlushShapes()
{
    for (uint i = 0; i < m_iCapacity; ++i) {
        if (!IsValid(m_pSlots[i]))
            continue;
        Shape* shape = reinterpret_cast<Shape*>(m_pSlots[i]);
        if (shape->m_iFlags & SS_ONCE)
            Shape::Destroy(shape);
    }
}

void ShapeCollection::RenderShapes(const ViewFrustum& frustum)
{
    // A collection made before the material system looks the class up now.
    if (!m_pMaterialClass)
        m_pMaterialClass = FindEngineCommon();
    if (!m_iCount || !m_pMaterialClass)
        return;
    if (ScriptContext* script = ScriptContext::m_pCurrent)
        if (const Variable* on = script->GetVariable("r_shape"))
            if (on->value.GetInt() == 0)
                return;
    Renderer* r = g_pRender;
    if (!r || !r->GetDXDevice())
        return;

    uint colorWrite, alphaTest;
    r->GetRenderState(plat::gfx9::RS_COLORWRITEENABLE, &colorWrite);
    r->GetRenderState(plat::gfx9::RS_ALPHATESTENABLE, &alphaTest);
    r->SetRenderState(plat::gfx9::RS_COLORWRITEENABLE, 0xF);
    r->SetRenderState(plat::gfx9::RS_ALPHATESTENABLE, 0);
    MaterialSystem* materials = GetMaterialSystem();
    if (materials)
        materials->SetDepthBias(0.0f);

    // The camera as the material system publishes it, transposed for the
    // shader; identities without a system.
    Matrix44 projection, view;
    projection.SetIdentity();
    view.SetIdentity();
    if (materials) {
        projection = materials->GetMatrix(MV_PROJECTTRANS_MATRIX);
        view = materials->GetMatrix(MV_VIEWTRANS_MATRIX);
    }
    // A perspective projection's last column ends in 1, 0.
    const bool perspective = projection[3][2] == 1.0f && projection[3][3] == 0.0f;
    const float fillOffset = perspective ? -2.0f : 0.0001f;
    const float outlineOffset = perspective ? -4.0f : 0.0002f;
    r->SetVertexShaderConstantF(16, &projection[0][0], 4);
    r->SetVertexShaderConstantF(20, &view[0][0], 3);
    r->SetVertexDeclaration(m_pMaterialClass->GetShapeDeclaration());
    r->SetVertexShader(m_pMaterialClass->GetShapesVS(perspective));
    r->SetPixelShader(m_pMaterialClass->GetColorPS());

    Array<Shape*> filled, outlined;
    for (uint i = 0; i < m_iCapacity; ++i) {
        if (!IsValid(m_pSlots[i]))
            continue;
        Shape* shape = reinterpret_cast<Shape*>(m_pSlots[i]);
        const uint flags = shape->m_iFlags;
        if (!(flags & SS_VISIBLE))
            continue;
        if (!(flags & SS_NOCULL)) {
            const AAB box = (flags & SS_IDENTITY) ? shape->m_BBox : AAB::Transform(shape->m_BBox, shape->GetMatrix());
            if (!frustum.TestAABB(box))
                continue;
        }
        if (!(flags & SS_WIREFRAME))
            filled.Insert(shape);
        if (!(flags & SS_NOOUTLINE) && shape->m_iKind != SHAPEKIND_LINES)
            outlined.Insert(shape);
    }
    if (filled.Count())
        RenderFirstPass(filled.GetData(), filled.Count(), fillOffset);
    if (outlined.Count())
        RenderSecondPass(outlined.GetData(), outlined.Count(), outlineOffset);

    r->SetRenderState(plat::gfx9::RS_FILLMODE, FILLMODE_SOLID);
    r->SetDepthStencilState(DEPTHSTENCIL_TEST, r->GetStencilRef());
    if (materials)
        materials->SetDepthBias(0.0f);
    r->SetRenderState(plat::gfx9::RS_COLORWRITEENABLE, colorWrite);
    r->SetRenderState(plat::gfx9::RS_ALPHATESTENABLE, alphaTest);
}

namespace {

void SortShapes(Shape** shapes, uint count)
{
    std::sort(shapes, shapes + count, [](const Shape* a, const Shape* b) { return a->Compare(*b) < 0; });
}

// The shape's matrix rows, or the identity rows once until a shape with a
// matrix of its own comes.
void SendMatrix(Renderer* r, const Shape* shape, bool& identitySent)
{
    if (shape->GetFlags() & SS_IDENTITY) {
        if (!identitySent)
            r->SetVertexShaderConstantF(32, IDENTITY_ROWS, 3);
        identitySent = true;
    } else {
        r->SetVertexShaderConstantF(32, shape->GetMatrixRows(), 3);
        identitySent = false;
    }
}

} // namespace

void ShapeCollection::RenderFirstPass(Shape** shapes, uint count, float offset)
{
    Renderer* r = g_pRender;
    SortShapes(shapes, count);
    r->SetRenderState(plat::gfx9::RS_FILLMODE, FILLMODE_SOLID);
    const float lead[4] = {0.0f, 0.0f, offset, 0.0f};
    r->SetVertexShaderConstantF(0, lead, 1);
    bool identitySent = false;
    for (uint i = 0; i < count; ++i) {
        const Shape* shape = shapes[i];
        const uint flags = shape->m_iFlags;
        if (i == 0 || shape->m_iColor != shapes[i - 1]->m_iColor)
            SendColor(r, 2, shape->m_iColor);
        SendMatrix(r, shape, identitySent);
        if (i == 0 || flags != shapes[i - 1]->m_iFlags) {
            const uint cull = (flags & SS_DOUBLESIDE) ? CULLMODE_NONE : (flags & SS_FLIPCULL) ? CULLMODE_CW : CULLMODE_CCW;
            r->SetRenderState(plat::gfx9::RS_CULLMODE, cull);
            if (flags & SS_TRANSP)
                r->SetBlendState(0, (flags & SS_ADDITIVE) ? BlendState(BLEND_SRCALPHA, BLENDOP_ADD, BLEND_ONE)
                                                          : BlendState(BLEND_SRCALPHA, BLENDOP_ADD, BLEND_INVSRCALPHA));
            else
                r->SetBlendState(0, false);
            r->SetRenderState(plat::gfx9::RS_FILLMODE, (flags & SS_WIREFRAME) ? FILLMODE_WIREFRAME : FILLMODE_SOLID);
            r->SetDepthStencilState(DepthState(flags), r->GetStencilRef());
        }
        shape->Render(false);
    }
}

void ShapeCollection::RenderSecondPass(Shape** shapes, uint count, float offset)
{
    Renderer* r = g_pRender;
    SortShapes(shapes, count);
    const float lead[4] = {0.0f, 0.0f, offset, 0.0f};
    r->SetVertexShaderConstantF(0, lead, 1);
    r->SetBlendState(0, false);
    r->SetRenderState(plat::gfx9::RS_FILLMODE, FILLMODE_WIREFRAME);
    r->SetRenderState(plat::gfx9::RS_CULLMODE, CULLMODE_NONE);
    if (MaterialSystem* materials = GetMaterialSystem())
        materials->SetDepthBias(offset);
    bool identitySent = false;
    for (uint i = 0; i < count; ++i) {
        const Shape* shape = shapes[i];
        const uint flags = shape->m_iFlags;
        if (i == 0 || shape->m_iOutlineColor != shapes[i - 1]->m_iOutlineColor)
            SendColor(r, 2, shape->m_iOutlineColor);
        SendMatrix(r, shape, identitySent);
        if (i == 0 || flags != shapes[i - 1]->m_iFlags)
            r->SetDepthStencilState(DepthState(flags), r->GetStencilRef());
        shape->Render(true);
    }
}

} // namespace qlr
