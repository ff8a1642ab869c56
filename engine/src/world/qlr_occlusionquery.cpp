#include "world/qlr_occlusionquery.h"

#include <cstring>

#include "common/qlr_containers.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "core/qlr_thread.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matenginecommon.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendquery.h"
#include "render/qlr_rendstate.h"
#include "render/qlr_rendvertexbuffer.h"
#include "render/qlr_vcache.h"
#include "render/qlr_vcachekeptvertices.h"
#include "script/qlr_retiredinstances.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_pipeline.h"

namespace qlr {

Class* OcclusionQuery::m_pClass = nullptr;

namespace {

constexpr uint kFillSolid = 3;
constexpr uint kColorWritesAll = 0xF;

// Every query made and not destroyed, and the memory of destroyed ones kept
// for a later query: scripts may still hold a destroyed query, and the
// interpreter reads the class of a method's object before any native runs.
// A dead query's memory takes a new one only once no script names it.
struct QueryRegistry {
    CMutex lock;
    // Keyed by the instance part, so that any instance a script hands in can
    // be looked up without being taken for a query first.
    Set<const Instance*> live;
    RetiredInstances dead;

    QueryRegistry() = default;
    QueryRegistry(const QueryRegistry&) = delete;
    QueryRegistry& operator=(const QueryRegistry&) = delete;
    ~QueryRegistry()
    {
        while (Instance* query = dead.TakeAny())
            delete static_cast<OcclusionQuery*>(query);
    }
};

QueryRegistry& Registry()
{
    static QueryRegistry registry;
    return registry;
}

struct Locked {
    explicit Locked(const CMutex& m) : mutex(m) { mutex.Lock(); }
    ~Locked() { mutex.Unlock(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    const CMutex& mutex;
};

// The current scripts' "OcclusionQuery" class, when it can carry a query:
// script members would lie inside the query's own fields, so a class that
// declares any is refused (once per class, with a line; the class is known
// by its serial, as the next load's class may come in its memory).
Class* FindScriptClass()
{
    static uint refused = 0;
    ScriptContext* context = ScriptContext::m_pCurrent;
    Class* cls = context ? context->FindClass("OcclusionQuery") : nullptr;
    if (cls && cls->GetNumVariables() != 0) {
        if (refused != cls->GetSerial())
            LogSeamF(3, "OcclusionQuery: the script class declares members; queries are made without it");
        refused = cls->GetSerial();
        return nullptr;
    }
    return cls;
}

// The square's corners in the pipeline's static vertex cache, written once
// for the process and again only when the cache has lost them.
VCacheKeptVertices g_Square;

constexpr float kCorners[4][3] = {{0.0f, -1.0f, -1.0f}, {0.0f, -1.0f, 1.0f}, {0.0f, 1.0f, -1.0f}, {0.0f, 1.0f, 1.0f}};
constexpr uint kCornerStride = 12;

// The vertex buffer holding the corners, at the square's offset; null when
// the cache cannot take them.
VertexBuffer* SquareBuffer(VCache* cache)
{
    return g_Square.Get(cache, kCorners, 4, kCornerStride);
}

void SendRows(Renderer* r, uint reg, const float (*rows)[4], uint count)
{
    r->SetVertexShaderConstantF(reg, &rows[0][0], count);
}

} // namespace

// ---------------------------------------------------------------------------
// Life

OcclusionQuery::OcclusionQuery() = default;

OcclusionQuery::OcclusionQuery(BaseWorld* world, const Vector3& position, float size)
    : m_pWorld(world), m_Position(position), m_fSize(size)
{
}

OcclusionQuery::OcclusionQuery(const OcclusionQuery& other)
    : Instance(other), m_pWorld(other.m_pWorld), m_Position(other.m_Position), m_fSize(other.m_fSize),
      m_bDestroyed(other.m_bDestroyed)
{
    for (uint i = 0; i < NUM_VIEWS; ++i) {
        m_Slots[i] = other.m_Slots[i];
        // Each holder of a device query holds a reference of its own.
        if (m_Slots[i].query)
            m_Slots[i].query->AddRef();
    }
}

OcclusionQuery& OcclusionQuery::operator=(const OcclusionQuery& other)
{
    if (this == &other)
        return *this;
    for (const Slot& slot : other.m_Slots)
        if (slot.query)
            slot.query->AddRef();
    ReleaseDeviceQueries();
    Instance::operator=(other);
    m_pWorld = other.m_pWorld;
    m_Position = other.m_Position;
    m_fSize = other.m_fSize;
    m_bDestroyed = other.m_bDestroyed;
    for (uint i = 0; i < NUM_VIEWS; ++i)
        m_Slots[i] = other.m_Slots[i];
    return *this;
}

OcclusionQuery::~OcclusionQuery()
{
    ReleaseDeviceQueries();
}

void OcclusionQuery::ReleaseDeviceQueries()
{
    for (Slot& slot : m_Slots)
        SafeReleaseDeviceResource(slot.query);
}

OcclusionQuery* OcclusionQuery::Make(BaseWorld* world, const Vector3& position, float size)
{
    Class* cls = FindScriptClass();
    m_pClass = cls;
    QueryRegistry& registry = Registry();
    OcclusionQuery* query = nullptr;
    {
        Locked hold(registry.lock);
        query = static_cast<OcclusionQuery*>(registry.dead.Take());
    }
    if (query)
        *query = OcclusionQuery(world, position, size);
    else
        query = new OcclusionQuery(world, position, size);
    if (!query)
        return nullptr;
    if (cls)
        query->Init(cls);
    {
        Locked hold(registry.lock);
        if (!registry.live.Insert(static_cast<const Instance*>(query))) {
            registry.dead.Add(query);
            query->m_bDestroyed = true;
            return nullptr;
        }
    }
    return query;
}

OcclusionQuery* OcclusionQuery::CreateForLoad()
{
    return Make(nullptr, Vector3(0.0f, 0.0f, 0.0f), 1.0f);
}

OcclusionQuery* OcclusionQuery::FromInstance(const Instance* instance)
{
    if (!instance)
        return nullptr;
    QueryRegistry& registry = Registry();
    Locked hold(registry.lock);
    // Nothing is read through the address until it is known to be a live
    // query.
    if (registry.live.Find(instance) < 0)
        return nullptr;
    return static_cast<OcclusionQuery*>(const_cast<Instance*>(instance));
}

void OcclusionQuery::Destroy()
{
    if (m_bDestroyed)
        return;
    ReleaseDeviceQueries();
    if (m_pWorld)
        m_pWorld->m_OcclusionQueries.Remove(this);
    m_pWorld = nullptr;
    for (Slot& slot : m_Slots)
        slot = Slot();
    m_bDestroyed = true;
    QueryRegistry& registry = Registry();
    Locked hold(registry.lock);
    registry.live.Remove(static_cast<const Instance*>(this));
    // Kept, not freed: see the file comment of the header. Memory refused
    // for the list leaves the block with its holders for good.
    registry.dead.Add(this);
}

void OcclusionQuery::Delete()
{
    Destroy();
}

// ---------------------------------------------------------------------------
// Results and issuing

int OcclusionQuery::GetResult(uint view)
{
    if (view >= NUM_VIEWS || m_bDestroyed)
        return -1;
    Slot& slot = m_Slots[view];
    if (slot.state == STATE_IDLE) {
        slot.state = STATE_REQUESTED;
        return -1;
    }
    if (slot.state != STATE_ISSUED || !slot.query)
        return -1;
    if (!slot.query->IsIssued()) {
        // The device query was made again (a reset) or never begun.
        slot.state = STATE_REQUESTED;
        return -1;
    }
    uint pixels = 0;
    if (slot.query->GetData(&pixels, sizeof pixels, 0) == 0) {
        slot.result = static_cast<int>(pixels);
        slot.state = STATE_REQUESTED;
    }
    return slot.result;
}

bool OcclusionQuery::NeedUpdate(uint view) const
{
    return view < NUM_VIEWS && !m_bDestroyed && m_Slots[view].state == STATE_REQUESTED;
}

void OcclusionQuery::Update(uint view)
{
    if (!NeedUpdate(view))
        return;
    Slot& slot = m_Slots[view];
    Renderer* r = g_pRender;
    if (r && !slot.query)
        slot.query = r->CreateQuery(RENDERQUERY_OCCLUSION);
    if (r && slot.query) {
        slot.query->Issue(RenderQuery::ISSUE_BEGIN);
        Matrix44 view44;
        view44.SetIdentity();
        Vector3 eye(0.0f, 0.0f, 0.0f);
        float aspect = 1.0f;
        if (const MaterialSystem* materials = GetMaterialSystem()) {
            view44 = materials->GetMatrix(MV_VIEW_MATRIX);
            const Vector4& e = materials->GetVector(MV_EYE_POS);
            eye = Vector3(e.x, e.y, e.z);
            aspect = materials->GetScalar(MV_ASPECT);
        }
        const Vector3 d = m_Position - eye;
        const float s = m_fSize < MAX_DRAW_SIZE ? m_fSize : MAX_DRAW_SIZE;
        const float rows[4][4] = {
            {view44[0][0], view44[1][0], view44[2][0], d.x},
            {view44[0][1], view44[1][1], view44[2][1], d.y},
            {view44[0][2], view44[1][2], view44[2][2], d.z},
            {2.0f * s / aspect, 2.0f * s, 0.0f, 0.0f},
        };
        SendRows(r, 32, rows, 4);
        r->DrawPrimitive(plat::gfx9::PT_TRIANGLESTRIP, 0, 2);
        slot.query->Issue(RenderQuery::ISSUE_END);
    }
    slot.state = STATE_ISSUED;
}

void OcclusionQuery::SetPosition(const Vector3& position)
{
    if (!m_bDestroyed)
        m_Position = position;
}

void OcclusionQuery::SetPositionSize(const Vector3& position, float size)
{
    if (m_bDestroyed)
        return;
    m_Position = position;
    m_fSize = size;
}

// ---------------------------------------------------------------------------
// Saved form

void OcclusionQuery::Serialize(SerializeOutputAdapter& out)
{
    out.WriteVector3(m_Position);
    out.WriteFloat(m_fSize);
    for (const Slot& slot : m_Slots) {
        out.WriteInt32(slot.result);
        out.WriteUInt32(static_cast<uint>(slot.state));
    }
}

void OcclusionQuery::Serialize(SerializeInputAdapter& in)
{
    // Everything is read first and taken only when the whole form was there.
    Vector3 position(0.0f, 0.0f, 0.0f);
    in.ReadVector3(position);
    const float size = in.ReadFloat();
    int results[NUM_VIEWS];
    uint states[NUM_VIEWS];
    for (uint i = 0; i < NUM_VIEWS; ++i) {
        results[i] = in.ReadInt32();
        states[i] = in.ReadUInt32();
    }
    if (in.HasReadError() || m_bDestroyed)
        return;
    m_Position = position;
    m_fSize = size;
    for (uint i = 0; i < NUM_VIEWS; ++i) {
        Slot& slot = m_Slots[i];
        slot.result = results[i];
        // The device query of an issued slot did not survive the save.
        slot.state = states[i] == STATE_ISSUED      ? STATE_REQUESTED
                     : states[i] == STATE_REQUESTED ? STATE_REQUESTED
                                                    : STATE_IDLE;
        SafeReleaseDeviceResource(slot.query);
    }
}

// ---------------------------------------------------------------------------
// The world's queries

OcclusionQuery* BaseWorld::CreateOcclusionQuery(const Vector3& position, float size)
{
    OcclusionQuery* query = OcclusionQuery::Make(this, position, size);
    if (!query)
        return nullptr;
    if (!m_OcclusionQueries.Insert(query)) {
        query->m_pWorld = nullptr;
        query->Destroy();
        return nullptr;
    }
    return query;
}

void BaseWorld::DestroyOcclusionQueries()
{
    while (m_OcclusionQueries.Count())
        m_OcclusionQueries[m_OcclusionQueries.Count() - 1]->Destroy();
}

void BaseWorld::RenderOcclusionQueries(Pipeline* pipeline, uint view)
{
    if (!m_OcclusionQueries.Count())
        return;
    MaterialSystem* materials = GetMaterialSystem();
    auto* common =
        materials ? dynamic_cast<MatEngineCommon*>(materials->FindMaterialClass(CStr(MatEngineCommon::NAME))) : nullptr;
    Renderer* r = g_pRender;
    if (!common || !r)
        return;

    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    r->SetPixelShaderConstantF(2, red, 1);
    r->SetPixelShader(common->GetColorPS());
    r->SetVertexShader(common->GetOcclusionVS());
    r->SetVertexDeclaration(common->GetOcclusionDeclaration());

    const Matrix44& viewProjection = materials->GetMatrix(MV_PROJECTVIEW_MATRIX);
    r->SetVertexShaderConstantF(16, &viewProjection[0][0], 4);
    const Matrix34& view34 = materials->GetMatrix34(MV_VIEWTRANS_MATRIX);
    float viewRows[3][4];
    for (uint i = 0; i < 3; ++i) {
        for (uint j = 0; j < 3; ++j)
            viewRows[i][j] = view34.m[i][j];
        viewRows[i][3] = 0.0f;
    }
    SendRows(r, 20, viewRows, 3);

    r->SetRenderState(plat::gfx9::RS_COLORWRITEENABLE, 0);
    r->SetDepthStencilState(DEPTHSTENCIL_TEST, r->GetStencilRef());
    r->SetRenderState(plat::gfx9::RS_FILLMODE, kFillSolid);
    r->SetBlendState(0, false);
    r->SetRenderState(plat::gfx9::RS_ALPHATESTENABLE, 0);
    r->SetRenderState(plat::gfx9::RS_CULLMODE, plat::gfx9::CULL_NONE);
    r->SetRenderState(plat::gfx9::RS_POINTSPRITEENABLE, 0);
    materials->SetDepthBias(0.0f);

    VertexBuffer* corners = SquareBuffer(pipeline ? pipeline->GetStaticCache() : nullptr);
    // Without the corners nothing is drawn: the slots stay requested.
    if (corners) {
        r->SetStreamSource(0, corners, g_Square.GetOffset(), kCornerStride);
        for (OcclusionQuery* query : m_OcclusionQueries)
            if (query->NeedUpdate(view))
                query->Update(view);
    }

    r->SetRenderState(plat::gfx9::RS_COLORWRITEENABLE, kColorWritesAll);
}

} // namespace qlr
