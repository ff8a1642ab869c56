#include "world/qlr_brush.h"

#include <cmath>
#include <new>

#include "common/qlr_memory.h"
#include "core/qlr_serialize.h"
#include "world/qlr_entity.h"

namespace qlr {

namespace {

constexpr float CLIP_EPSILON = 0.03125f;

// The distance the plane is moved by so that the trace's point may stand
// for its box: the corner reaching furthest against the plane.
float OffsetDist(const BaseTrace* trace, const Vector3& normal, float dist)
{
    if (trace->flags & TRACE_POINT)
        return dist;
    float offset = dist;
    for (int j = 0; j < 3; ++j)
        offset -= normal[j] * (normal[j] < 0.0f ? trace->maxs[j] : trace->mins[j]);
    return offset;
}

// One side's plane as the trace sees it.
struct SidePlane {
    Vector3 normal;
    float dist;
    uint type;
};

SidePlane PlaneOf(const MPlane* p) { return SidePlane{p->normal, p->dist, p->type}; }

SidePlane TransformedPlane(const MPlane* p, const Matrix43& t)
{
    const Vector3 n = t.TransformVector(p->normal);
    return SidePlane{n, p->dist + Vector3::Dot(n, t.m[3]), 0};
}

void RecordHit(BaseTrace* trace, const SidePlane& plane, const MBrush* brush, const MBrushSide* side,
               const MShader* shaders)
{
    trace->plane.normal = plane.normal;
    trace->plane.dist = plane.dist;
    trace->plane.type = plane.type;
    trace->contents = brush->shader ? brush->shader->contents : C_SOLID;
    if (shaders) {
        trace->surfaceFlags = shaders[side->shader].surfaceFlags;
        trace->material = shaders[side->shader].material;
    } else {
        trace->surfaceFlags = 0;
        trace->material = nullptr;
    }
}

// The clip shared by both forms; `transform` null means the brush is in
// the trace's frame.
bool Clip(BaseTrace* trace, const Matrix43* transform, const MBrush* brush, const MShader* shaders)
{
    if (!brush || !brush->numSides)
        return true;
    const bool point = (trace->flags & TRACE_POINT) != 0;
    float enter = -1.0f;
    float leave = 1.0f;
    SidePlane clipPlane{};
    const MBrushSide* clipSide = &brush->sides[0];
    bool startOut = false;
    bool getsOut = false;
    for (uint i = 0; i < brush->numSides; ++i) {
        const MBrushSide* side = &brush->sides[i];
        if (point && (side->flags & BSIDE_BEVEL))
            continue;
        const SidePlane plane = transform ? TransformedPlane(side->plane, *transform) : PlaneOf(side->plane);
        const float dist = OffsetDist(trace, plane.normal, plane.dist);
        const float d1 = Vector3::Dot(plane.normal, trace->start) - dist;
        const float d2 = Vector3::Dot(plane.normal, trace->end) - dist;
        if (d1 > 0.0f && d2 > 0.0f)
            return true;
        if (d1 <= 0.0f && d2 <= 0.0f)
            continue;
        if (d1 > 0.0f)
            startOut = true;
        else
            getsOut = true;
        if (d1 > d2) {
            const float f = (d1 - CLIP_EPSILON > 0.0f ? d1 - CLIP_EPSILON : 0.0f) / (d1 - d2);
            if (f > enter) {
                enter = f;
                clipPlane = plane;
                clipSide = side;
            }
        } else {
            const float f = (d1 + CLIP_EPSILON) / (d1 - d2);
            if (f < leave)
                leave = f;
        }
    }
    if (!startOut) {
        trace->startSolid = 1;
        if (!getsOut)
            trace->allSolid = 1;
        trace->fraction = 0.0f;
        // The side-0 plane as the brush stores it.
        RecordHit(trace, PlaneOf(brush->sides[0].plane), brush, &brush->sides[0], shaders);
        return false;
    }
    if (enter < leave && enter < trace->fraction && (!transform || enter > -1.0f)) {
        trace->fraction = enter > 0.0f ? enter : 0.0f;
        RecordHit(trace, clipPlane, brush, clipSide, shaders);
        return false;
    }
    return true;
}

bool TestIn(const Matrix43* transform, const MBrush* brush, BaseTrace* trace)
{
    if (!brush)
        return true;
    for (uint i = 0; i < brush->numSides; ++i) {
        const MBrushSide* side = &brush->sides[i];
        const SidePlane plane = transform ? TransformedPlane(side->plane, *transform) : PlaneOf(side->plane);
        if (Vector3::Dot(plane.normal, trace->start) - OffsetDist(trace, plane.normal, plane.dist) > 0.0f)
            return true;
    }
    trace->fraction = 0.0f;
    return false;
}

// What CreateFromBox makes: one brush with its sides and planes in one
// block.
struct BoxBrushBlock {
    QLR_MEMORY_OPERATORS
    MBrush brush;
    MBrushSide sides[6];
    MPlane planes[6];
};

} // namespace

// ---------------------------------------------------------------------------
// Brush model

MModel::MModel(const MModel& other)
    : VObject(other), m_Brushes(other.m_Brushes), m_Shaders(other.m_Shaders),
      m_bOwnsBrushes(false)
{
    // The brushes are shared; only the model that made them frees them.
}

MModel& MModel::operator=(const MModel& other)
{
    if (this == &other)
        return *this;
    Free();
    VObject::operator=(other);
    m_Brushes = other.m_Brushes;
    m_Shaders = other.m_Shaders;
    m_bOwnsBrushes = false;
    return *this;
}

MModel::~MModel() { Free(); }

void MModel::Free()
{
    if (m_bOwnsBrushes && m_pBrushBlock) {
        delete static_cast<BoxBrushBlock*>(m_pBrushBlock);
        MemoryManager::AddUsage(MEMUSAGE_LEVELDATA, -MBrush::LEVELDATA_BYTES);
    }
    m_pBrushBlock = nullptr;
    m_bOwnsBrushes = false;
    m_Brushes.Clear();
    m_Brushes.SetCapacity(0);
}

void MModel::CreateFromBox(const Vector3& mins, const Vector3& maxs)
{
    Free();
    auto* block = new BoxBrushBlock();
    if (!block)
        return;
    MemoryManager::AddUsage(MEMUSAGE_LEVELDATA, MBrush::LEVELDATA_BYTES);
    for (int k = 0; k < 3; ++k) {
        MPlane& front = block->planes[k];
        MPlane& back = block->planes[k + 3];
        front.normal = Vector3(0.0f, 0.0f, 0.0f);
        front.normal[k] = 1.0f;
        front.dist = maxs[k];
        front.type = 0x80000000u | static_cast<uint>(k * 4);
        back.normal = Vector3(0.0f, 0.0f, 0.0f);
        back.normal[k] = -1.0f;
        back.dist = -mins[k];
        back.type = 0x80000000u | static_cast<uint>(k * 4);
    }
    for (int i = 0; i < 6; ++i) {
        block->sides[i].plane = &block->planes[i];
        block->sides[i].shader = 0;
        block->sides[i].flags = 0;
    }
    m_Shaders.Clear();
    m_Shaders.SetCapacity(0);
    m_Shaders.Insert(MShader{nullptr, 0, C_SOLID});
    block->brush.sides = block->sides;
    block->brush.numSides = 6;
    block->brush.flags = 1;
    block->brush.shader = &m_Shaders[0];
    m_pBrushBlock = block;
    m_Brushes.Insert(&block->brush);
    m_bOwnsBrushes = true;
    const float radius = (maxs - mins).Length() * 0.5f;
    VObject::SetBoundingBox(AAB(mins, maxs), radius);
}

bool MModel::GetBrushBox(AAB& box) const
{
    if (!m_Brushes.Count() || !m_Brushes[0] || m_Brushes[0]->numSides < 6)
        return false;
    const MBrush* brush = m_Brushes[0];
    for (int k = 0; k < 3; ++k) {
        box.max[k] = brush->sides[k].plane->dist;
        box.min[k] = -brush->sides[k + 3].plane->dist;
    }
    return true;
}

void MModel::Serialize(SerializeOutputAdapter& out)
{
    Item::Serialize(out);
    AAB box(0, 0, 0, 0, 0, 0);
    GetBrushBox(box);
    out.WriteAAB(box);
}

void MModel::Serialize(SerializeInputAdapter& in)
{
    Item::Serialize(in);
    AAB box(0, 0, 0, 0, 0, 0);
    in.ReadAAB(box);
    bool valid = !in.HasReadError();
    for (int k = 0; k < 3 && valid; ++k)
        valid = std::isfinite(box.min[k]) && std::isfinite(box.max[k]) && box.min[k] <= box.max[k];
    if (!valid) {
        Free();
        return;
    }
    CreateFromBox(box.min, box.max);
}

namespace {

bool IsIdentityRotation(const Matrix43& m)
{
    return m.m[0][0] == 1.0f && m.m[0][1] == 0.0f && m.m[0][2] == 0.0f && m.m[1][0] == 0.0f &&
           m.m[1][1] == 1.0f && m.m[1][2] == 0.0f && m.m[2][0] == 0.0f && m.m[2][1] == 0.0f &&
           m.m[2][2] == 1.0f;
}

bool BlocksTrace(const MBrush* brush, const BaseTrace* trace)
{
    const uint contents = brush->shader ? brush->shader->contents : C_SOLID;
    return (contents & C_SOLID) || ((contents & C_WATER) && (trace->flags & TRACE_WATER));
}

} // namespace

// The loop both clips share. `test` (brush, transform or null) answers
// false when the brush touched the trace. In the identity case the trace
// runs in the model's frame and is moved back afterwards.
template <class Test> int MModel::ClipWith(Entity* entity, BaseTrace* trace, Test test, bool positionTest)
{
    if (!m_Brushes.Count())
        return 2;
    const Matrix43& m = entity->IGetMatrix();
    const bool identity = IsIdentityRotation(m);
    const Vector3 start = trace->start;
    const Vector3 end = trace->end;
    if (identity) {
        trace->start = start - m.m[3];
        trace->end = end - m.m[3];
    }
    bool touched = false;
    for (uint i = 0; i < m_Brushes.Count() && trace->fraction > 0.0f; ++i) {
        MBrush* brush = m_Brushes[i];
        if (!brush || brush->traceStamp == trace->stamp)
            continue;
        brush->traceStamp = trace->stamp;
        if (!BlocksTrace(brush, trace))
            continue;
        if (!test(brush, identity ? nullptr : &m))
            touched = true;
    }
    trace->start = start;
    trace->end = end;
    const bool hit = positionTest ? trace->fraction == 0.0f : touched;
    if (!hit)
        return 2;
    if (identity)
        trace->plane.dist += Vector3::Dot(trace->plane.normal, m.m[3]);
    return 1;
}

int MModel::ClipBox(Entity* entity, BaseTrace* trace)
{
    return ClipWith(
        entity, trace,
        [trace](const MBrush* brush, const Matrix43* m) {
            return m ? TestBoxInTransformedBrush(*m, brush, trace) : TestBoxInBrush(brush, trace);
        },
        true);
}

int MModel::ClipMovement(Entity* entity, BaseTrace* trace)
{
    const MShader* shaders = m_Shaders.GetData();
    return ClipWith(
        entity, trace,
        [trace, shaders](const MBrush* brush, const Matrix43* m) {
            return m ? ClipBoxToTransformedBrush(trace, *m, brush, shaders) : ClipBoxToBrush(trace, brush, shaders);
        },
        false);
}

// ---------------------------------------------------------------------------
// Clip brushes

MBrush ClipBrush::m_mbAABB;
MBrushSide ClipBrush::m_bsSides[6];
MPlane ClipBrush::m_plPlanes[6];
MBrush ClipBrush::m_mbOBB;
MBrushSide ClipBrush::m_bsOBBSides[6];
MPlane ClipBrush::m_plOBBPlanes[6];

void ClipBrush::Init()
{
    for (int k = 0; k < 6; ++k) {
        m_plPlanes[k] = MPlane();
        m_plOBBPlanes[k] = MPlane();
        m_bsSides[k].plane = &m_plPlanes[k];
        m_bsSides[k].shader = 0;
        m_bsSides[k].flags = 0;
        m_bsOBBSides[k].plane = &m_plOBBPlanes[k];
        m_bsOBBSides[k].shader = 0;
        m_bsOBBSides[k].flags = 0;
    }
    for (int k = 0; k < 3; ++k) {
        m_plPlanes[k].normal[k] = 1.0f;
        m_plPlanes[k + 3].normal[k] = -1.0f;
        m_plPlanes[k].type = m_plPlanes[k + 3].type = 0x80000000u | static_cast<uint>(k * 4);
    }
    m_mbAABB.sides = m_bsSides;
    m_mbOBB.sides = m_bsOBBSides;
    m_mbAABB.numSides = m_mbOBB.numSides = 6;
    m_mbAABB.flags = m_mbOBB.flags = 0;
    m_mbAABB.shader = m_mbOBB.shader = nullptr;
    m_mbAABB.traceStamp = m_mbOBB.traceStamp = 0;
}

MBrush* ClipBrush::Set(MShader* shader, const AAB& box)
{
    for (int k = 0; k < 3; ++k) {
        m_plPlanes[k].dist = box.max[k];
        m_plPlanes[k + 3].dist = -box.min[k];
    }
    m_mbAABB.shader = shader;
    m_mbAABB.traceStamp = 0;
    return &m_mbAABB;
}

MBrush* ClipBrush::Set(MShader* shader, const AAB& box, const Matrix43& transform)
{
    const Vector3& t = transform.m[3];
    for (int k = 0; k < 3; ++k) {
        const Vector3& a = transform.m[k];
        const float at = Vector3::Dot(a, t);
        m_plOBBPlanes[k] = MPlane(a, at + box.max[k], 0);
        m_plOBBPlanes[k + 3] = MPlane(a * -1.0f, -at - box.min[k], 0);
    }
    m_mbOBB.shader = shader;
    m_mbOBB.traceStamp = 0;
    return &m_mbOBB;
}

// ---------------------------------------------------------------------------
// Clip routines

bool ClipBoxToBrush(BaseTrace* trace, const MBrush* brush, const MShader* shaders)
{
    return Clip(trace, nullptr, brush, shaders);
}

bool ClipBoxToTransformedBrush(BaseTrace* trace, const Matrix43& transform, const MBrush* brush,
                               const MShader* shaders)
{
    return Clip(trace, &transform, brush, shaders);
}

bool TestBoxInBrush(const MBrush* brush, BaseTrace* trace) { return TestIn(nullptr, brush, trace); }

bool TestBoxInTransformedBrush(const Matrix43& transform, const MBrush* brush, BaseTrace* trace)
{
    return TestIn(&transform, brush, trace);
}

} // namespace qlr
