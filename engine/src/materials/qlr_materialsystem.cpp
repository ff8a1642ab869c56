// The material system's global variables, frame calls, view stacks, device
// helpers and render-target cache.
#include "materials/qlr_materialsystem.h"

#include <algorithm>
#include <cstring>

#include "files/qlr_xml.h"
#include "core/qlr_logseam.h"
#include "materials/qlr_material.h"
#include "materials/qlr_supershader.h"
#include "render/qlr_colortextures.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendrendertarget.h"

namespace qlr {

namespace {

MaterialSystem* s_pCurrent = nullptr;

struct VariableDecl {
    const char* name;
    MaterialVariableType type;
};

const VariableDecl s_Variables[MV_COUNT] = {
    {"MV_PROJECTVIEW_MATRIX", MVT_MATRIX},
    {"MV_PROJECT_MATRIX", MVT_MATRIX},
    {"MV_PROJECTTRANS_MATRIX", MVT_MATRIX},
    {"MV_VIEW_MATRIX", MVT_MATRIX},
    {"MV_VIEWTRANS_MATRIX", MVT_MATRIX},
    {"MV_BILLBOARD_MATRIX", MVT_MATRIX},
    {"MV_EYE_POS", MVT_VECTOR},
    {"MV_ASPECT", MVT_SCALAR},
    {"MV_NEARPLANE", MVT_SCALAR},
    {"MV_FARPLANE", MVT_SCALAR},
    {"MV_IDENTNORMAL_TEXTURE", MVT_TEXTURE},
    {"MV_IDENTNORMALDXT_TEXTURE", MVT_TEXTURE},
    {"MV_BLACK_TEXTURE", MVT_TEXTURE},
    {"MV_WHITE_TEXTURE", MVT_TEXTURE},
    {"MV_GRAY_TEXTURE", MVT_TEXTURE},
    {"MV_DEFAULT_SKY_TEXTURE", MVT_TEXTURE},
    {"MV_WHITE_CUBE_TEXTURE", MVT_TEXTURE},
    {"MV_TIME", MVT_SCALAR},
    {"MV_SHADOWVIEWPROJ_TRANS_MAT", MVT_MATRIX34},
    {"MV_SHADOWVIEWPROJ_TERRAIN_TRANS_MAT", MVT_MATRIX34},
    {"MV_SHADOW_MIN_DISTANCE", MVT_SCALAR},
    {"MV_SHADOW_MAX_DISTANCE", MVT_SCALAR},
    {"MV_SHADOWMAP_PARAMS", MVT_VECTOR},
    {"MV_CAMERA_MATRIX", MVT_MATRIX},
    {"MV_INVVIEW_MATRIX", MVT_MATRIX},
    {"MV_INVVIEWTRANS_MATRIX", MVT_MATRIX},
    {"MV_DEPTH_RANGE", MVT_SCALAR},
    {"MV_DEPTH_PARAMS", MVT_VECTOR},
    {"MV_TERRAIN_SHADOW", MVT_VECTOR},
    {"MV_TERRAIN_SHADOW_MAP", MVT_TEXTURE},
    {"MV_OBJECT_LOD_SCALE", MVT_SCALAR},
};

const Vector4 s_ZeroVector(0.0f, 0.0f, 0.0f, 0.0f);

Matrix44 Identity44()
{
    Matrix44 m;
    m.SetIdentity();
    return m;
}

Matrix34 Identity34()
{
    return Matrix34(Matrix43(true));
}

uint FloatBits(float f)
{
    uint bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

} // namespace

MaterialSystem* GetMaterialSystem()
{
    return s_pCurrent;
}

MaterialSystem* CreateMaterialSystem(Renderer* renderer, ScriptContext* script, bool flag)
{
    auto* system = new MaterialSystem(static_cast<IRenderer*>(renderer), flag, script);
    if (!system)
        s_pCurrent = nullptr;
    return system;
}

MaterialSystem::MaterialSystem(IRenderer* renderer, bool creationFlag, ScriptContext* script)
    : m_pRenderer(renderer), m_bCreationFlag(creationFlag)
{
    m_SpecialNames[0] = CStr("$renderview").Static().cstr();
    m_SpecialNames[1] = CStr("$rendertarget").Static().cstr();
    m_SpecialNames[2] = CStr("$nearestcube").Static().cstr();
    std::memset(m_Variables, 0, sizeof m_Variables);
    for (uint i = 0; i < MV_COUNT; ++i) {
        if (s_Variables[i].type == MVT_MATRIX)
            SetMatrix(i, Identity44());
        else if (s_Variables[i].type == MVT_MATRIX34) {
            SetMatrix34(i, 0, Identity34());
            SetMatrix34(i, 1, Identity34());
        }
    }
    SetScalar(MV_SHADOW_MIN_DISTANCE, 3500.0f);
    SetScalar(MV_SHADOW_MAX_DISTANCE, 6200.0f);
    SetScalar(MV_DEPTH_RANGE, 6400.0f);
    SetScalar(MV_ASPECT, 4.0f / 3.0f);
    SetScalar(MV_OBJECT_LOD_SCALE, 1.0f);
    if (m_pRenderer) {
        SetTexture(MV_BLACK_TEXTURE, GetColorTexture(FColor{0.0f, 0.0f, 0.0f, 0.0f}, 0));
        SetTexture(MV_WHITE_TEXTURE, GetColorTexture(FColor{1.0f, 1.0f, 1.0f, 1.0f}, 0));
        SetTexture(MV_GRAY_TEXTURE, GetColorTexture(FColor{0.5f, 0.5f, 0.5f, 0.5f}, 0));
        SetTexture(MV_IDENTNORMAL_TEXTURE, GetColorTexture(FColor{0.5f, 0.5f, 1.0f, 1.0f}, 0));
        SetTexture(MV_IDENTNORMALDXT_TEXTURE, GetColorTexture(FColor{1.0f, 0.5f, 0.5f, 1.0f}, 0));
        SetTexture(MV_DEFAULT_SKY_TEXTURE, GetColorTexture(FColor{0.5f, 0.5f, 0.5f, 1.0f}, 0x400));
        SetTexture(MV_WHITE_CUBE_TEXTURE, GetColorTexture(FColor{1.0f, 1.0f, 1.0f, 1.0f}, 0x400));
    }
    RegisterProperties(script);
    MemoryManager::RegisterFlushableObject(this);
    SetCurrent();
}

MaterialSystem::~MaterialSystem()
{
    Lock();
    MemoryManager::UnregisterFlushableObject(this);
    // The registry's own reference of every root.
    {
        Array<Material*> roots;
        for (Material* m : m_Materials)
            roots.Insert(m);
        for (Material* m : roots)
            m->Release();
    }
    if (m_Materials.Count()) {
        LogSeamText(4, "==== Material leaks ====");
        for (Material* root : m_Materials) {
            LogSeamF(4, "%s(%x)   %d", root->GetName() ? root->GetName() : "", root->GetCreationFlags(),
                     root->RefCount());
            for (Material* c = root->GetNextClone(); c; c = c->GetNextClone())
                LogSeamF(4, "   %s(%x)   %d", c->GetName() ? c->GetName() : "", c->GetCreationFlags(),
                         c->RefCount());
        }
    }
    // Leaked clones share their root's table: they go before their root.
    while (m_Materials.Count()) {
        Material* root = m_Materials[m_Materials.Count() - 1];
        while (Material* clone = root->GetNextClone()) {
            root->AddRef(); // the clone's release of its root must not destroy it
            delete clone;
            root->Unref();
        }
        delete root;
    }
    for (uint i = m_Classes.Count(); i-- > 0;)
        delete m_Classes[i];
    m_Classes.Clear();
    Unlock();
    // Super shaders still registered are released once, last address first;
    // one still held elsewhere is detached so that it never reaches this
    // registry again.
    Lock();
    while (m_SuperShaders.Count()) {
        ISuperShader* shader = m_SuperShaders[m_SuperShaders.Count() - 1];
        m_SuperShaders.Remove(shader);
        m_SuperShaderSet.Remove(shader);
        shader->SetOwner(nullptr);
        shader->Release();
    }
    Unlock();
    for (uint i = 0; i < MV_COUNT; ++i)
        if (m_Variables[i].texture)
            m_Variables[i].texture->Release();
    for (CachedTarget& t : m_Targets)
        if (t.target)
            t.target->Release();
    for (RenderViewTexture& v : m_RenderView)
        if (v.target)
            v.target->Release();
    if (s_pCurrent == this)
        s_pCurrent = nullptr;
}

void MaterialSystem::SetCurrent()
{
    s_pCurrent = this;
}

bool MaterialSystem::OnChangeSettings(TiXmlElement* settings)
{
    m_pSettings = settings;
    for (MaterialClass* cls : m_Classes)
        cls->OnChangeSettings(settings);
    return true;
}

void MaterialSystem::OnEvent(const Event& event)
{
    if (event.HasType(TYPEID_RELOADSHADERSEVENT))
        for (MaterialClass* cls : m_Classes)
            cls->OnReloadShaders();
}

// ---------------------------------------------------------------------------
// Global variables

const char* MaterialSystem::GetVariableName(uint index)
{
    return index < MV_COUNT ? s_Variables[index].name : nullptr;
}

MaterialVariableType MaterialSystem::GetVariableType(uint index)
{
    return index < MV_COUNT ? s_Variables[index].type : MVT_SCALAR;
}

uint MaterialSystem::FindVariable(const char* name)
{
    if (name)
        for (uint i = 0; i < MV_COUNT; ++i)
            if (std::strcmp(s_Variables[i].name, name) == 0)
                return i;
    return 0xFFFFFFFFu;
}

float MaterialSystem::GetScalar(uint index) const
{
    return index < MV_COUNT && s_Variables[index].type == MVT_SCALAR ? m_Variables[index].data[0] : 0.0f;
}

const Vector4& MaterialSystem::GetVector(uint index) const
{
    if (index < MV_COUNT && s_Variables[index].type == MVT_VECTOR)
        return *reinterpret_cast<const Vector4*>(m_Variables[index].data);
    return s_ZeroVector;
}

const Matrix44& MaterialSystem::GetMatrix(uint index) const
{
    static const Matrix44 identity = Identity44();
    if (index < MV_COUNT && s_Variables[index].type == MVT_MATRIX)
        return *reinterpret_cast<const Matrix44*>(m_Variables[index].data);
    return identity;
}

const Matrix34& MaterialSystem::GetMatrix34(uint index, uint element) const
{
    static const Matrix34 identity = Identity34();
    if (index < MV_COUNT && s_Variables[index].type == MVT_MATRIX34 && element < 2)
        return reinterpret_cast<const Matrix34*>(m_Variables[index].data)[element];
    return identity;
}

const Matrix34* MaterialSystem::GetMatrix34Array(uint index) const
{
    return &GetMatrix34(index, 0);
}

Texture* MaterialSystem::GetTexture(uint index) const
{
    return index < MV_COUNT && s_Variables[index].type == MVT_TEXTURE ? m_Variables[index].texture : nullptr;
}

void MaterialSystem::SetScalar(uint index, float value)
{
    if (index < MV_COUNT && s_Variables[index].type == MVT_SCALAR)
        m_Variables[index].data[0] = value;
}

void MaterialSystem::SetVector(uint index, const Vector4& value)
{
    if (index < MV_COUNT && s_Variables[index].type == MVT_VECTOR)
        std::memcpy(m_Variables[index].data, &value, sizeof value);
}

void MaterialSystem::SetMatrix(uint index, const Matrix44& value)
{
    if (index < MV_COUNT && s_Variables[index].type == MVT_MATRIX)
        std::memcpy(m_Variables[index].data, &value, sizeof value);
}

void MaterialSystem::SetMatrix34(uint index, uint element, const Matrix34& value)
{
    if (index < MV_COUNT && s_Variables[index].type == MVT_MATRIX34 && element < 2)
        std::memcpy(m_Variables[index].data + 12 * element, &value, sizeof value);
}

void MaterialSystem::SetTexture(uint index, Texture* texture)
{
    if (index >= MV_COUNT || s_Variables[index].type != MVT_TEXTURE || m_Variables[index].texture == texture)
        return;
    if (texture)
        texture->AddRef();
    if (m_Variables[index].texture)
        m_Variables[index].texture->Release();
    m_Variables[index].texture = texture;
}

// ---------------------------------------------------------------------------
// Materials, classes and the frame

Material* MaterialSystem::GetMaterial(CStr name)
{
    if (!name.cstr())
        return nullptr;
    Lock();
    Material* material = FindMaterial(name);
    if (!material) {
        material = new Material(this, name);
        if (material) {
            m_Materials.Insert(material);
            m_MaterialNames.Insert(CStr(material->GetName()), material);
            m_bMaterialsChanged = true;
        }
    }
    Unlock();
    return material;
}

void MaterialSystem::RemoveMaterial(Material* material)
{
    Lock();
    if (m_Materials.Remove(material) && m_MaterialNames.Find(CStr(material->GetName())) == material)
        m_MaterialNames.Remove(CStr(material->GetName()));
    Unlock();
}

Material* MaterialSystem::FindMaterial(CStr name)
{
    if (!name.cstr())
        return nullptr;
    Lock();
    Material* material = m_MaterialNames.Find(name);
    if (material)
        material->AddRef();
    Unlock();
    return material;
}

bool MaterialSystem::HasMaterial(CStr name)
{
    if (!name.cstr())
        return false;
    Lock();
    const bool found = m_MaterialNames.Find(name) != nullptr;
    Unlock();
    return found;
}

Material* MaterialSystem::FindMaterialClone(CStr name, uint creationFlags)
{
    if (!name.cstr())
        return nullptr;
    Lock();
    Material* root = m_MaterialNames.Find(name);
    Material* result = nullptr;
    if (root && !root->GetMaterialClass() && root->GetNumVariables() == 0) {
        root->AddRef();
        result = root;
    } else if (root) {
        MaterialDescription description;
        description.creationFlags = creationFlags;
        for (Material* m = root; m && !result; m = m->GetNextClone()) {
            MaterialClass* cls = m->GetMaterialClass();
            if (m->GetCreationFlags() == creationFlags && cls && !cls->IsAbstract() && cls->IsCompatible(description)) {
                m->AddRef();
                result = m;
            }
        }
        if (!result) {
            MaterialClass* rootClass = root->GetMaterialClass();
            MaterialClass* cls = FindCompatibleClass(&description, CStr(rootClass ? rootClass->GetName() : nullptr));
            if (cls && (result = root->CreateClone(creationFlags)) != nullptr) {
                result->SetMaterialClass(cls);
                result->Finalize();
            }
        }
    }
    Unlock();
    return result;
}

bool MaterialSystem::RegisterMaterialClass(MaterialClass* cls)
{
    if (!cls || cls->OnInit(m_pSettings) != 0)
        return false;
    m_Classes.Insert(cls);
    return true;
}

MaterialClass* MaterialSystem::FindMaterialClass(CStr name) const
{
    if (name.cstr())
        for (MaterialClass* cls : m_Classes)
            if (cls->GetName() && std::strcmp(cls->GetName(), name.cstr()) == 0)
                return cls;
    return nullptr;
}

MaterialClass* MaterialSystem::FindCompatibleClass(const MaterialDescription* description, CStr typeName) const
{
    for (MaterialClass* cls : m_Classes)
        if ((!typeName.cstr() || cls->HasType(typeName)) && cls->IsCompatible(*description))
            return cls;
    return nullptr;
}

void MaterialSystem::RenumberMaterials()
{
    Array<Material*> collected;
    for (Material* root : m_Materials) {
        if (!root->GetMaterialClass()) {
            root->SetSortID(0);
            continue;
        }
        for (Material* m = root; m; m = m->GetNextClone()) {
            const MaterialClass* cls = m->GetMaterialClass();
            if (!cls || cls->IsAbstract())
                m->SetSortID(0);
            else
                collected.Insert(m);
        }
    }
    Material** first = collected.GetData();
    std::sort(first, first + collected.Count(), [](const Material* a, const Material* b) {
        const MaterialClass* x = a->GetMaterialClass();
        const MaterialClass* y = b->GetMaterialClass();
        if (x != y)
            return std::less<const MaterialClass*>()(x, y);
        if (const int c = x->CompareMaterials(a, b))
            return c < 0;
        if (!a->GetName() || !b->GetName())
            return !a->GetName() && b->GetName();
        return std::strcmp(a->GetName(), b->GetName()) < 0;
    });
    for (uint i = 0; i < collected.Count(); ++i)
        collected[i]->SetSortID(i + 1);
    ++m_iSortVersion;
    m_bMaterialsChanged = false;
}

void MaterialSystem::BeginFrame(const Matrix43& camera, uint renderType)
{
    ++m_iFrame;
    m_iRenderType = renderType;
    if (m_bMaterialsChanged)
        RenumberMaterials();
    SetMatrix(MV_CAMERA_MATRIX, Matrix44(camera));
    SetVector(MV_EYE_POS, Vector4(camera.m[3], 1.0f));
    m_iCurrentRender = NO_RENDER;
    for (MaterialClass* cls : m_Classes)
        cls->BeginFrame();
}

void MaterialSystem::EndFrame()
{
    for (MaterialClass* cls : m_Classes)
        cls->EndFrame();
}

// ---------------------------------------------------------------------------
// Super shaders

uint MaterialSystem::SuperShaderTraits::Hash(const ISuperShader* s)
{
    return s->GetHashValue();
}

bool MaterialSystem::SuperShaderTraits::Equal(const ISuperShader* a, const ISuperShader* b)
{
    return a == b || a->Compare(b) == 0;
}

ISuperShader* MaterialSystem::CreateSuperShader(CStr name, ProfileType profile, const char* const* options,
                                                const char* const* defines)
{
    uint numOptions = 0;
    while (options && options[numOptions])
        ++numOptions;
    if (numOptions > ISuperShader::MAX_OPTIONS) {
        LogSeamF(4, "Super shader '%s': too many options (%u)", name.cstr() ? name.cstr() : "", numOptions);
        return nullptr;
    }
    auto* shader = new ISuperShader(name, profile);
    if (!shader)
        return nullptr;
    shader->AddDefines(defines);
    if (shader->GetDefines().Count() + numOptions > ISuperShader::MAX_DEFINES) {
        LogSeamF(4, "Super shader '%s': too many defines (%u)", name.cstr() ? name.cstr() : "",
                 shader->GetDefines().Count() + numOptions);
        shader->Release();
        return nullptr;
    }
    shader->SetOptions(options);
    Lock();
    ISuperShader* existing = m_SuperShaderSet.Find(shader);
    if (existing) {
        existing->AddRef();
        Unlock();
        shader->Release();
        return existing;
    }
    shader->SetOwner(this);
    m_SuperShaders.Insert(shader);
    m_SuperShaderSet.Insert(shader, shader);
    Unlock();
    return shader;
}

void MaterialSystem::RemoveSuperShader(ISuperShader* shader)
{
    Lock();
    if (m_SuperShaders.Remove(shader))
        m_SuperShaderSet.Remove(shader);
    Unlock();
}

// ---------------------------------------------------------------------------
// View stacks

bool MaterialSystem::PushView(float x, float y, float width, float height, const Matrix44& projection,
                              float nearPlane, float farPlane)
{
    if (m_iViews >= STACK_DEPTH)
        return false;
    m_Views[m_iViews++] = ViewEntry{x, y, width, height, projection, nearPlane, farPlane};
    ApplyView();
    return true;
}

void MaterialSystem::PopView()
{
    if (m_iViews == 0)
        return;
    --m_iViews;
    if (m_iViews > 0)
        ApplyView();
}

bool MaterialSystem::PushViewMatrix(const Matrix43& camera, const Matrix43& view)
{
    if (m_iViewMatrices >= STACK_DEPTH)
        return false;
    m_ViewMatrices[m_iViewMatrices++] = ViewMatrixEntry{camera, view};
    ApplyViewMatrix();
    return true;
}

void MaterialSystem::PopViewMatrix()
{
    if (m_iViewMatrices == 0)
        return;
    --m_iViewMatrices;
    if (m_iViewMatrices > 0)
        ApplyViewMatrix();
}

void MaterialSystem::ApplyView()
{
    const ViewEntry& v = m_Views[m_iViews - 1];
    SetMatrix(MV_PROJECT_MATRIX, v.projection);
    SetMatrix(MV_PROJECTTRANS_MATRIX, v.projection.Transpose());
    SetScalar(MV_NEARPLANE, v.nearPlane);
    SetScalar(MV_FARPLANE, v.farPlane);
    if (v.height > 0.0f)
        SetScalar(MV_ASPECT, v.width / v.height);
    const Matrix44 pv = GetMatrix(MV_VIEW_MATRIX) * v.projection;
    SetMatrix(MV_PROJECTVIEW_MATRIX, pv);
    if (m_pRenderer && m_pRenderer->GetDXDevice()) {
        RenderViewport viewport = m_pRenderer->GetViewport();
        viewport.x = static_cast<uint>(v.x);
        viewport.y = static_cast<uint>(v.y);
        viewport.width = static_cast<uint>(v.width);
        viewport.height = static_cast<uint>(v.height);
        m_pRenderer->SetViewport(viewport);
    }
}

void MaterialSystem::ApplyViewMatrix()
{
    const ViewMatrixEntry& e = m_ViewMatrices[m_iViewMatrices - 1];
    const Matrix44 view(e.view);
    SetMatrix(MV_CAMERA_MATRIX, Matrix44(e.camera));
    SetMatrix(MV_VIEW_MATRIX, view);
    SetMatrix(MV_VIEWTRANS_MATRIX, view.Transpose());
    SetMatrix(MV_INVVIEW_MATRIX, Matrix44(e.camera));
    SetMatrix(MV_INVVIEWTRANS_MATRIX, Matrix44(e.camera).Transpose());
    SetVector(MV_EYE_POS, Vector4(e.camera.m[3], 1.0f));
    SetMatrix(MV_PROJECTVIEW_MATRIX, view * GetMatrix(MV_PROJECT_MATRIX));
}

// ---------------------------------------------------------------------------
// Device helpers

void MaterialSystem::SetDepthBias(float bias)
{
    if (bias == m_fDepthBias)
        return;
    m_fDepthBias = bias;
    if (!m_pRenderer || !m_pRenderer->GetDXDevice())
        return;
    const float slope = bias == 0.0f ? 0.0f : (bias > 0.0f ? 1.0f : -1.0f);
    m_pRenderer->SetRenderState(plat::gfx9::RS_DEPTHBIAS, bias == 0.0f ? 0u : FloatBits(bias * 0.000001f));
    m_pRenderer->SetRenderState(plat::gfx9::RS_SLOPESCALEDEPTHBIAS, FloatBits(slope));
}

void MaterialSystem::DrawIndexedMesh(const IMesh* mesh, bool reset)
{
    if (m_pRenderer && m_pRenderer->GetDXDevice())
        m_pRenderer->DrawIndexedPrimitive(mesh->primitiveType, mesh->baseVertex, 0, static_cast<uint>(mesh->vertexCount),
                                          static_cast<uint>(mesh->startIndex), static_cast<uint>(mesh->primitiveCount));
    if (reset)
        DirtyCurrentRender();
}

void MaterialSystem::DrawMesh(const IMesh* mesh, bool reset)
{
    if (m_pRenderer && m_pRenderer->GetDXDevice())
        m_pRenderer->DrawPrimitive(mesh->primitiveType, static_cast<uint>(mesh->baseVertex),
                                   static_cast<uint>(mesh->primitiveCount));
    if (reset)
        DirtyCurrentRender();
}

void MaterialSystem::DrawIndexedInstancedMesh(const IMesh* mesh, uint instances, bool reset)
{
    if (m_pRenderer && m_pRenderer->GetDXDevice())
        m_pRenderer->SetStreamSourceFreqOp(0, 0x40000000u, instances);
    DrawIndexedMesh(mesh, reset);
}

void MaterialSystem::DrawInstancedMesh(const IMesh* mesh, uint instances, bool reset)
{
    if (m_pRenderer && m_pRenderer->GetDXDevice())
        m_pRenderer->SetStreamSourceFreqOp(0, 0x40000000u, instances);
    DrawMesh(mesh, reset);
}

Texture* MaterialSystem::GetColorTexture(const FColor& color, uint flags)
{
    return qlr::GetColorTexture(m_pRenderer, color.r, color.g, color.b, color.a, flags & 0x500u);
}

// ---------------------------------------------------------------------------
// Render targets

RenderTarget* MaterialSystem::LendRenderTarget(uint width, uint height, uint colorFormat, uint depthFormat,
                                               uint multisample, uint* handle)
{
    *handle = 0xFFFFFFFFu;
    for (uint i = 0; i < m_Targets.Count(); ++i) {
        CachedTarget& t = m_Targets[i];
        if (!t.lent && t.width == width && t.height == height && t.colorFormat == colorFormat &&
            t.depthFormat == depthFormat && t.multisample == multisample) {
            t.lent = true;
            *handle = i;
            return t.target;
        }
    }
    if (!m_pRenderer || width == 0 || height == 0)
        return nullptr;
    RenderTarget* target = m_pRenderer->CreateRenderTarget(width, height, colorFormat, depthFormat, multisample,
                                                           RTUSAGE_RENDERTARGET, 0, 0, CStr("RTCache"));
    if (!target)
        return nullptr;
    *handle = static_cast<uint>(m_Targets.Insert(CachedTarget{target, width, height, colorFormat, depthFormat,
                                                              multisample, true}));
    return target;
}

void MaterialSystem::ReturnRenderTarget(uint handle)
{
    if (handle < m_Targets.Count())
        m_Targets[handle].lent = false;
}

Texture* MaterialSystem::GetRenderViewTexture()
{
    if (!m_pRenderer || !m_pRenderer->GetDXDevice())
        return nullptr;
    if (m_iRenderViewFrame == m_iFrame && m_pFrameRenderView)
        return m_pFrameRenderView;
    const uint width = m_pRenderer->GetTargetWidth();
    const uint height = m_pRenderer->GetTargetHeight();
    if (width == 0 || height == 0)
        return nullptr;
    RenderViewTexture* slot = nullptr;
    for (RenderViewTexture& v : m_RenderView)
        if (v.target && v.target->GetWidth() == width && v.target->GetHeight() == height)
            slot = &v;
    if (!slot) {
        slot = &m_RenderView[0];
        for (RenderViewTexture& v : m_RenderView) {
            if (!v.target) {
                slot = &v;
                break;
            }
            if (v.lastUse < slot->lastUse)
                slot = &v;
        }
        if (slot->target)
            slot->target->Release();
        slot->target = m_pRenderer->CreateRenderTarget(width, height, plat::gfx9::FMT_A8R8G8B8, 0, 0,
                                                       RTUSAGE_RENDERTARGET, 0, 0, CStr("RenderView"));
        if (!slot->target)
            return nullptr;
    }
    slot->lastUse = m_iFrame;
    plat::gfx9::Surface* source = m_pRenderer->GetRenderTargetSurface(0);
    if (source) {
        if (plat::gfx9::Surface* dest = slot->target->GetSurface())
            m_pRenderer->GetDXDevice()->StretchRect(source, nullptr, dest, nullptr, 0);
        source->Release();
    }
    m_pFrameRenderView = slot->target;
    m_iRenderViewFrame = m_iFrame;
    return m_pFrameRenderView;
}

} // namespace qlr
