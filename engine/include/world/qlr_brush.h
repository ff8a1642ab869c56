// Convex brushes for collision: planes, sides, brushes and their surface
// records, the trace record the clip routines read and write, the brush
// model (a visual object made of brushes; the world's box model is one),
// the two shared clip brushes that stand for an entity's box, and the four
// routines that clip a moving box or point against one brush.
#pragma once
#include "common/qlr_containers.h"
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"
#include "physicsapi/qlr_physicsowners.h"
#include "resources/qlr_vobject.h"
#include "world/qlr_worldvisual.h"

namespace qlr {

class Entity;
class Material;

inline constexpr uint C_SOLID = 0x1;
inline constexpr uint C_WATER = 0x20;
inline constexpr uint C_DETAIL = 0x8000000;
inline constexpr uint C_TRANSLUCENT = 0x20000000;
inline constexpr uint C_LEAF = 0x80000000;

inline constexpr uint TRACE_BONES = 0x02;
inline constexpr uint TRACE_VISTEST = 0x08;
inline constexpr uint TRACE_ENTS = 0x10;
inline constexpr uint TRACE_POINT = 0x20; // the box is ignored and bevel sides are skipped
inline constexpr uint TRACE_LINE = TRACE_POINT;
inline constexpr uint TRACE_WORLD = 0x40;
inline constexpr uint TRACE_ONLY_PHYSICS = 0x80;
inline constexpr uint TRACE_WATER = 0x100; // water brushes and entities flagged 0x100 block too
inline constexpr uint TRACE_PASSTRANSLUCENT = 0x200;
inline constexpr uint TRACE_RAGDOLLS = 0x400;
inline constexpr uint TRACE_NOTRACE = 0x800;
inline constexpr uint TRACE_TRANSPARENT_OCCLUDERS = 0x1000;

struct MShader {
    Material* material = nullptr;
    uint surfaceFlags = 0;
    uint contents = 0;
};

enum : ushort { BSIDE_BEVEL = 1 };

struct MBrushSide {
    MPlane* plane = nullptr;
    ushort shader = 0;
    ushort flags = 0;
};

// Each brush a brush model makes counts 16 bytes in the memory manager's
// level-data figure until the model frees it.
struct MBrush {
    static constexpr int LEVELDATA_BYTES = 16;
    MBrushSide* sides = nullptr;
    ushort numSides = 0;
    ushort flags = 0;
    MShader* shader = nullptr;
    uint traceStamp = 0;
};

// What a trace carries through the clip routines: the moving box relative
// to the moving point, the flags, the segment and what the nearest hit so
// far left behind.
//
// The world's traces also read the tracing entity (never reported as hit)
// and the entity mask (an entity counts only when its flags share a bit
// with it), and fill the direction and length, the hit entity (the world
// entity when nothing else was hit) and the bone (-1 for none). `value` and
// `planeValue` are carried through unchanged.
class QLR_API BaseTrace : public PhysicsTrace {
public:
    // The trace the physics code was handed (null for null).
    static BaseTrace* From(PhysicsTrace* trace) { return static_cast<BaseTrace*>(trace); }
    virtual ~BaseTrace() = default;

    // The segment from one point to another: its start and end, its length
    // and its unit direction (zero for a segment of no length).
    void SetSegment(const Vector3& from, const Vector3& to)
    {
        start = from;
        end = to;
        direction = to - from;
        length = direction.Length();
        if (length > 0.0f)
            direction = direction * (1.0f / length);
    }

    Entity* entity = nullptr;
    uint entityMask = 0;
    Vector3 mins = Vector3(0.0f, 0.0f, 0.0f);
    Vector3 maxs = Vector3(0.0f, 0.0f, 0.0f);
    uint flags = 0;
    uint value = 0xFFFFFFFFu;
    Vector3 start = Vector3(0.0f, 0.0f, 0.0f);
    Vector3 direction = Vector3(0.0f, 0.0f, 0.0f);
    float length = 0.0f;
    Vector3 end = Vector3(0.0f, 0.0f, 0.0f);
    Entity* hitEntity = nullptr;
    float fraction = 1.0f;
    uint contents = 0;
    uint surfaceFlags = 0;
    int bone = 0;
    MPlane plane;
    uint planeValue = 0;
    Material* material = nullptr; // the contact's surface record
    uchar startSolid = 0;
    uchar allSolid = 0;
    uint stamp = 0;
};

// A trace of the world: entities to ignore and a filter a derived trace
// may replace.
class QLR_API MTrace : public BaseTrace {
public:
    static constexpr uint MAX_IGNORE = 8;
    // False when the list is full.
    bool AddIgnore(Entity* entity)
    {
        if (m_iNumIgnore >= MAX_IGNORE)
            return false;
        m_Ignore[m_iNumIgnore++] = entity;
        return true;
    }
    bool IsIgnored(const Entity* entity) const
    {
        for (uint i = 0; i < m_iNumIgnore; ++i)
            if (m_Ignore[i] == entity)
                return true;
        return false;
    }
    // May the entity be hit?
    virtual bool Filter(Entity* entity) { return !IsIgnored(entity); }

private:
    Entity* m_Ignore[MAX_IGNORE] = {};
    uint m_iNumIgnore = 0;
};

inline constexpr uint TYPEID_MMODEL = 2004;

// A visual object made of brushes. The brushes are shared between copies;
// only a model that made its own brushes frees them.
class QLR_API MModel : public VObject, public WorldVisual {
    QLR_TYPE_INFO(MModel, VObject, TYPEID_MMODEL)
public:
    MModel() = default;
    MModel(const MModel& other);
    MModel& operator=(const MModel& other);
    ~MModel() override;

    // The item part, then the box (brush 0's planes) as one box value.
    void Serialize(SerializeOutputAdapter& out) override;
    // A box with a non-finite value or a minimum above its maximum, or a
    // short read, is refused: the model is left without brushes.
    void Serialize(SerializeInputAdapter& in) override;
    void Unload() override {}
    bool Render(const TVisibleEntity&, Pipeline*) override { return false; }
    bool TraceLine(const Entity*, const Vector3&, const Vector3&, TraceContact*) override { return false; }
    // The trace's box at its start against the brushes, placed by the
    // entity's matrix: 1 when it is inside one (fraction 0), else 2.
    int ClipBox(Entity* entity, BaseTrace* trace) override;
    // The trace's move against the brushes: 1 when one shortened it, else 2.
    int ClipMovement(Entity* entity, BaseTrace* trace) override;
    bool DecalsSupport() const override { return false; }
    void* AddDecal(DecalBase&, Entity*) override { return nullptr; }

    // One box brush of six axial planes with one solid shader; brushes
    // made before are freed first. Bounds and both radii follow the box.
    void CreateFromBox(const Vector3& mins, const Vector3& maxs);
    // Frees the brushes the model made itself.
    void Free();
    void SetBoundingBox(const AAB& box) { m_BoundBox = box; }

    MBrush* GetBrush(uint i) const { return m_Brushes[i]; }
    uint GetNumBrushes() const { return m_Brushes.Count(); }
    const MShader* GetShaders() const { return m_Shaders.GetData(); }
    uint GetNumShaders() const { return m_Shaders.Count(); }
    bool OwnsBrushes() const { return m_bOwnsBrushes; }
    // The box brush 0's planes describe; false without a box brush.
    bool GetBrushBox(AAB& box) const;

private:
    template <class Test> int ClipWith(Entity* entity, BaseTrace* trace, Test test, bool positionTest);

    Array<MBrush*> m_Brushes;
    Array<MShader> m_Shaders;
    void* m_pBrushBlock = nullptr; // the brushes, sides and planes made here
    bool m_bOwnsBrushes = false;
};

// The two shared six-sided brushes that stand for an entity's box, axis
// aligned or placed by a transform. Process-wide: each Set overwrites the
// previous one, so use a brush right after setting it, on the main thread.
class QLR_API ClipBrush {
public:
    static void Init();
    static MBrush* Set(MShader* shader, const AAB& box);
    static MBrush* Set(MShader* shader, const AAB& box, const Matrix43& transform);

    static MBrush m_mbAABB;
    static MBrushSide m_bsSides[6];
    static MPlane m_plPlanes[6];
    static MBrush m_mbOBB;
    static MBrushSide m_bsOBBSides[6];
    static MPlane m_plOBBPlanes[6];
};

// True when the brush leaves the trace alone; false when it blocks it (the
// trace then holds the hit).
QLR_API bool ClipBoxToBrush(BaseTrace* trace, const MBrush* brush, const MShader* shaders);
QLR_API bool ClipBoxToTransformedBrush(BaseTrace* trace, const Matrix43& transform, const MBrush* brush,
                                       const MShader* shaders);
// True when the trace's box at its start lies outside the brush; otherwise
// the fraction becomes 0.
QLR_API bool TestBoxInBrush(const MBrush* brush, BaseTrace* trace);
QLR_API bool TestBoxInTransformedBrush(const Matrix43& transform, const MBrush* brush, BaseTrace* trace);

} // namespace qlr
