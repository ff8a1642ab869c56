// The material class base: variable definitions, script references of the
// drawn object, the sampler modes of texture variables, and the clamp of
// material values that are no finite numbers.
#include "materials/qlr_materialclass.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/qlr_logseam.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendstate.h"
#include "script/qlr_instance.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptvariable.h"
#include "qlr_matpassutil.h"

namespace qlr {

uint MaterialClass::m_AddressStates[4] = {};
// By usage, 0 to 8.
const uint MaterialClass::m_TextureUsage2Filter[NUM_TEXUSAGES] = {
    FILTERSLOT_COLOR,     // TEXUSAGE_COLOR
    FILTERSLOT_POINT,     // TEXUSAGE_POINT
    FILTERSLOT_NORMALMAP, // TEXUSAGE_NORMALMAP
    FILTERSLOT_NORMALMAP, // TEXUSAGE_FLATNORMAL
    FILTERSLOT_HEIGHTMAP, // 4
    FILTERSLOT_PROJECTED, // TEXUSAGE_ENVCUBE
    FILTERSLOT_HEIGHTMAP, // TEXUSAGE_HEIGHTMAP
    FILTERSLOT_HEIGHTMAP, // TEXUSAGE_EDITOR
    FILTERSLOT_POINT,     // TEXUSAGE_POSTPROCESS
};

namespace {

// A blend word: source, ADD, destination, the same 13 bits for alpha.
constexpr uint BlendWord(uint source, uint dest)
{
    const uint half = (source & 31) | (BLENDOP_ADD & 7) << 5 | (dest & 31) << 8;
    return half | half << 16;
}

ParmEnum Named(const char* name, int value)
{
    ParmEnum e{};
    e.name = name;
    e.value.i = value;
    return e;
}

ParmEnum NamedScalar(const char* name, float value)
{
    ParmEnum e{};
    e.name = name;
    e.value.f = value;
    return e;
}

} // namespace

uint MaterialEnums::ColorModulate()
{
    return BlendWord(BLEND_ZERO, BLEND_SRCCOLOR);
}
uint MaterialEnums::AdditiveAlphaModulate()
{
    return BlendWord(BLEND_SRCALPHA, BLEND_ONE);
}
uint MaterialEnums::AlphaBlend()
{
    return BlendWord(BLEND_SRCALPHA, BLEND_INVSRCALPHA);
}
uint MaterialEnums::Additive()
{
    return BlendWord(BLEND_ONE, BLEND_ONE);
}
uint MaterialEnums::ReplaceAlphaModulate()
{
    return BlendWord(BLEND_SRCALPHA, BLEND_ZERO);
}

const ParmEnum* const* MaterialEnums::RenderTextures()
{
    static const ParmEnum items[2] = {Named("$renderview", 0), Named("$rendertarget", 0)};
    static const ParmEnum* const list[3] = {&items[0], &items[1], nullptr};
    return list;
}

const ParmEnum* const* MaterialEnums::EnvironmentSources()
{
    static const ParmEnum items[2] = {Named("$nearestcube", 0), Named("$current", 0)};
    static const ParmEnum* const list[3] = {&items[0], &items[1], nullptr};
    return list;
}

const ParmEnum* const* MaterialEnums::BlendModes()
{
    static const ParmEnum items[5] = {
        Named("colormodulate", int(ColorModulate())), Named("additive_alphamodulate", int(AdditiveAlphaModulate())),
        Named("alphablend", int(AlphaBlend())), Named("additive", int(Additive())),
        Named("replace_alphamodulate", int(ReplaceAlphaModulate()))};
    static const ParmEnum* const list[6] = {&items[0], &items[1], &items[2], &items[3], &items[4], nullptr};
    return list;
}

const ParmEnum* const* MaterialEnums::SpecularFromAlpha()
{
    static const ParmEnum item = NamedScalar("$nmapalpha", 1.0f);
    static const ParmEnum* const list[2] = {&item, nullptr};
    return list;
}

const ParmEnum* const* MaterialEnums::ReflectionFromAlpha()
{
    static const ParmEnum item = NamedScalar("$nmapalpha", -1.0f);
    static const ParmEnum* const list[2] = {&item, nullptr};
    return list;
}

MaterialClass::MaterialClass(MaterialSystem* system) : m_pSystem(system)
{
    IRenderer* renderer = system ? system->GetRenderer() : nullptr;
    if (!renderer)
        return;
    static const uint words[4] = {0x110, 0x130, 0x310, 0x330};
    for (uint i = 0; i < 4; ++i) {
        SamplerAddressState state;
        state.m_iWord = words[i];
        state.m_iBorder = 0;
        m_AddressStates[i] = renderer->CreateSamplerAddressState(state);
    }
}

MaterialClass::MaterialClass(const MaterialClass& other)
    : m_pSystem(other.m_pSystem), m_pHost(other.m_pHost), m_pContext(other.m_pContext), m_VarDefs(other.m_VarDefs),
      m_VarMap(other.m_VarMap), m_VarByPooledName(other.m_VarByPooledName), m_bSharedNames(other.m_bSharedNames)
{
    for (uint i = 0; i < 4; ++i)
        m_NamePairs[i] = other.m_NamePairs[i];
}

MaterialClass& MaterialClass::operator=(const MaterialClass& other)
{
    m_pSystem = other.m_pSystem;
    m_pHost = other.m_pHost;
    m_pContext = other.m_pContext;
    m_VarDefs = other.m_VarDefs;
    m_VarMap = other.m_VarMap;
    m_VarByPooledName = other.m_VarByPooledName;
    m_bSharedNames = other.m_bSharedNames;
    for (uint i = 0; i < 4; ++i)
        m_NamePairs[i] = other.m_NamePairs[i];
    return *this;
}

int MaterialClass::CompareMaterials(const Material* a, const Material* b) const
{
    const uint x = a->GetCreationFlags(), y = b->GetCreationFlags();
    return x < y ? -1 : (x > y ? 1 : 0);
}

int MaterialClass::CompareVariables(const Material* a, const Material* b, std::initializer_list<uint> order)
{
    for (uint index : order)
        if (const int c = a->CompareVariable(b, index))
            return c;
    return 0;
}

namespace {

// Every material class whose HasType also answers for a base, with the
// name of that base; a name that is not listed has no base.
struct MaterialTypeLink {
    const char* name;
    const char* base;
};
constexpr MaterialTypeLink kMaterialTypeLinks[] = {
    {"GenericVertexlit", "Generic"},
    {"DoubleSide", "GenericVertexlit"},
    {"Generic2D", "Generic"},
    {"Sprite", "GenericSprite"},
    {"GenericSkinned", "GenericVertexlit"},
    {"DoubleSideSkinned", "GenericSkinned"},
    {"HumanSkin", "GenericSkinned"},
    {"GenericFresnel", "Generic"},
    {"Tree", "GenericVertexlit"},
    {"Plants", "Tree"},
    {"Refract", "Generic"},
    {"SimpleRefract", "GenericSprite"},
    {"DecalTree", "Decal"},
    {"ParticleSprite", "Particle"},
    {"ParticlePoint", "Particle"},
    {"ParticleStreak", "ParticleSprite"},
    {"FilmGrainEffect", "PostprocessEffect"},
    {"DepthOfFieldEffect", "PostprocessEffect"},
    {"RainEffect2", "PostprocessEffect"},
    {"FXAAEffect", "PostprocessEffect"},
    {"SmartGammaEffect", "PostprocessEffect"},
    {"SSAOEffect", "PostprocessEffect"},
    {"ColorsEffect", "PostprocessEffect"},
};

const char* MaterialTypeBase(const char* name)
{
    for (const MaterialTypeLink& link : kMaterialTypeLinks)
        if (std::strcmp(link.name, name) == 0)
            return link.base;
    return nullptr;
}

} // namespace

bool MaterialClass::IsTypeOf(CStr type, const char* name)
{
    const char* t = type.cstr();
    if (!t)
        return false;
    for (; name; name = MaterialTypeBase(name))
        if (std::strcmp(t, name) == 0)
            return true;
    return false;
}

bool MaterialClass::TouchTextures(Material* material)
{
    bool ready = true;
    for (uint i = 0; i < m_VarDefs.Count(); ++i)
        if (m_VarDefs[i].Type() == DVT_TEXTURE && material->IsVariableSet(i))
            ready = material->TouchTexture(i) && ready;
    return ready;
}

uint MaterialClass::AddVarDef(const MaterialVarDef& def)
{
    MaterialVarDef copy;
    def.CopyStatic(copy);
    copy.m_iUsage = def.m_iUsage;
    copy.m_iTextureParam = def.m_iTextureParam;
    const uint index = m_VarDefs.Count();
    copy.m_iIndex = index;
    // A text the string pool refused comes back null.
    if (!copy.HasTextsOf(def) || m_VarDefs.Insert(copy) < 0) {
        m_bComplete = false;
        return 0xFFFFFFFFu;
    }
    // Variables without a name hold a class's run-time state: no file or
    // lookup reaches them, and the map keeps no empty key. A name already
    // mapped keeps its first index; one the map could not take fails.
    const CStr name(m_VarDefs[index].m_Name);
    uint known;
    if (name.cstr() && name.cstr()[0]) {
        if (m_VarMap.Insert(name, index)) {
            const uint bit = NamePairBit(name.cstr());
            m_NamePairs[bit >> 6] |= uint64_t{1} << (bit & 63);
            // Only a shortcut: without its entry the text map answers.
            m_VarByPooledName.Insert(reinterpret_cast<std::uintptr_t>(name.cstr()), index);
        } else if (!m_VarMap.Find(name, known)) {
            m_VarDefs.RemoveAt(index);
            m_bComplete = false;
            return 0xFFFFFFFFu;
        } else {
            m_bSharedNames = true;
        }
    }
    return index;
}

uint MaterialClass::AddZEnableVar()
{
    return AddVarDef(MaterialVarDef(DVT_BOOL, "zenable", "true", "checkbox", nullptr, "Enables Z-buffer compare"));
}

uint MaterialClass::AddZWriteVar()
{
    return AddVarDef(MaterialVarDef(DVT_BOOL, "zwrite", "true", "checkbox", nullptr, "Enables Z-buffer writes"));
}

uint MaterialClass::GetVariableIndex(CStr name) const
{
    uint index;
    // Empty names are never mapped.
    if (!name.cstr() || !name.cstr()[0] || !MayDeclare(name.cstr()))
        return 0xFFFFFFFFu;
    if (m_VarByPooledName.Find(reinterpret_cast<std::uintptr_t>(name.cstr()), index))
        return index;
    return m_VarMap.Find(name, index) ? index : 0xFFFFFFFFu;
}

const IVariable* MaterialClass::GetContextMember(const Variable* v) const
{
    if (!m_pContext || v->memberIndex < 0)
        return nullptr;
    Instance* instance = MaterialHost::Of(m_pHost).ObjectInstance(m_pContext);
    const Class* cls = instance ? instance->GetClass() : nullptr;
    const uint member = static_cast<uint>(v->memberIndex);
    if (!cls || cls->GetNumVariables() <= member || cls->GetVariable(member) != v)
        return nullptr;
    return instance->GetIVariable(member);
}

const IVariable* MaterialClass::GetVariable(const Variable* v) const
{
    if (v->memberIndex < 0)
        return &v->value;
    if (const IVariable* member = GetContextMember(v))
        return member;
    // Shared fallbacks, refilled whenever handed out.
    static float ones[4];
    static float zeros[4];
    static IVariable cell;
    if (v->kind == VT_FLOAT && !v->IsPtr()) {
        cell.SetFloat(1.0f);
    } else if (v->kind == VT_FLOAT) {
        ones[0] = ones[1] = ones[2] = ones[3] = 1.0f;
        cell.SetPtr(ones);
    } else if (v->kind == VT_VECTOR || v->IsPtr()) {
        zeros[0] = zeros[1] = zeros[2] = zeros[3] = 0.0f;
        cell.SetPtr(zeros);
    } else {
        cell.SetInt(-1);
    }
    return &cell;
}

void MaterialClass::SetAddressMode(uint sampler, const Material* material, uint index)
{
    MaterialSystem* system = material->GetMaterialSystem();
    IRenderer* renderer = system ? system->GetRenderer() : nullptr;
    if (!renderer)
        return;
    const MaterialVarTexture* record = material->GetTexture(index);
    uint state;
    if (record && record->usage == 5) {
        state = 3; // the renderer's own clamped state
    } else {
        const uint flags = record ? record->loadFlags : 0;
        state = m_AddressStates[((flags & TLF_CLAMPU) ? 1 : 0) + ((flags & TLF_CLAMPV) ? 2 : 0)];
    }
    renderer->SetSamplerAddressState(sampler, state);
}

namespace {

void ApplyFilterSlot(uint sampler, uint slot)
{
    MaterialSystem* system = GetMaterialSystem();
    IRenderer* renderer = system ? system->GetRenderer() : nullptr;
    if (!renderer)
        return;
    // The renderer sends the word only when the sampler's differs.
    SamplerFilterState state;
    state.m_iValue = system->GetFilterWord(slot);
    renderer->SetSamplerFilterState(sampler, renderer->CreateSamplerFilterState(state));
}

} // namespace

void MaterialClass::SetFilterMode(uint sampler, uint usage)
{
    ApplyFilterSlot(sampler, usage < NUM_TEXUSAGES ? m_TextureUsage2Filter[usage] : FILTERSLOT_POINT);
}

void MaterialClass::SetFilterMode(uint sampler, const Material* material, uint index)
{
    const MaterialVarTexture* record = material->GetTexture(index);
    if (!record || (record->loadFlags & TLF_NOFILTER))
        ApplyFilterSlot(sampler, FILTERSLOT_POINT);
    else
        SetFilterMode(sampler, record->usage);
}

bool ClampNonFiniteValues(const MaterialClass* cls, Material* material)
{
    bool changed = false;
    for (uint i = 0; i < cls->GetNumVariables(); ++i) {
        MaterialVar* slot = material->GetVariable(i);
        const MaterialVarDef* def = cls->GetVariableDef(i);
        if (!slot || slot->ref || !def || def->IsArray())
            continue; // unset, or bound to a script variable
        const DataVarType type = def->Type();
        if (type == DVT_FLOAT) {
            auto* s = static_cast<MaterialVarScalar*>(slot);
            if (!std::isfinite(s->value)) {
                s->value = matpass::RepairedValue(s->value, matpass::NumberAt(def->m_Default, 0, 0.0f),
                                                  def->m_EditorParams);
                changed = true;
            }
        } else if (type == DVT_COLOR) {
            float* v = &static_cast<MaterialVarColor*>(slot)->value.r;
            for (uint k = 0; k < 4; ++k)
                if (!std::isfinite(v[k])) {
                    v[k] = matpass::RepairedValue(v[k], matpass::NumberAt(def->m_Default, k, 0.0f), nullptr);
                    changed = true;
                }
        }
    }
    return changed;
}

void LogClampedMaterial(const Material* material)
{
    LogSeamF(4, "Material '%s' has values out of their range; using limits",
             material && material->GetName() ? material->GetName() : "");
}

} // namespace qlr
