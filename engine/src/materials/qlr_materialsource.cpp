// Material sources: source variables, flags and texture variables, deform
// functions and the editing operations that mark a source changed.
#include "materials/qlr_materialsource.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/qlr_scanfloats.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialclass.h"
#include "materials/qlr_materialfile.h"
#include "materials/qlr_materialsourcepool.h"
#include "materials/qlr_materialsystem.h"
#include "math/qlr_matrix.h"

namespace qlr {

namespace {

const char* Intern(CStr text)
{
    return text.IsNull() ? nullptr : text.Static().cstr();
}

void MarkChanged(MaterialSource* owner)
{
    if (owner)
        owner->SetChanged();
}

} // namespace

// ---- MatSrcVar -------------------------------------------------------------------------

MaterialSource::MatSrcVar& MaterialSource::MatSrcVar::operator=(const MatSrcVar& other)
{
    if (this == &other)
        return *this;
    m_pName = other.m_pName;
    m_Type = other.m_Type;
    m_iSlotHint = other.m_iSlotHint;
    m_Text = other.m_Text;
    m_Ref = other.m_Ref;
    m_pConstant = other.m_pConstant;
    return *this;
}

namespace {

// The value texts of material files are mostly short plain decimals ("0.5",
// "1 0.5 0.25 1", "3"). The readers below take those in one pass, digits as
// a whole number and one division by a power of ten, which rounds exactly
// as the C library's conversion does; any other text (an exponent, "inf",
// a hexadecimal number, more digits than the whole number holds exactly)
// goes to the library.

bool IsDecimalDigit(char c)
{
    return static_cast<unsigned char>(c - '0') < 10;
}

// The white space a "%f" conversion skips (isspace in the C locale).
bool IsBlankChar(char c)
{
    return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}

// Reads the digits of a plain decimal at p (optional sign, digits with an
// optional fraction, or a fraction alone) into its whole number and the
// number of places after the point. Answers where it ends, or null when
// there is no digit or more digits than 19 (the whole number might not fit).
const char* ReadDecimalDigits(const char* p, bool& negative, uint64& whole, uint& places)
{
    negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    const char* first = p;
    uint64 m = 0;
    while (IsDecimalDigit(*p))
        m = m * 10u + static_cast<uint64>(*p++ - '0');
    uint digits = static_cast<uint>(p - first);
    places = 0;
    if (*p == '.') {
        const char* point = ++p;
        while (IsDecimalDigit(*p))
            m = m * 10u + static_cast<uint64>(*p++ - '0');
        places = static_cast<uint>(p - point);
        digits += places;
    }
    if (digits == 0 || digits > 19)
        return nullptr;
    whole = m;
    return p;
}

constexpr float kFloatPowers[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr double kDoublePowers[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Up to four numbers separated by white space, as "%f %f %f %f" reads
// them, into out (values not read keep theirs).
void ReadFourFloats(const char* text, float* out)
{
    const char* p = text;
    float values[4];
    uint read = 0;
    for (; read < 4; ++read) {
        while (IsBlankChar(*p))
            ++p;
        if (!*p)
            break;
        bool negative;
        uint64 whole;
        uint places;
        const char* end = ReadDecimalDigits(p, negative, whole, places);
        // Both the whole number and the power of ten exact in a float: the
        // quotient is the correctly rounded value, as strtof gives it.
        if (!end || !(*end == 0 || IsBlankChar(*end)) || whole > (1u << 24) || places > 10) {
            ScanFloats(text, out, 4);
            return;
        }
        const float v = static_cast<float>(whole) / kFloatPowers[places];
        values[read] = negative ? -v : v;
        p = end;
    }
    for (uint i = 0; i < read; ++i)
        out[i] = values[i];
}

} // namespace

bool MaterialSource::MatSrcVar::ToBool() const
{
    return std::strcmp(m_Text.cstr(), "true") == 0;
}

float MaterialSource::MatSrcVar::ToFloat() const
{
    if (m_Text.IsEmpty())
        return 0.0f;
    // A plain decimal that is the whole text reads as atof reads it: the
    // quotient in double, exact when the whole number and the power of ten
    // both are, is atof's value; then rounded to float as atof's is.
    const char* text = m_Text.cstr();
    bool negative;
    uint64 whole;
    uint places;
    const char* end = ReadDecimalDigits(text, negative, whole, places);
    if (end && *end == 0 && whole <= (1ull << 53) && places <= 22) {
        const double v = static_cast<double>(whole) / kDoublePowers[places];
        return static_cast<float>(negative ? -v : v);
    }
    return static_cast<float>(std::atof(text));
}

int MaterialSource::MatSrcVar::ToInt() const
{
    if (m_Text.IsEmpty())
        return 0;
    // atol's reading: white space, a sign, decimal digits up to the first
    // other character. Up to 18 digits the number fits a long exactly; a
    // longer one is the library's (it saturates).
    const char* p = m_Text.cstr();
    while (IsBlankChar(*p))
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    const char* first = p;
    uint64 m = 0;
    while (IsDecimalDigit(*p) && p - first < 19)
        m = m * 10u + static_cast<uint64>(*p++ - '0');
    if (p - first == 19)
        return static_cast<int>(std::atol(m_Text.cstr()));
    const long v = negative ? -static_cast<long>(m) : static_cast<long>(m);
    return static_cast<int>(v);
}

FColor MaterialSource::MatSrcVar::ToColor() const
{
    float f[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    ReadFourFloats(m_Text.cstr(), f);
    return FColor{f[0], f[1], f[2], f[3]};
}

Vector4 MaterialSource::MatSrcVar::ToVector() const
{
    float f[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    ReadFourFloats(m_Text.cstr(), f);
    return Vector4(f[0], f[1], f[2], f[3]);
}

Matrix44 MaterialSource::MatSrcVar::ToMatrix() const
{
    Matrix44 m;
    m.SetIdentity();
    float f[16];
    for (int i = 0; i < 16; ++i)
        f[i] = m[i / 4][i % 4];
    ScanFloats(m_Text.cstr(), f, 16);
    for (int i = 0; i < 16; ++i)
        m[i / 4][i % 4] = f[i];
    return m;
}

// ---- MatSrcVarFlags --------------------------------------------------------------------

MaterialSource::MatSrcVarFlags::~MatSrcVarFlags()
{
    if (m_pMore && !m_bMorePooled)
        MemoryManager::Free(m_pMore);
}

bool MaterialSource::MatSrcVarFlags::MakeRoom()
{
    if (m_pMore)
        return true;
    constexpr uint bytes = (MAX_FLAGS - INLINE_FLAGS) * static_cast<uint>(sizeof(const char*));
    MaterialSourcePool* pool = m_pOwner ? m_pOwner->m_pPool : nullptr;
    void* room = pool ? pool->Alloc(bytes) : MemoryManager::Alloc(bytes);
    if (!room)
        return false;
    m_pMore = static_cast<const char**>(room);
    m_bMorePooled = pool != nullptr;
    return true;
}

bool MaterialSource::MatSrcVarFlags::Append(const char* name)
{
    if (m_iNumFlags >= MAX_FLAGS || (m_iNumFlags >= INLINE_FLAGS && !MakeRoom()))
        return false;
    FlagSlot(m_iNumFlags++) = name;
    return true;
}

MaterialSource::MatSrcVarFlags& MaterialSource::MatSrcVarFlags::operator=(const MatSrcVarFlags& other)
{
    if (this == &other)
        return *this;
    MatSrcVar::operator=(other);
    for (uint i = 0; i < m_iNumFlags; ++i)
        FlagSlot(i) = nullptr;
    m_iNumFlags = 0;
    for (uint i = 0; i < other.m_iNumFlags; ++i)
        if (!Append(other.FlagAt(i)))
            break;
    return *this;
}

bool MaterialSource::MatSrcVarFlags::SetFlag(CStr flag)
{
    if (flag.IsEmpty())
        return false;
    if (IsFlagSet(flag))
        return true;
    if (m_iNumFlags >= MAX_FLAGS)
        return false;
    const char* name = Intern(flag);
    if (!name || !Append(name))
        return false;
    MarkChanged(m_pOwner);
    return true;
}

bool MaterialSource::MatSrcVarFlags::SetInternedFlag(const char* interned)
{
    if (!interned || !*interned)
        return false;
    // Every name in the list is interned: the same name is the same text.
    for (uint i = 0; i < m_iNumFlags; ++i)
        if (FlagAt(i) == interned)
            return true;
    if (!Append(interned))
        return false;
    MarkChanged(m_pOwner);
    return true;
}

void MaterialSource::MatSrcVarFlags::ClearFlag(CStr flag)
{
    for (uint i = 0; i < m_iNumFlags; ++i) {
        if (flag.cstr() && std::strcmp(FlagAt(i), flag.cstr()) == 0) {
            --m_iNumFlags;
            FlagSlot(i) = FlagAt(m_iNumFlags);
            FlagSlot(m_iNumFlags) = nullptr;
            MarkChanged(m_pOwner);
            return;
        }
    }
}

void MaterialSource::MatSrcVarFlags::ClearFlags()
{
    if (m_iNumFlags == 0)
        return;
    for (uint i = 0; i < m_iNumFlags; ++i)
        FlagSlot(i) = nullptr;
    m_iNumFlags = 0;
    MarkChanged(m_pOwner);
}

bool MaterialSource::MatSrcVarFlags::IsFlagSet(CStr flag) const
{
    if (!flag.cstr())
        return false;
    for (uint i = 0; i < m_iNumFlags; ++i)
        if (MaterialTextEquals(FlagAt(i), flag.cstr()))
            return true;
    return false;
}

// ---- MatSrcVarTexture ------------------------------------------------------------------

MaterialSource::MatSrcVarTexture& MaterialSource::MatSrcVarTexture::operator=(const MatSrcVarTexture& other)
{
    if (this == &other)
        return *this;
    MatSrcVarFlags::operator=(other);
    m_Textures = other.m_Textures;
    m_fAnimRate = other.m_fAnimRate;
    return *this;
}

void MaterialSource::MatSrcVarTexture::AddTexture(CStr name)
{
    const char* texture = Intern(name);
    if (!texture)
        return;
    m_Textures.Insert(texture);
    MarkChanged(m_pOwner);
}

void MaterialSource::MatSrcVarTexture::ClearTextures()
{
    if (m_Textures.Count() == 0)
        return;
    m_Textures.Clear();
    MarkChanged(m_pOwner);
}

MaterialSource::MatSrcVar* CloneSourceVariable(const MaterialSource::MatSrcVar& var)
{
    if (var.m_Type == DVT_TEXTURE) {
        if (auto* t = dynamic_cast<const MaterialSource::MatSrcVarTexture*>(&var))
            return new MaterialSource::MatSrcVarTexture(*t);
    }
    if (var.m_Type == DVT_FLAGS || var.m_Type == DVT_TEXTURE) {
        if (auto* f = dynamic_cast<const MaterialSource::MatSrcVarFlags*>(&var))
            return new MaterialSource::MatSrcVarFlags(*f);
    }
    return new MaterialSource::MatSrcVar(var);
}

// ---- DeformFunc ------------------------------------------------------------------------

MaterialSource::DeformFunc& MaterialSource::DeformFunc::operator=(const DeformFunc& other)
{
    if (this == &other)
        return *this;
    type = other.type;
    numParms = other.numParms;
    for (uint i = 0; i < 4; ++i)
        parms[i] = other.parms[i];
    return *this;
}

// ---- MaterialSource --------------------------------------------------------------------

MaterialSource::MaterialSource() = default;

MaterialSource::MaterialSource(CStr name, Material* material, MaterialClass* cls)
    : m_Name(name), m_pMaterial(material), m_pClass(cls)
{
}

MaterialSource::MaterialSource(const MaterialSource& other)
{
    *this = other;
}

MaterialSource& MaterialSource::operator=(const MaterialSource& other)
{
    if (this == &other)
        return *this;
    m_pCollection = other.m_pCollection;
    m_iFileIndex = other.m_iFileIndex;
    m_Name = other.m_Name;
    m_pMaterial = other.m_pMaterial;
    m_pClass = other.m_pClass;
    m_Description = other.m_Description;
    CopyLists(other);
    m_bChanged = other.m_bChanged;
    return *this;
}

MaterialSource::~MaterialSource()
{
    FreeVariables();
    FreeDeformFuncs();
}

void MaterialSource::operator delete(MaterialSource* source, std::destroying_delete_t) noexcept
{
    MaterialSourcePool* pool = source->m_pPool;
    source->~MaterialSource();
    if (pool)
        pool->Release();
    else
        SmallBlockDelete(source, sizeof(MaterialSource));
}

MaterialSource* MaterialSource::NewInPool(MaterialSourcePool* pool, CStr name, Material* material, MaterialClass* cls)
{
    void* p = pool ? pool->Alloc(sizeof(MaterialSource)) : nullptr;
    if (!p)
        return nullptr;
    auto* source = new (p) MaterialSource(name, material, cls);
    source->m_pPool = pool;
    source->m_Variables.SetAllocator(MaterialSourcePool::ArrayAllocator(pool));
    source->m_Deforms.SetAllocator(MaterialSourcePool::ArrayAllocator(pool));
    pool->AddRef();
    // The copy of the name comes out empty when memory refuses it.
    if (std::strcmp(source->GetName(), name.cstr() ? name.cstr() : "") != 0) {
        delete source;
        return nullptr;
    }
    return source;
}

template <class T> T* MaterialSource::NewPart()
{
    if (!m_pPool)
        return new T();
    void* p = m_pPool->Alloc(sizeof(T));
    // Every member has its initial value: the bytes need no clearing first.
    return p ? new (p) T : nullptr;
}

// The file reader builds deform functions in place.
template MaterialSource::DeformFunc* MaterialSource::NewPart<MaterialSource::DeformFunc>();

template <class T> T* MaterialSource::CopyPart(const T& other)
{
    if (!m_pPool)
        return new T(other);
    void* p = m_pPool->Alloc(sizeof(T));
    return p ? new (p) T(other) : nullptr;
}

MaterialSource::MatSrcVar* MaterialSource::CopyVariable(const MatSrcVar& var)
{
    if (!m_pPool)
        return CloneSourceVariable(var);
    if (var.m_Type == DVT_TEXTURE)
        if (auto* t = dynamic_cast<const MatSrcVarTexture*>(&var))
            return CopyPart(*t);
    if (var.m_Type == DVT_FLAGS || var.m_Type == DVT_TEXTURE)
        if (auto* f = dynamic_cast<const MatSrcVarFlags*>(&var))
            return CopyPart(*f);
    return CopyPart(var);
}

void MaterialSource::DestroyVariable(MatSrcVar* var)
{
    if (!var)
        return;
    if (m_pPool)
        var->~MatSrcVar(); // its bytes go with the pool
    else
        delete var;
}

void MaterialSource::DestroyDeformFunc(DeformFunc* func)
{
    if (!func)
        return;
    if (m_pPool)
        func->~DeformFunc();
    else
        delete func;
}

void MaterialSource::CopyLists(const MaterialSource& other)
{
    FreeVariables();
    FreeDeformFuncs();
    for (const MatSrcVar* v : other.m_Variables) {
        MatSrcVar* copy = CopyVariable(*v);
        if (!copy)
            continue;
        copy->m_pOwner = this;
        m_Variables.Insert(copy);
    }
    for (const DeformFunc* f : other.m_Deforms) {
        auto* copy = CopyPart(*f);
        if (copy)
            m_Deforms.Insert(copy);
    }
}

void MaterialSource::Init(CStr name, Material* material, MaterialClass* cls)
{
    FreeVariables();
    m_Name = name.cstr() ? name.cstr() : "";
    m_pMaterial = material;
    m_pClass = cls;
    m_bChanged = true;
}

void MaterialSource::SetName(CStr name)
{
    if (m_pCollection)
        m_pCollection->RenameSource(this, name);
    else
        m_Name = name.cstr() ? name.cstr() : "";
    m_bChanged = true;
}

void MaterialSource::SetDescription(CStr description)
{
    m_Description = description.cstr() ? description.cstr() : "";
    m_bChanged = true;
}

int MaterialSource::GetVariableIndex(CStr name) const
{
    if (!name.cstr())
        return -1;
    for (uint i = 0; i < m_Variables.Count(); ++i)
        if (m_Variables[i]->m_pName && MaterialTextEquals(m_Variables[i]->m_pName, name.cstr()))
            return static_cast<int>(i);
    return -1;
}

MaterialSource::MatSrcVar* MaterialSource::FindVariable(CStr name) const
{
    const int i = GetVariableIndex(name);
    return i < 0 ? nullptr : m_Variables[static_cast<uint>(i)];
}

MaterialSource::MatSrcVar* MaterialSource::GetVariable(const MaterialVarDef& def) const
{
    return FindVariable(def.m_Name);
}

MaterialSource::MatSrcVar* MaterialSource::AddVariable(const MaterialVarDef& def, const char* name)
{
    if (!name)
        name = Intern(def.m_Name);
    if (!name)
        return nullptr;
    MatSrcVar* v = nullptr;
    switch (def.Type()) {
    case DVT_TEXTURE: {
        auto* texture = NewPart<MatSrcVarTexture>();
        if (texture && m_pPool)
            texture->m_Textures.SetAllocator(MaterialSourcePool::ArrayAllocator(m_pPool));
        v = texture;
        break;
    }
    case DVT_FLAGS: v = NewPart<MatSrcVarFlags>(); break;
    default: v = NewPart<MatSrcVar>(); break;
    }
    if (!v)
        return nullptr;
    v->m_Type = def.Type();
    v->m_iSlotHint = def.m_iIndex;
    v->m_pName = name;
    v->m_pOwner = this;
    // Room for a material's usual handful at once rather than growing by
    // ones and threes (a refused block leaves the growth to the insert).
    if (m_Variables.Capacity() == 0)
        m_Variables.SetCapacity(8);
    if (m_Variables.Insert(v) < 0) {
        DestroyVariable(v);
        return nullptr;
    }
    m_bChanged = true;
    return v;
}

MaterialSource::MatSrcVar* MaterialSource::FindOrAdd(const MaterialVarDef& def)
{
    MatSrcVar* v = FindVariable(def.m_Name);
    return v ? v : AddVariable(def);
}

MaterialSource::MatSrcVar* MaterialSource::SetVariable(const MaterialVarDef& def, CStr text)
{
    return SetInternedVariable(def, nullptr, text);
}

MaterialSource::MatSrcVar* MaterialSource::FindOrAddInterned(const MaterialVarDef& def, const char* name)
{
    if (!name)
        return FindOrAdd(def);
    for (MatSrcVar* var : m_Variables)
        if (var->m_pName == name)
            return var;
    return AddVariable(def, name);
}

MaterialSource::MatSrcVar* MaterialSource::SetInternedVariable(const MaterialVarDef& def, const char* name, CStr text,
                                                               const ParmEnum* const* known)
{
    MatSrcVar* v = FindOrAddInterned(def, name);
    if (!v)
        return nullptr;
    v->m_Ref = VariableRef();
    if (!text.IsEmpty() && !v->m_Text.Assign(text.cstr(), text.Length()))
        return nullptr; // the old text stays
    v->m_pConstant = known && !text.IsEmpty() ? *known : def.FindEnum(v->m_Text.cstr());
    m_bChanged = true;
    return v;
}

MaterialSource::MatSrcVar* MaterialSource::SetVariable(const MaterialVarDef& def, const VariableRef& ref)
{
    MatSrcVar* v = FindOrAdd(def);
    if (!v)
        return nullptr;
    v->m_Ref = ref;
    m_bChanged = true;
    return v;
}

MaterialSource::MatSrcVar* MaterialSource::SetVariable(CStr name, CStr text)
{
    if (!m_pClass || !m_pMaterial)
        return nullptr;
    const MaterialVarDef* def = m_pClass->GetVariableDef(name);
    return def ? SetVariable(*def, text) : nullptr;
}

MaterialSource::MatSrcVarTexture* MaterialSource::SetVariableTexture(const MaterialVarDef& def)
{
    return SetInternedTexture(def, nullptr);
}

MaterialSource::MatSrcVarTexture* MaterialSource::SetInternedTexture(const MaterialVarDef& def, const char* name)
{
    if (def.Type() != DVT_TEXTURE)
        return nullptr;
    MatSrcVar* v = FindOrAddInterned(def, name);
    m_bChanged = true;
    return v && v->m_Type == DVT_TEXTURE ? static_cast<MatSrcVarTexture*>(v) : nullptr;
}

MaterialSource::MatSrcVarTexture* MaterialSource::SetVariableTexture(CStr name, CStr texture)
{
    if (!m_pClass || !m_pMaterial)
        return nullptr;
    const MaterialVarDef* def = m_pClass->GetVariableDef(name);
    MatSrcVarTexture* v = def ? SetVariableTexture(*def) : nullptr;
    if (v && !texture.IsEmpty())
        v->AddTexture(texture);
    return v;
}

MaterialSource::MatSrcVarFlags* MaterialSource::SetVariableFlags(const MaterialVarDef& def)
{
    return SetInternedFlags(def, nullptr);
}

MaterialSource::MatSrcVarFlags* MaterialSource::SetInternedFlags(const MaterialVarDef& def, const char* name)
{
    if (def.Type() != DVT_FLAGS)
        return nullptr;
    MatSrcVar* v = FindOrAddInterned(def, name);
    if (!v || v->m_Type != DVT_FLAGS)
        return nullptr;
    v->m_Ref = VariableRef();
    m_bChanged = true;
    return static_cast<MatSrcVarFlags*>(v);
}

void MaterialSource::DeleteVariable(CStr name)
{
    const int i = GetVariableIndex(name);
    if (i >= 0)
        DestroyVariable(m_Variables.RemoveAtSwap(static_cast<uint>(i)));
    m_bChanged = true;
}

void MaterialSource::FreeVariables()
{
    for (MatSrcVar* v : m_Variables)
        DestroyVariable(v);
    m_Variables.Clear();
    m_bChanged = true;
}

void MaterialSource::FreeDeformFuncs()
{
    for (DeformFunc* f : m_Deforms)
        DestroyDeformFunc(f);
    m_Deforms.Clear();
}

MaterialSource::DeformFunc* MaterialSource::NewDeformFunc(const ParmEnumMaterialDeform& desc)
{
    auto* f = NewPart<DeformFunc>();
    if (!f)
        return nullptr;
    f->type = desc.parm.value.i;
    for (DataVarType t : desc.parms) {
        if (t == DVT_UNKNOWN)
            continue;
        f->parms[f->numParms++].m_Type = t;
    }
    return f;
}

uint MaterialSource::AddDeformFunc(const ParmEnumMaterialDeform& desc)
{
    m_bChanged = true;
    DeformFunc* f = NewDeformFunc(desc);
    const int index = f ? m_Deforms.Insert(f) : -1;
    if (index < 0) {
        DestroyDeformFunc(f);
        return 0xFFFFFFFFu;
    }
    return static_cast<uint>(index);
}

uint MaterialSource::InsertDeformFunc(const ParmEnumMaterialDeform& desc, uint index)
{
    m_bChanged = true;
    DeformFunc* f = NewDeformFunc(desc);
    if (!f || m_Deforms.Insert(f) < 0) {
        DestroyDeformFunc(f);
        return m_Deforms.Count();
    }
    if (index > m_Deforms.Count() - 1)
        index = m_Deforms.Count() - 1;
    for (uint i = m_Deforms.Count() - 1; i > index; --i)
        m_Deforms[i] = m_Deforms[i - 1];
    m_Deforms[index] = f;
    return m_Deforms.Count();
}

void MaterialSource::RemoveDeformFunc(uint index)
{
    if (index < m_Deforms.Count())
        DestroyDeformFunc(m_Deforms.RemoveAt(index));
    m_bChanged = true;
}

void MaterialSource::UpdateDeformFunc(uint index, const DeformFunc& func)
{
    if (index < m_Deforms.Count())
        *m_Deforms[index] = func;
    m_bChanged = true;
}

bool MaterialSource::AppendDeformFunc(const DeformFunc& func)
{
    auto* f = CopyPart(func);
    bool whole = f != nullptr;
    // A parameter text the copy could not take comes out empty.
    for (int i = 0; whole && i < 4; ++i)
        whole = std::strcmp(f->parms[i].m_Text.cstr(), func.parms[i].m_Text.cstr()) == 0;
    if (!whole || m_Deforms.Insert(f) < 0) {
        DestroyDeformFunc(f);
        return false;
    }
    m_bChanged = true;
    return true;
}

MaterialSource::MatSrcVar* MaterialSource::SetDeformFuncVariable(uint func, uint param, const VariableRef& ref)
{
    if (func >= m_Deforms.Count() || param >= 4)
        return nullptr;
    MatSrcVar& p = m_Deforms[func]->parms[param];
    p.m_Ref = ref;
    p.m_Text.Empty();
    p.m_pConstant = nullptr;
    m_bChanged = true;
    return &p;
}

MaterialSource::MatSrcVar* MaterialSource::SetDeformFuncVariable(uint func, uint param, CStr text)
{
    if (func >= m_Deforms.Count() || param >= 4)
        return nullptr;
    MatSrcVar& p = m_Deforms[func]->parms[param];
    p.m_Ref = VariableRef();
    p.m_Text = text.cstr() ? text.cstr() : "";
    m_bChanged = true;
    return &p;
}

void MaterialSource::ChangeMaterialClass(MaterialClass* cls)
{
    m_pClass = cls;
    if (m_pMaterial) {
        m_pMaterial->ChangeMaterialClass(cls);
        m_pMaterial->Update(this);
    }
    m_bChanged = true;
}

void MaterialSource::CopyDefinitions(const MaterialSource& other)
{
    if (this == &other)
        return;
    m_iFileIndex = other.m_iFileIndex;
    CopyLists(other);
    m_bChanged = true;
}

void MaterialSource::UpdateMaterial()
{
    if (m_pMaterial)
        m_pMaterial->Update(this);
}

} // namespace qlr
