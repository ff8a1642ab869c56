#include "standins/qlr_materialstandin.h"

#include <new>

#include <cstring>

#include "common/qlr_refcount.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendshader.h"

namespace qlr {

namespace {

template <class T> int Order(T a, T b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

int CompareWords(const RenderTargetKey* x, const RenderTargetKey* y, bool withSlot)
{
    int r;
    if ((r = Order(x->width, y->width)) || (r = Order(x->height, y->height)) ||
        (r = Order(x->colorFormat, y->colorFormat)) || (r = Order(x->depthFormat, y->depthFormat)) ||
        (r = Order(x->multisample, y->multisample)) || (r = Order(x->param1, y->param1)) ||
        (r = Order(x->param2, y->param2)))
        return r;
    return withSlot ? Order(x->slot, y->slot) : 0;
}

} // namespace

int CompareRenderTargetKey(const RenderTargetKey* x, const RenderTargetKey* y)
{
    return CompareWords(x, y, true);
}

int CompareRenderTargetDesc(const RenderTargetKey* x, const RenderTargetKey* y)
{
    return CompareWords(x, y, false);
}

bool RenderTargetKeyGreater(const RenderTargetKey* x, const RenderTargetKey* y)
{
    return CompareRenderTargetKey(x, y) == 1;
}

bool RenderTargetKeyEqual(const RenderTargetKey* x, const RenderTargetKey* y)
{
    return CompareRenderTargetKey(x, y) == 0;
}

int CompareFloatKey(const FloatKey* x, const FloatKey* y)
{
    if (x->value != y->value)
        return x->value < y->value ? -1 : 1;
    for (int i = 0; i < 4; ++i) {
        const double a = x->f[i];
        const double b = y->f[i];
        if (a < b)
            return -1;
        if (a > b)
            return 1;
    }
    return 0;
}

bool FloatKeyGreater(const FloatKey* x, const FloatKey* y)
{
    return CompareFloatKey(x, y) == 1;
}

bool FloatKeyEqual(const FloatKey* x, const FloatKey* y)
{
    return CompareFloatKey(x, y) == 0;
}

MaterialSystemRecord::~MaterialSystemRecord()
{
    if (reference) {
        reference->Release();
        reference = nullptr;
    }
}

void InitMaterialSystemRecord(MaterialSystemRecord* record)
{
    record->first = nullptr;
    record->second = nullptr;
    record->reference = nullptr;
}

void InitRenderTargetCacheSlot(RenderTargetCacheSlot* slot)
{
    slot->lastUseLow = 0;
    slot->lastUseHigh = 0;
    slot->useCount = 0;
    slot->target = nullptr;
}

void InitMaterialMatrixRecord(MaterialMatrixRecord* record)
{
    for (uint& w : record->lead)
        w = 0;
    for (int i = 0; i < 16; ++i)
        record->matrix[i] = i % 5 == 0 ? 1.0f : 0.0f;
    for (uint& w : record->tail)
        w = 0;
}

void FreeMaterialSystemBlock(void* block)
{
    MemoryManager::Free(block);
}

StandInMaterialSystem::StandInMaterialSystem(bool creationFlag) : m_bCreationFlag(creationFlag)
{
    for (MaterialSystemRecord& record : m_Records)
        InitMaterialSystemRecord(&record);
    for (RenderTargetCacheSlot& slot : m_CacheSlots)
        InitRenderTargetCacheSlot(&slot);
    InitMaterialMatrixRecord(&m_MatrixRecord);
    m_StaticRecords[0] = &m_Records[0];
    m_StaticRecords[1] = &m_CacheSlots[0];
    m_StaticRecords[2] = &m_MatrixRecord;
    m_StaticRecords[3] = &m_Materials;
    m_Projection.SetIdentity();
    m_View = Matrix34(Matrix43(true));
    g_pMaterialSystem = this;
    // The constructor's last store.
    m_pStaticTable = m_StaticRecords;
}

StandInMaterialSystem::~StandInMaterialSystem()
{
    if (g_pMaterialSystem == this)
        g_pMaterialSystem = nullptr;
    for (StandInMaterialClass* cls : m_Classes)
        delete cls;
    for (RenderTargetCacheSlot& slot : m_CacheSlots) {
        if (slot.target)
            slot.target->Release();
        slot.target = nullptr;
    }
}

StandInMaterialSystem* g_pMaterialSystem = nullptr;

StandInMaterialClass::StandInMaterialClass(const char* name, Renderer* renderer) : m_pName(name)
{
    if (!renderer)
        return;
    VertexDeclaration declaration;
    declaration.Append(0, DECLTYPE_FLOAT3, DECLUSAGE_POSITION, 0);
    declaration.End();
    m_iDeclaration = renderer->CreateVertexDeclaration(declaration);
    const Define perspective("PERSPECTIVE");
    m_pVertexShaders[0] = renderer->GetVShader(CStr("vs_enginecommon"), PROFILE_VS_3_0, nullptr, 0);
    m_pVertexShaders[1] = renderer->GetVShader(CStr("vs_enginecommon"), PROFILE_VS_3_0, &perspective, 1);
    m_pPixelShader = renderer->GetPShader(CStr("ps_enginecommon"), PROFILE_PS_3_0, nullptr, 0);
}

StandInMaterialClass::~StandInMaterialClass()
{
    for (VertexShader* shader : m_pVertexShaders)
        if (shader)
            shader->Release();
    if (m_pPixelShader)
        m_pPixelShader->Release();
}

StandInMaterialClass* StandInMaterialSystem::FindMaterialClass(const char* name)
{
    if (!name)
        return nullptr;
    for (StandInMaterialClass* cls : m_Classes)
        if (std::strcmp(cls->GetName(), name) == 0)
            return cls;
    if (std::strcmp(name, StandInMaterialClass::ENGINE_COMMON) != 0 || !g_pRender)
        return nullptr;
    auto* cls = new StandInMaterialClass(StandInMaterialClass::ENGINE_COMMON, g_pRender);
    return AddMaterialClass(cls) ? cls : nullptr;
}

bool StandInMaterialSystem::AddMaterialClass(StandInMaterialClass* cls)
{
    if (!cls)
        return false;
    for (StandInMaterialClass* other : m_Classes)
        if (std::strcmp(other->GetName(), cls->GetName()) == 0) {
            delete cls;
            return false;
        }
    if (m_Classes.Insert(cls) < 0) {
        delete cls;
        return false;
    }
    return true;
}

void StandInMaterialSystem::SetDepthBias(float bias)
{
    if (bias == m_fDepthBias)
        return;
    m_fDepthBias = bias;
    if (!g_pRender || !g_pRender->GetDXDevice())
        return;
    uint bits;
    std::memcpy(&bits, &bias, sizeof bits);
    g_pRender->SetRenderState(plat::gfx9::RS_DEPTHBIAS, bits);
    g_pRender->SetRenderState(plat::gfx9::RS_SLOPESCALEDEPTHBIAS, bits);
}

void StandInMaterialSystem::SetCamera(const Matrix44& projection, const Matrix34& view)
{
    m_Projection = projection;
    m_View = view;
}

StandInMaterialSystem* CreateStandInMaterialSystem(bool creationFlag)
{
    void* block = MemoryManager::Alloc(static_cast<uint>(sizeof(StandInMaterialSystem)));
    if (!block)
        return nullptr;
    try {
        return ::new (block) StandInMaterialSystem(creationFlag);
    } catch (...) {
        FreeMaterialSystemBlock(block);
        throw;
    }
}

} // namespace qlr
