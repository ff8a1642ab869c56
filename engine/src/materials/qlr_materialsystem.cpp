// The material system's global variables, registries, frame calls, view
// stacks, culling and depth bias.
#include "materials/qlr_materialsystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>
#if defined(__SSE2__)
#include <xmmintrin.h>
#include <emmintrin.h>
#endif

#include "files/qlr_xml.h"
#include "core/qlr_logseam.h"
#include "materials/qlr_material.h"
#include "materials/qlr_supershader.h"
#include "core/qlr_timer.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendrendertarget.h"
#include "render/qlr_texture.h"

namespace qlr {

namespace {

MaterialSystem* s_pCurrent = nullptr;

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
    void* block = MemoryManager::Alloc(static_cast<uint>(sizeof(IMaterialSystem)));
    if (!block) {
        s_pCurrent = nullptr;
        return nullptr;
    }
    try {
        return ::new (block) IMaterialSystem(static_cast<IRenderer*>(renderer), flag, script);
    } catch (...) {
        FreeMaterialSystemBlock(block);
        s_pCurrent = nullptr;
        throw;
    }
}

MaterialSystem::MaterialSystem(IRenderer* renderer) : m_pRenderer(renderer) {}

MaterialSystem::~MaterialSystem()
{
    for (size_t i = m_Textures.size(); i-- > 0;)
        if (m_Textures[i])
            m_Textures[i]->Release();
    m_Textures.clear();
    MemoryManager::Free(m_pUpdateScratch);
    if (s_pCurrent == this)
        s_pCurrent = nullptr;
}

void MaterialSystem::SetCurrent()
{
    s_pCurrent = this;
}

void MaterialSystem::Lock() const
{
    static_cast<const IMaterialSystem*>(this)->Lock();
}

void MaterialSystem::Unlock() const
{
    static_cast<const IMaterialSystem*>(this)->Unlock();
}

uint MaterialSystem::GetFrameNumber() const
{
    return static_cast<const IMaterialSystem*>(this)->GetFrameNumber();
}

uint MaterialSystem::GetFilterWord(uint slot) const
{
    return static_cast<const IMaterialSystem*>(this)->GetFilterWord(slot);
}

const char* MaterialSystem::GetSpecialName(uint i) const
{
    return static_cast<const IMaterialSystem*>(this)->GetSpecialName(i);
}

void MaterialSystem::RemoveSuperShader(ISuperShader* shader)
{
    static_cast<IMaterialSystem*>(this)->RemoveSuperShader(shader);
}

float MaterialSystem::GetDepthBias() const
{
    return static_cast<const IMaterialSystem*>(this)->GetDepthBias();
}

IMaterialSystem::IMaterialSystem(IRenderer* renderer, bool creationFlag, ScriptContext* script)
    : MaterialSystem(renderer), m_bCreationFlag(creationFlag)
{
    m_SpecialNames[0] = CStr("$renderview").Static().cstr();
    m_SpecialNames[1] = CStr("$rendertarget").Static().cstr();
    m_SpecialNames[2] = CStr("$nearestcube").Static().cstr();
    for (const MaterialVariableDecl& v : kMaterialVariables)
        AddVariable(CStr(v.name), v.type, v.count);
    SetTexture(MV_IDENTNORMAL_TEXTURE, GetColorTexture(FColor{0.5f, 0.5f, 1.0f, 1.0f}, 0));
    SetTexture(MV_IDENTNORMALDXT_TEXTURE, GetColorTexture(FColor{0.0f, 0.5f, 0.0f, 0.5f}, 0));
    SetTexture(MV_BLACK_TEXTURE, GetColorTexture(FColor{0.0f, 0.0f, 0.0f, 1.0f}, 0));
    SetTexture(MV_WHITE_TEXTURE, GetColorTexture(FColor{1.0f, 1.0f, 1.0f, 1.0f}, 0));
    SetTexture(MV_GRAY_TEXTURE, GetColorTexture(FColor{0.5f, 0.5f, 0.5f, 1.0f}, 0));
    SetTexture(MV_DEFAULT_SKY_TEXTURE, GetColorTexture(FColor{0.13f, 0.64f, 0.7f, 0.0f}, 0x400));
    SetTexture(MV_WHITE_CUBE_TEXTURE, GetColorTexture(FColor{1.0f, 1.0f, 1.0f, 1.0f}, 0x400));
    const float minDistance = 3500.0f;
    const float maxDistance = 6200.0f;
    SetScalar(MV_SHADOW_MIN_DISTANCE, minDistance);
    SetScalar(MV_SHADOW_MAX_DISTANCE, maxDistance);
    const float scale = 1.0f / (maxDistance / 4096.0f - minDistance / 4096.0f);
    SetVector(MV_SHADOWMAP_PARAMS, Vector4(scale, -(minDistance / 4096.0f) * scale, 0.0f, 0.0f));
    SetVector(MV_TERRAIN_SHADOW, Vector4(0.0f, 0.0f, 0.0f, 0.0f));
    // The terrain's shadow map starts as the black texture.
    SetTexture(MV_TERRAIN_SHADOW_MAP, GetTexture(MV_BLACK_TEXTURE));
    SetScalar(MV_OBJECT_LOD_SCALE, 1.0f);
    for (ViewEntry& v : m_Views)
        v = ViewEntry{0, 0, 0, 0, Identity44(), 0.0f, 0.0f};
    for (CameraEntry& c : m_Cameras)
        c = CameraEntry{Matrix43(true), Matrix43(true)};
    m_bComplete = m_SpecialNames[0] && m_SpecialNames[1] && m_SpecialNames[2];
    if (!RegisterProperties(script))
        m_bComplete = false;
    m_StaticTable[0] = m_Copies;
    m_StaticTable[1] = m_TargetSlots;
    m_StaticTable[2] = &m_Materials;
    m_StaticTable[3] = &m_Classes;
    MemoryManager::RegisterFlushableObject(this);
    SetCurrent();
}

IMaterialSystem::~IMaterialSystem()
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
    ReleaseCaches();
}

void IMaterialSystem::OnEvent(const Event& event)
{
    if (event.HasType(TYPEID_RELOADSHADERSEVENT))
        for (MaterialClass* cls : m_Classes)
            cls->OnReloadShaders();
}

// ---------------------------------------------------------------------------
// Global variables

uint MaterialSystem::AddVariable(CStr name, DataVarType type, uint count)
{
    if (!name.cstr() || !*name.cstr())
        return 0xFFFFFFFFu;
    const uint existing = GetVariableIndex(name);
    if (existing != 0xFFFFFFFFu)
        return existing;
    if (count == 0)
        return 0xFFFFFFFFu;
    uint slot;
    switch (type) {
    case DVT_FLOAT:
        slot = static_cast<uint>(m_Floats.size());
        m_Floats.resize(m_Floats.size() + count, 0.0f);
        break;
    case DVT_VECTOR:
    case DVT_COLOR:
        slot = static_cast<uint>(m_Vectors.size());
        m_Vectors.resize(m_Vectors.size() + count, Vector4(0.0f, 0.0f, 0.0f, 0.0f));
        break;
    case DVT_MATRIX:
        slot = static_cast<uint>(m_Matrices.size());
        m_Matrices.resize(m_Matrices.size() + count, Identity44());
        break;
    case DVT_UNNAMED_6:
        slot = static_cast<uint>(m_Matrices34.size());
        m_Matrices34.resize(m_Matrices34.size() + count, Identity34());
        break;
    case DVT_INT:
    case DVT_BOOL:
        slot = static_cast<uint>(m_Integers.size());
        m_Integers.resize(m_Integers.size() + count, 0);
        break;
    case DVT_TEXTURE:
        slot = static_cast<uint>(m_Textures.size());
        m_Textures.resize(m_Textures.size() + count, nullptr);
        break;
    default:
        return 0xFFFFFFFFu;
    }
    VariableDesc desc;
    desc.type = type;
    desc.count = count;
    desc.pooled = name.Static().cstr();
    if (!desc.pooled)
        desc.copy = name.cstr();
    m_VariableDescs.push_back(std::move(desc));
    m_VariableSlots.push_back(slot);
    return static_cast<uint>(m_VariableDescs.size() - 1);
}

uint MaterialSystem::GetVariableIndex(CStr name) const
{
    if (name.cstr())
        for (size_t i = 0; i < m_VariableDescs.size(); ++i)
            if (std::strcmp(m_VariableDescs[i].Name(), name.cstr()) == 0)
                return static_cast<uint>(i);
    return 0xFFFFFFFFu;
}

const char* MaterialSystem::GetVariableName(uint index) const
{
    return index < m_VariableDescs.size() ? m_VariableDescs[index].Name() : nullptr;
}

DataVarType MaterialSystem::GetVariableType(uint index) const
{
    return index < m_VariableDescs.size() ? m_VariableDescs[index].type : DVT_UNKNOWN;
}

uint MaterialSystem::GetVariableCount(uint index) const
{
    return index < m_VariableDescs.size() ? m_VariableDescs[index].count : 0;
}

template <class T>
T* MaterialSystem::Element(std::vector<T>& storage, uint index, DataVarType a, DataVarType b, uint element)
{
    return const_cast<T*>(std::as_const(*this).Element(std::as_const(storage), index, a, b, element));
}

template <class T>
const T* MaterialSystem::Element(const std::vector<T>& storage, uint index, DataVarType a, DataVarType b,
                                 uint element) const
{
    if (index >= m_VariableDescs.size())
        return nullptr;
    const VariableDesc& desc = m_VariableDescs[index];
    if ((desc.type != a && desc.type != b) || element >= desc.count)
        return nullptr;
    return &storage[m_VariableSlots[index] + element];
}

float MaterialSystem::GetScalar(uint index) const
{
    const float* v = Element(m_Floats, index, DVT_FLOAT, DVT_FLOAT, 0);
    return v ? *v : 0.0f;
}

int MaterialSystem::GetInteger(uint index) const
{
    const int* v = Element(m_Integers, index, DVT_INT, DVT_BOOL, 0);
    return v ? *v : 0;
}

const Vector4& MaterialSystem::GetVector(uint index) const
{
    const Vector4* v = Element(m_Vectors, index, DVT_VECTOR, DVT_COLOR, 0);
    return v ? *v : s_ZeroVector;
}

const Matrix44& MaterialSystem::GetMatrix(uint index) const
{
    static const Matrix44 identity = Identity44();
    const Matrix44* v = Element(m_Matrices, index, DVT_MATRIX, DVT_MATRIX, 0);
    return v ? *v : identity;
}

const Matrix34& MaterialSystem::GetMatrix34(uint index) const
{
    return *GetMatrix34Array(index);
}

const Matrix34* MaterialSystem::GetMatrix34Array(uint index) const
{
    static const Matrix34 identity = Identity34();
    const Matrix34* v = Element(m_Matrices34, index, DVT_UNNAMED_6, DVT_UNNAMED_6, 0);
    return v ? v : &identity;
}

Texture* MaterialSystem::GetTexture(uint index) const
{
    Texture* const* v = Element(m_Textures, index, DVT_TEXTURE, DVT_TEXTURE, 0);
    return v ? *v : nullptr;
}

void MaterialSystem::SetScalar(uint index, float value)
{
    if (float* v = Element(m_Floats, index, DVT_FLOAT, DVT_FLOAT, 0))
        *v = value;
}

void MaterialSystem::SetInteger(uint index, int value)
{
    if (int* v = Element(m_Integers, index, DVT_INT, DVT_BOOL, 0))
        *v = value;
}

void MaterialSystem::SetVector(uint index, const Vector4& value)
{
    if (Vector4* v = Element(m_Vectors, index, DVT_VECTOR, DVT_COLOR, 0))
        *v = value;
}

void MaterialSystem::SetMatrix(uint index, const Matrix44& value, uint element)
{
    if (Matrix44* v = Element(m_Matrices, index, DVT_MATRIX, DVT_MATRIX, element))
        *v = value;
}

void MaterialSystem::SetMatrix34(uint index, const Matrix34& value, uint element)
{
    if (Matrix34* v = Element(m_Matrices34, index, DVT_UNNAMED_6, DVT_UNNAMED_6, element))
        *v = value;
}

void MaterialSystem::SetTexture(uint index, Texture* texture)
{
    Texture** v = Element(m_Textures, index, DVT_TEXTURE, DVT_TEXTURE, 0);
    if (!v || *v == texture)
        return;
    if (texture)
        texture->AddRef();
    if (*v)
        (*v)->Release();
    *v = texture;
}

// ---------------------------------------------------------------------------
// Materials, classes and the frame

Material* IMaterialSystem::GetMaterial(CStr name)
{
    if (!name.cstr())
        return nullptr;
    const HashedMaterialName key(name);
    Lock();
    Material* material = m_MaterialNames.Find(key);
    if (material)
        material->AddRef();
    else
        material = CreateMaterial(key);
    Unlock();
    return material;
}

Material* IMaterialSystem::CreateMaterial(const HashedMaterialName& name)
{
    auto* material = new Material(this, name.Name());
    if (!material)
        return nullptr;
    // A name, entry or map slot that memory refused: no material (its
    // release takes back what was entered).
    const char* kept = material->GetName();
    if (!kept || std::strcmp(kept, name.text) != 0 || !m_Materials.Insert(material) ||
        !m_MaterialNames.Insert(HashedMaterialName{kept, name.hash}, material)) {
        material->Release();
        return nullptr;
    }
    m_bMaterialsChanged = true;
    return material;
}

Material* IMaterialSystem::FindOrCreateMaterial(const HashedMaterialName& name)
{
    if (!name.text)
        return nullptr;
    Lock();
    Material* material = m_MaterialNames.Find(name);
    if (!material)
        material = CreateMaterial(name);
    Unlock();
    return material;
}

void IMaterialSystem::RemoveMaterial(Material* material)
{
    Lock();
    const HashedMaterialName key(CStr(material->GetName()));
    if (m_Materials.Remove(material) && m_MaterialNames.Find(key) == material)
        m_MaterialNames.Remove(key);
    Unlock();
}

Material* IMaterialSystem::FindMaterial(CStr name)
{
    if (!name.cstr())
        return nullptr;
    const HashedMaterialName key(name);
    Lock();
    Material* material = m_MaterialNames.Find(key);
    if (material)
        material->AddRef();
    Unlock();
    return material;
}

bool IMaterialSystem::HasMaterial(CStr name)
{
    return name.cstr() && HasMaterial(HashedMaterialName(name));
}

bool IMaterialSystem::HasMaterial(const HashedMaterialName& name)
{
    if (!name.text)
        return false;
    Lock();
    const bool found = m_MaterialNames.Find(name) != nullptr;
    Unlock();
    return found;
}

Material* IMaterialSystem::FindMaterialClone(CStr name, uint creationFlags)
{
    if (!name.cstr())
        return nullptr;
    Lock();
    Material* root = m_MaterialNames.Find(HashedMaterialName(name));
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

TiXmlElement* IMaterialSystem::GetSettingsRoot() const
{
    if (!m_pSettings)
        return nullptr;
    if (TiXmlDocument* document = m_pSettings->GetDocument())
        if (TiXmlElement* root = document->FirstChildElement())
            return root;
    // An element outside a document: its topmost element.
    TiXmlElement* root = m_pSettings;
    for (TiXmlNode* node = root->Parent(); node; node = node->Parent())
        if (TiXmlElement* element = node->ToElement())
            root = element;
    return root;
}

bool IMaterialSystem::RegisterMaterialClass(MaterialClass* cls)
{
    if (!cls || cls->OnInit(GetSettingsRoot()) != 0 || !cls->IsComplete())
        return false;
    return m_Classes.Insert(cls) >= 0;
}

MaterialClass* IMaterialSystem::FindMaterialClass(CStr name) const
{
    if (name.cstr())
        for (MaterialClass* cls : m_Classes)
            if (cls->GetName() && std::strcmp(cls->GetName(), name.cstr()) == 0)
                return cls;
    return nullptr;
}

MaterialClass* IMaterialSystem::FindCompatibleClass(const MaterialDescription* description, CStr typeName) const
{
    for (MaterialClass* cls : m_Classes)
        if ((!typeName.cstr() || cls->HasType(typeName)) && cls->IsCompatible(*description))
            return cls;
    return nullptr;
}

void IMaterialSystem::RenumberMaterials()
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

uint64 IMaterialSystem::ReadClock() const
{
    if (m_Clock)
        return m_Clock();
    return static_cast<uint64>(Timer::GetTime(1000));
}

void IMaterialSystem::OnBeginFrame()
{
    SetScalar(MV_TIME, static_cast<float>(static_cast<double>(ReadClock()) * 0.001));
}

Matrix43 IMaterialSystem::ViewFromCamera(const Matrix43& camera)
{
    const Vector3& a = camera.m[0];
    const Vector3& b = camera.m[1];
    const Vector3& c = camera.m[2];
    const Vector3& p = camera.m[3];
    const Vector3 a2(a.x, a.y, -a.z);
    const Vector3 b2(b.x, b.y, -b.z);
    const Vector3 c2(c.x, c.y, -c.z);
    auto dot = [](const Vector3& u, const Vector3& v) { return u.x * v.x + u.y * v.y + u.z * v.z; };
    return Matrix43(-b.x, -c.x, a.x, -b.y, -c.y, a.y, b.z, c.z, -a.z, dot(p, b2), dot(p, c2), -dot(p, a2));
}

void IMaterialSystem::BeginFrame(const Matrix43& camera, uint renderType)
{
    m_iFrameTime = ReadClock();
    PrepareFrame();
    m_bInvertCulling = false;
    m_iRenderType = renderType;
    if (m_bMaterialsChanged)
        RenumberMaterials();
    ++m_iFrame;
    // A new frame draws a new image: the screen copies are stale.
    DirtyCurrentRender();
    m_Cameras[m_iCameras].camera = camera;
    m_Cameras[m_iCameras].view = ViewFromCamera(camera);
    ApplyCamera();
    SetDepthBias(0.0f);
    IRenderer* device = m_pRenderer && m_pRenderer->GetDXDevice() ? m_pRenderer : nullptr;
    if (device) {
        if (renderType <= 6) {
            device->SetDepthStencilState(2, 0);
            device->SetRenderState(plat::gfx9::RS_FILLMODE, plat::gfx9::FILL_SOLID);
        }
        device->SetRenderState(plat::gfx9::RS_COLORWRITEENABLE, 0xF);
    }
    if (renderType == 3) {
        m_bInvertCulling = true;
    } else if (renderType == 101 && device) {
        device->SetDepthStencilState(0, 0);
        device->SetRenderState(plat::gfx9::RS_FILLMODE, plat::gfx9::FILL_WIREFRAME);
        // Off, and remembered as unknown: the next blend state is sent.
        device->SetBlendState(0, false);
        device->SetRenderState(plat::gfx9::RS_ALPHATESTENABLE, 0);
        device->SetRenderState(plat::gfx9::RS_CULLMODE, plat::gfx9::CULL_NONE);
    }
    if (device) {
        uint bias = 0;
        device->GetRenderState(plat::gfx9::RS_DEPTHBIAS, &bias);
        if (bias != 0)
            device->SetRenderState(plat::gfx9::RS_DEPTHBIAS, 0);
    }
    for (MaterialClass* cls : m_Classes)
        cls->BeginFrame();
}

void IMaterialSystem::EndFrame()
{
    ++m_iFramesEnded;
    for (MaterialClass* cls : m_Classes)
        cls->EndFrame();
}

// ---------------------------------------------------------------------------
// Super shaders

uint IMaterialSystem::SuperShaderTraits::Hash(const ISuperShader* s)
{
    return s->GetHashValue();
}

bool IMaterialSystem::SuperShaderTraits::Equal(const ISuperShader* a, const ISuperShader* b)
{
    return a == b || a->Compare(b) == 0;
}

ISuperShader* IMaterialSystem::CreateSuperShader(CStr name, ProfileType profile, const char* const* options,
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

void IMaterialSystem::RemoveSuperShader(ISuperShader* shader)
{
    Lock();
    if (m_SuperShaders.Remove(shader))
        m_SuperShaderSet.Remove(shader);
    Unlock();
}

// ---------------------------------------------------------------------------
// View stacks

bool IMaterialSystem::PushProjection(int x, int y, int width, int height, const Matrix44& projection,
                                    float nearPlane, float farPlane)
{
    if (m_iViews + 1 >= STACK_DEPTH)
        return false;
    ++m_iViews;
    m_Views[m_iViews] = ViewEntry{x, y, width, height, projection, nearPlane, farPlane};
    ApplyProjection();
    return true;
}

void IMaterialSystem::PopProjection()
{
    // A pop without a push would read before the stack: nothing to restore.
    if (m_iViews == 0)
        return;
    --m_iViews;
    ApplyProjection();
}

bool IMaterialSystem::PushCamera(const Matrix43& camera, const Matrix43& view)
{
    if (m_iCameras + 1 >= STACK_DEPTH)
        return false;
    ++m_iCameras;
    m_Cameras[m_iCameras] = CameraEntry{camera, view};
    ApplyCamera();
    return true;
}

void IMaterialSystem::PopCamera()
{
    if (m_iCameras == 0)
        return;
    --m_iCameras;
    ApplyCamera();
}

void IMaterialSystem::ApplyProjection()
{
    const ViewEntry& v = m_Views[m_iViews];
    if (v.width != 0 && v.height != 0) {
        FrameScalar<MV_ASPECT>() = static_cast<float>(v.width) / static_cast<float>(v.height);
        if (m_pRenderer && m_pRenderer->GetDXDevice())
            m_pRenderer->SetViewport(RenderViewport{static_cast<uint>(v.x), static_cast<uint>(v.y),
                                                    static_cast<uint>(v.width), static_cast<uint>(v.height), 0.0f,
                                                    1.0f});
    }
    FrameScalar<MV_NEARPLANE>() = v.nearPlane;
    FrameScalar<MV_FARPLANE>() = v.farPlane;
    // Until the pipeline publishes its depth range (and for planes that
    // overflow) the divisor is 1 rather than a division by zero.
    float g = (v.farPlane / FrameScalar<MV_DEPTH_RANGE>()) * v.nearPlane;
    if (g == 0.0f || !std::isfinite(g))
        g = 1.0f;
    FrameVector<MV_DEPTH_PARAMS>() = Vector4(-(v.farPlane - v.nearPlane) / g, v.farPlane / g, 0.0f, 0.0f);
    FrameMatrix<MV_PROJECT_MATRIX>() = v.projection;
    FrameMatrix<MV_PROJECTTRANS_MATRIX>() = v.projection.Transpose();
}

#if defined(__SSE2__)
namespace {

// The four rows of a 4 x 3 matrix from three loads that stay inside it; the
// fourth lane of each row is the next float and means nothing.
inline void LoadRows(const Matrix43& m, __m128 (&rows)[4])
{
    const float* f = &m.m[0].x;
    const __m128 a = _mm_loadu_ps(f);     // r0x r0y r0z r1x
    const __m128 b = _mm_loadu_ps(f + 4); // r1y r1z r2x r2y
    const __m128 c = _mm_loadu_ps(f + 8); // r2z r3x r3y r3z
    rows[0] = a;
    rows[1] = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 3, 3)), b, _MM_SHUFFLE(1, 1, 2, 0));
    rows[2] = _mm_shuffle_ps(b, c, _MM_SHUFFLE(0, 0, 3, 2));
    rows[3] = _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 2, 1));
}

// The row's x, y, z with w as the fourth lane.
inline __m128 WithW(__m128 row, __m128 w)
{
    const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    return _mm_or_ps(_mm_and_ps(row, xyz), w);
}

inline void Store(Vector4& to, __m128 v)
{
    _mm_storeu_ps(&to.x, v);
}

} // namespace
#endif

void IMaterialSystem::ApplyCamera()
{
    // Called on every push and pop: each row is made once, in a register,
    // and stored straight into the variables that hold it.
    const CameraEntry& e = m_Cameras[m_iCameras];
    Matrix44& view = FrameMatrix<MV_VIEW_MATRIX>();
    Matrix34& viewTrans = FrameMatrix34<MV_VIEWTRANS_MATRIX>();
    Matrix44& camera = FrameMatrix<MV_CAMERA_MATRIX>();
    Matrix44& invView = FrameMatrix<MV_INVVIEW_MATRIX>();
    Matrix44& invViewTrans = FrameMatrix<MV_INVVIEWTRANS_MATRIX>();
    Matrix44& billboard = FrameMatrix<MV_BILLBOARD_MATRIX>();
#if defined(__SSE2__)
    const __m128 zero = _mm_setzero_ps();
    const __m128 w1 = _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f);
    __m128 v[4], c[4];
    LoadRows(e.view, v);
    LoadRows(e.camera, c);
    for (int i = 0; i < 4; ++i) {
        v[i] = WithW(v[i], i == 3 ? w1 : zero);
        c[i] = WithW(c[i], i == 3 ? w1 : zero);
        Store(view.m[i], v[i]);
        Store(camera.m[i], c[i]);
        Store(invView.m[i], c[i]);
    }
    // The product with the projection, row by row in the order the scalar
    // product sums: ((p0 x + p1 y) + p2 z) + p3 w.
    const Matrix44& project = FrameMatrix<MV_PROJECT_MATRIX>();
    const __m128 p0 = _mm_loadu_ps(&project.m[0].x), p1 = _mm_loadu_ps(&project.m[1].x);
    const __m128 p2 = _mm_loadu_ps(&project.m[2].x), p3 = _mm_loadu_ps(&project.m[3].x);
    Matrix44& projectView = FrameMatrix<MV_PROJECTVIEW_MATRIX>();
    for (int i = 0; i < 4; ++i) {
        const __m128 r = v[i];
        const __m128 sum =
            _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(p0, _mm_shuffle_ps(r, r, _MM_SHUFFLE(0, 0, 0, 0))),
                                             _mm_mul_ps(p1, _mm_shuffle_ps(r, r, _MM_SHUFFLE(1, 1, 1, 1)))),
                                  _mm_mul_ps(p2, _mm_shuffle_ps(r, r, _MM_SHUFFLE(2, 2, 2, 2)))),
                       _mm_mul_ps(p3, _mm_shuffle_ps(r, r, _MM_SHUFFLE(3, 3, 3, 3))));
        Store(projectView.m[i], sum);
    }
    // The transposes: the view's columns (x, y and z of its four rows) and
    // the camera's.
    __m128 vt[4] = {v[0], v[1], v[2], v[3]};
    _MM_TRANSPOSE4_PS(vt[0], vt[1], vt[2], vt[3]);
    for (int j = 0; j < 3; ++j)
        _mm_storeu_ps(viewTrans.m[j], vt[j]);
    __m128 ct[4] = {c[0], c[1], c[2], c[3]};
    _MM_TRANSPOSE4_PS(ct[0], ct[1], ct[2], ct[3]);
    for (int j = 0; j < 3; ++j)
        Store(invViewTrans.m[j], ct[j]);
    Store(invViewTrans.m[3], w1);
    Store(FrameVector<MV_EYE_POS>(), WithW(c[3], zero));
    const __m128 flipZ = _mm_castsi128_ps(_mm_set_epi32(0, static_cast<int>(0x80000000u), 0, 0));
    for (int i = 0; i < 3; ++i)
        Store(billboard.m[i], _mm_xor_ps(c[i], flipZ));
    Store(billboard.m[3], w1);
#else
    const Vector3* c = e.camera.m;
    const Vector3* v = e.view.m;
    for (int i = 0; i < 4; ++i)
        view.m[i] = Vector4(v[i], i == 3 ? 1.0f : 0.0f);
    FrameMatrix<MV_PROJECTVIEW_MATRIX>() = view * FrameMatrix<MV_PROJECT_MATRIX>();
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 4; ++k)
            viewTrans.m[j][k] = v[k][j];
    for (int i = 0; i < 4; ++i) {
        const Vector4 row(c[i], i == 3 ? 1.0f : 0.0f);
        camera.m[i] = row;
        invView.m[i] = row;
    }
    for (int j = 0; j < 3; ++j)
        invViewTrans.m[j] = Vector4(c[0][j], c[1][j], c[2][j], c[3][j]);
    invViewTrans.m[3] = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    FrameVector<MV_EYE_POS>() = Vector4(c[3], 0.0f);
    for (int i = 0; i < 3; ++i)
        billboard.m[i] = Vector4(c[i].x, c[i].y, -c[i].z, 0.0f);
    billboard.m[3] = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
#endif
}

// ---------------------------------------------------------------------------
// Culling and depth bias

uint IMaterialSystem::GetMaterialCulling(const Material* material) const
{
    if (!material || !material->IsCulling())
        return plat::gfx9::CULL_NONE;
    return GetDefaultCulling();
}

void IMaterialSystem::SetMaterialCulling(const Material* material)
{
    if (m_pRenderer && m_pRenderer->GetDXDevice())
        m_pRenderer->SetRenderState(plat::gfx9::RS_CULLMODE, GetMaterialCulling(material));
}

void IMaterialSystem::SetDefaultCulling()
{
    if (m_pRenderer && m_pRenderer->GetDXDevice())
        m_pRenderer->SetRenderState(plat::gfx9::RS_CULLMODE, GetDefaultCulling());
}

void IMaterialSystem::SetDepthBias(float bias)
{
    if (bias == m_fDepthBias)
        return;
    m_fDepthBias = bias;
    if (!m_pRenderer || !m_pRenderer->GetDXDevice())
        return;
    const uint caps = m_pRenderer->GetCaps().rasterCaps;
    if (caps & plat::gfx9::PRASTERCAPS_SLOPESCALEDEPTHBIAS) {
        const float slope = bias == 0.0f ? 0.0f : (bias > 0.0f ? 1.0f : -1.0f);
        m_pRenderer->SetRenderState(plat::gfx9::RS_DEPTHBIAS, bias == 0.0f ? 0u : FloatBits(bias * 0.000001f));
        m_pRenderer->SetRenderState(plat::gfx9::RS_SLOPESCALEDEPTHBIAS, FloatBits(slope));
    } else if (bias == 0.0f && (caps & plat::gfx9::PRASTERCAPS_DEPTHBIAS)) {
        m_pRenderer->SetRenderState(plat::gfx9::RS_DEPTHBIAS, 0);
    }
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

} // namespace qlr
