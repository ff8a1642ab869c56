// The general material keywords (properties) with their value lists, the
// physical materials read from the script globals, and the deform functions.
#include <cstring>

#include "materials/qlr_materialsystem.h"
#include "script/qlr_scriptcontext.h"
#include "script/qlr_scriptvariable.h"

namespace qlr {

namespace {

constexpr ParmEnum Entry(const char* name, const char* description, int value)
{
    ParmEnum e{name, description, {}};
    e.value.i = value;
    return e;
}

const ParmEnum s_CullCCW = Entry("ccw", "Visible only from one side. Default", 0);
const ParmEnum s_CullNone = Entry("none", "Visible from both sides", 1);
const ParmEnum* const s_Culling[] = {&s_CullCCW, &s_CullNone, nullptr};

const ParmEnum s_SortOpaque = Entry("opaque", "non-translucent geometry, or alpha-masked", 0);
const ParmEnum s_SortTranslucent = Entry("translucent", "translucent geometry, water, glass etc.", 4);
const ParmEnum s_SortDecal = Entry("decal", "Dynamic decals", 3);
const ParmEnum s_SortMark = Entry("mark", "Static decals, scratches, signs, writings, blood marks etc", 2);
const ParmEnum s_SortNear = Entry("near", "near camera effects. Bloodspurts", 5);
const ParmEnum s_SortOverlay =
    Entry("overlay", "sorted behind framebuffer copy. Used for refract effects that need current view", 6);
const ParmEnum s_SortOverall =
    Entry("overall", "sorted behind all, and after zbuffer clear. Used for firstperson weapons etc.", 7);
const ParmEnum* const s_Sorting[] = {&s_SortOpaque, &s_SortTranslucent, &s_SortDecal, &s_SortMark,
                                     &s_SortNear,   &s_SortOverlay,     &s_SortOverall, nullptr};

const ParmEnum s_SurfSolid = Entry("solid", nullptr, 0);
const ParmEnum s_SurfNonSolid = Entry("nonsolid", nullptr, 0x40000);
const ParmEnum s_SurfNoDamage = Entry("nodamage", nullptr, 0);
const ParmEnum s_SurfNoCastShadow = Entry("nocastshadow", nullptr, 0);
const ParmEnum s_SurfAreaPortal = Entry("areaportal", nullptr, 0);
const ParmEnum s_SurfNoDraw = Entry("nodraw", nullptr, 0x80);
const ParmEnum s_SurfNoImpact = Entry("noimpact", "geometry do not make any impact sounds or effects", 0x10);
const ParmEnum s_SurfNoMarks = Entry("nomarks", "geometry will not receive any decals nor visible damage", 0x20);
const ParmEnum s_SurfDust = Entry("dust", "geometry will be dusty when collides", 0x80000);
const ParmEnum* const s_SurfaceParms[] = {&s_SurfSolid,      &s_SurfNonSolid,   &s_SurfNoDamage,
                                          &s_SurfNoCastShadow, &s_SurfAreaPortal, &s_SurfNoDraw,
                                          &s_SurfNoImpact,   &s_SurfNoMarks,    &s_SurfDust,
                                          nullptr};

const ParmEnum s_PassNoAmbient =
    Entry("noambient", "switches off ambient lightning and is full-bright as original texture", 0x10);
const ParmEnum s_PassNoLight = Entry("nolight", "switches off lights.", 0x40);
const ParmEnum s_PassNoEnvironment = Entry("noenvironment", "switches off environmental reflections", 0x80);
// "solid" is the same entry as the first surface parameter.
const ParmEnum* const s_PassMask[] = {&s_PassNoAmbient, &s_PassNoLight, &s_PassNoEnvironment, &s_SurfSolid,
                                      nullptr};

constexpr MaterialDeformDesc Deform(const char* name, const char* help, int type, uint parms)
{
    MaterialDeformDesc d{Entry(name, help, type), {}};
    for (uint i = 0; i < 4; ++i)
        d.parms[i] = i < parms ? DVT_FLOAT : DVT_UNKNOWN;
    return d;
}

const MaterialDeformDesc s_Deforms[] = {
    Deform("tcmod scale", "scales U,V around center (CenterU, CenterV, ScaleU, ScaleV)", 6, 4),
    Deform("tcmod shift", "shifts U,V (OffsetU, OffsetV)", 8, 2),
    Deform("tcmod rotate", "rotates U,V (Angle, CenterU, CenterV)", 9, 3),
    Deform("tcmod scale2", "scales U,V around center (CenterU, CenterV, ScaleU, ScaleV)", 10, 4),
    Deform("tcmod shift2", "shifts U,V (OffsetU, OffsetV)", 12, 2),
    Deform("tcmod rotate2", "rotates U,V (Angle, CenterU, CenterV)", 13, 3),
    Deform("vcmod scale", "moves vertex on normal axis", 1, 1),
    Deform("vcmod sin", "waves with mesh in U,V plane", 2, 4),
    Deform("vcmod xysin", "waves with mesh in X,Y plane", 3, 4),
};
const MaterialDeformDesc* const s_DeformList[] = {&s_Deforms[0], &s_Deforms[1], &s_Deforms[2], &s_Deforms[3],
                                                  &s_Deforms[4], &s_Deforms[5], &s_Deforms[6], &s_Deforms[7],
                                                  &s_Deforms[8], nullptr};

constexpr const char* PHYSICAL_PREFIX = "MATERIAL_";
constexpr uint MAX_PHYSICAL = 255;

} // namespace

uint IMaterialSystem::AddProperty(const MaterialVarDef& def)
{
    MaterialVarDef copy;
    def.CopyStatic(copy);
    // A text the string pool refused comes back null.
    if (!copy.HasTextsOf(def))
        return 0xFFFFFFFFu;
    copy.m_iUsage = def.m_iUsage;
    copy.m_iTextureParam = def.m_iTextureParam;
    const uint index = m_Properties.Count();
    copy.m_iIndex = index;
    if (m_Properties.Insert(copy) < 0)
        return 0xFFFFFFFFu;
    const CStr name(m_Properties[index].m_Name);
    uint known;
    // A known name keeps its first index; an unknown one the map did not
    // take takes the property back with it.
    if (name.cstr()) {
        if (m_PropertyMap.Insert(name, index)) {
            // Only a shortcut: without its entry the text map answers.
            m_PropertyByPooledName.Insert(reinterpret_cast<std::uintptr_t>(name.cstr()), index);
        } else if (!m_PropertyMap.Find(name, known)) {
            m_Properties.RemoveAt(index);
            return 0xFFFFFFFFu;
        }
    }
    return index;
}

int IMaterialSystem::GetPropertyIndex(CStr name) const
{
    uint index;
    if (!name.cstr())
        return -1;
    if (m_PropertyByPooledName.Find(reinterpret_cast<std::uintptr_t>(name.cstr()), index))
        return static_cast<int>(index);
    return m_PropertyMap.Find(name, index) ? static_cast<int>(index) : -1;
}

const MaterialDeformDesc* const* IMaterialSystem::GetDeformFuncs() const
{
    return s_DeformList;
}

bool IMaterialSystem::RegisterProperties(ScriptContext* script)
{
    bool complete = true;
    m_Physical.Clear();
    m_PhysicalList.Clear();
    if (script) {
        const size_t prefix = std::strlen(PHYSICAL_PREFIX);
        for (qlr::Variable* v : script->GetGlobalVariables()) {
            if (m_Physical.Count() >= MAX_PHYSICAL)
                break;
            if (!v || !v->name || v->kind != VT_INT || v->IsPtr() || std::strncmp(v->name, PHYSICAL_PREFIX, prefix))
                continue;
            const int value = v->value.i;
            if (value < 0 || value > 255)
                continue;
            char lower[256];
            std::strncpy(lower, v->name + prefix, sizeof lower - 1);
            lower[sizeof lower - 1] = 0;
            for (char* c = lower; *c; ++c)
                if (*c >= 'A' && *c <= 'Z')
                    *c = static_cast<char>(*c - 'A' + 'a');
            const char* name = CStr(lower).Static().cstr();
            if (!name || m_Physical.Insert(Entry(name, name, value)) < 0)
                complete = false;
        }
    }
    // The list points into the entries, which no longer move; it ends with
    // a null entry whatever memory allowed.
    if (!m_PhysicalList.SetCapacity(m_Physical.Count() + 1)) {
        complete = false;
        m_Physical.Clear();
        m_PhysicalList.SetCapacity(0);
    }
    for (const ParmEnum& e : m_Physical)
        m_PhysicalList.Insert(&e);
    if (m_PhysicalList.Insert(nullptr) < 0)
        complete = false;

    m_Properties.Clear();
    m_PropertyMap.Clear();
    m_PropertyByPooledName.Clear();
    auto add = [&](const MaterialVarDef& def) {
        if (AddProperty(def) == 0xFFFFFFFFu)
            complete = false;
    };
    add(MaterialVarDef(DVT_INT, "cull", "ccw", "combobox", nullptr, "Enables doubleside material", s_Culling));
    add(MaterialVarDef(DVT_INT, "sort", "opaque", "combobox", nullptr, "Defines sorting group", s_Sorting));
    add(MaterialVarDef(DVT_INT, "sortbias", "0", "slider", "-16 15 1", "Fine defines sorting bias"));
    add(MaterialVarDef(DVT_BOOL, "castshadow", "false", "checkbox", nullptr, "Casts shadows"));
    add(MaterialVarDef(DVT_BOOL, "receiveshadow", "false", "checkbox", nullptr, "Receive shadow"));
    add(MaterialVarDef(DVT_FLOAT, "distance", "-1", "editbox", nullptr,
                       "Distance until material is not rendered. Default is -1, infinity."));
    add(MaterialVarDef(DVT_FLAGS, "surfparm", nullptr, "flags", nullptr, "Surface parameters", s_SurfaceParms));
    add(MaterialVarDef(DVT_INT, "physmaterial", "default", "combobox", nullptr,
                       "Physical material. Surfaces with certain material sounds and behave like:",
                       m_PhysicalList.GetData()));
    add(MaterialVarDef(DVT_FLAGS, "passmask", nullptr, "flags", nullptr, "Switches on/off render passes",
                       s_PassMask));
    add(MaterialVarDef(DVT_BOOL, "mirror", "false", "checkbox", nullptr, "Surface is mirroring"));
    return complete;
}

} // namespace qlr
