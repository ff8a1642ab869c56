// The material system's global variables, frame calls, view stacks, device
// helpers and render-target cache.
#include "materials/qlr_materialsystem.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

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
    DataVarType type;
    uint count;
};

// The variables every system has, registered first and in this order, so
// that their indexes are the MV_ numbers.
const VariableDecl s_Variables[MV_COUNT] = {
    {"MV_PROJECTVIEW_MATRIX", DVT_MATRIX, 1},
    {"MV_PROJECT_MATRIX", DVT_MATRIX, 1},
    {"MV_PROJECTTRANS_MATRIX", DVT_MATRIX, 1},
    {"MV_VIEW_MATRIX", DVT_MATRIX, 1},
    {"MV_VIEWTRANS_MATRIX", DVT_MATRIX, 1},
    {"MV_BILLBOARD_MATRIX", DVT_MATRIX, 1},
    {"MV_EYE_POS", DVT_VECTOR, 1},
    {"MV_ASPECT", DVT_FLOAT, 1},
    {"MV_NEARPLANE", DVT_FLOAT, 1},
    {"MV_FARPLANE", DVT_FLOAT, 1},
    {"MV_IDENTNORMAL_TEXTURE", DVT_TEXTURE, 1},
    {"MV_IDENTNORMALDXT_TEXTURE", DVT_TEXTURE, 1},
    {"MV_BLACK_TEXTURE", DVT_TEXTURE, 1},
    {"MV_WHITE_TEXTURE", DVT_TEXTURE, 1},
    {"MV_GRAY_TEXTURE", DVT_TEXTURE, 1},
    {"MV_DEFAULT_SKY_TEXTURE", DVT_TEXTURE, 1},
    {"MV_WHITE_CUBE_TEXTURE", DVT_TEXTURE, 1},
    {"MV_TIME", DVT_FLOAT, 1},
    {"MV_SHADOWVIEWPROJ_TRANS_MAT", DVT_UNNAMED_6, 2},
    {"MV_SHADOWVIEWPROJ_TERRAIN_TRANS_MAT", DVT_UNNAMED_6, 2},
    {"MV_SHADOW_MIN_DISTANCE", DVT_FLOAT, 1},
    {"MV_SHADOW_MAX_DISTANCE", DVT_FLOAT, 1},
    {"MV_SHADOWMAP_PARAMS", DVT_VECTOR, 1},
    {"MV_CAMERA_MATRIX", DVT_MATRIX, 1},
    {"MV_INVVIEW_MATRIX", DVT_MATRIX, 1},
    {"MV_INVVIEWTRANS_MATRIX", DVT_MATRIX, 1},
    {"MV_DEPTH_RANGE", DVT_FLOAT, 1},
    {"MV_DEPTH_PARAMS", DVT_VECTOR, 1},
    {"MV_TERRAIN_SHADOW", DVT_VECTOR, 1},
    {"MV_TERRAIN_SHADOW_MAP", DVT_TEXTURE, 1},
    {"MV_OBJECT_LOD_SCALE", DVT_FLOAT, 1},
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
    for (const VariableDecl& v : s_Variables)
        AddVariable(CStr(v.name), v.type, v.count);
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
    m_StaticTable[0] = m_RenderView;
    m_StaticTable[1] = &m_Targets;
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
    for (CachedTarget& t : m_Targets)
        if (t.target)
            t.target->Release();
    for (RenderViewTexture& v : m_RenderView)
        if (v.target)
            v.target->Release();
}

bool IMaterialSystem::OnChangeSettings(TiXmlElement* settings)
{
    m_pSettings = settings;
    for (MaterialClass* cls : m_Classes)
        cls->OnChangeSettings(settings);
    return true;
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

void IMaterialSystem::RemoveMaterial(Material* material)
{
    Lock();
    if (m_Materials.Remove(material) && m_MaterialNames.Find(CStr(material->GetName())) == material)
        m_MaterialNames.Remove(CStr(material->GetName()));
    Unlock();
}

Material* IMaterialSystem::FindMaterial(CStr name)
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

bool IMaterialSystem::HasMaterial(CStr name)
{
    if (!name.cstr())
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
    if (!cls || cls->OnInit(GetSettingsRoot()) != 0)
        return false;
    m_Classes.Insert(cls);
    return true;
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

void IMaterialSystem::BeginFrame(const Matrix43& camera, uint renderType)
{
    PrepareFrame();
    m_bInvertCulling = false;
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

void IMaterialSystem::EndFrame()
{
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
    if (m_iViews >= STACK_DEPTH)
        return false;
    m_Views[m_iViews++] = ViewEntry{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                                    static_cast<float>(height), projection, nearPlane, farPlane};
    ApplyView();
    return true;
}

void IMaterialSystem::PopProjection()
{
    if (m_iViews == 0)
        return;
    --m_iViews;
    if (m_iViews > 0)
        ApplyView();
}

bool IMaterialSystem::PushCamera(const Matrix43& camera, const Matrix43& view)
{
    if (m_iViewMatrices >= STACK_DEPTH)
        return false;
    m_ViewMatrices[m_iViewMatrices++] = ViewMatrixEntry{camera, view};
    ApplyViewMatrix();
    return true;
}

void IMaterialSystem::PopCamera()
{
    if (m_iViewMatrices == 0)
        return;
    --m_iViewMatrices;
    if (m_iViewMatrices > 0)
        ApplyViewMatrix();
}

void IMaterialSystem::ApplyView()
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

void IMaterialSystem::ApplyViewMatrix()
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

void IMaterialSystem::SetDepthBias(float bias)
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

Texture* IMaterialSystem::GetColorTexture(const FColor& color, uint flags)
{
    return qlr::GetColorTexture(m_pRenderer, color.r, color.g, color.b, color.a, flags & 0x500u);
}

// ---------------------------------------------------------------------------
// Render targets

RenderTarget* IMaterialSystem::GetRenderTarget(uint width, uint height, uint colorFormat, uint depthFormat,
                                              uint multisample, uint param6, uint param7, uint* slot, uint flags)
{
    *slot = 0;
    const RenderTargetKey key{width,
                              height,
                              static_cast<int>(colorFormat),
                              static_cast<int>(depthFormat),
                              static_cast<int>(multisample),
                              param6,
                              param7,
                              0};
    for (uint i = 0; i < m_Targets.Count(); ++i) {
        CachedTarget& t = m_Targets[i];
        if (!t.lent && CompareRenderTargetDesc(&t.key, &key) == 0) {
            t.lent = true;
            *slot = i + 1;
            return t.target;
        }
    }
    if (!m_pRenderer || width == 0 || height == 0)
        return nullptr;
    RenderTarget* target = m_pRenderer->CreateRenderTarget(width, height, colorFormat, depthFormat, multisample,
                                                           param6, param7, flags, CStr("RTCache"));
    if (!target)
        return nullptr;
    CachedTarget entry{target, key, true};
    entry.key.slot = m_Targets.Count();
    *slot = static_cast<uint>(m_Targets.Insert(entry)) + 1;
    return target;
}

void IMaterialSystem::ReleaseRenderTarget(uint slot)
{
    if (slot >= 1 && slot <= m_Targets.Count())
        m_Targets[slot - 1].lent = false;
}

Texture* IMaterialSystem::GetViewTexture()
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
