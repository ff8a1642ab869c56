// The engine's script API: what the engine gives the scripts without a
// native call. Declared once, before the first compile, in the context's
// own module.
#include <cstring>

#include "materials/qlr_matobject.h"
#include "scriptapi/qlr_quellarscript.h"
#include "world/qlr_entity.h"
#include "world/qlr_shapes.h"

namespace qlr {

namespace {

struct IntConstant {
    const char* name;
    int value;
};

constexpr int Bits(uint value)
{
    return static_cast<int>(value);
}

// The int constants in the order of declaration; the two float constants of
// the engine ("FLT_MAX", "FLT_MIN" first, "TICK_PERIOD" after the land-mark
// answers) are declared between them, and the widgets' constants (their
// type ids, flags, alignments and video commands) after the trace flags.
const IntConstant kConstantsBeforeWidgets[] = {
    // mouse
    {"MS_LB", 1},
    {"MS_MB", 2},
    {"MS_RB", 3},
    {"MS_X", 4},
    {"MS_Y", 5},
    // trace flags
    {"TRACE_BONES", 2},
    {"TRACE_ENTS", 16},
    {"TRACE_LINE", 32},
    {"TRACE_WORLD", 64},
    {"TRACE_ONLY_PHYSICS", 128},
    {"TRACE_WATER", 256},
    {"TRACE_PASSTRANSLUCENT", 512},
    {"TRACE_RAGDOLLS", 1024},
    {"TRACE_VISTEST", 8},
    {"TRACE_NOTRACE", 2048},
    {"TRACE_TRANSPARENT_OCCLUDERS", 4096},
};

// After the constants the widgets declare.
const IntConstant kConstantsAfterWidgets[] = {
    // entity flags
    {"TFL_VISIBLE", 1},
    {"TFL_SOLID", 2},
    {"TFL_ACTIVE", 512},
    {"TFL_TRIGGER", 4},
    {"TFL_AREASPLITTER", 2048},
    {"TFL_AREACLOSED", 4096},
    {"TFL_USER1", 8192},
    {"TFL_USER2", 0x4000},
    {"TFL_USER6", 0x80000},
    {"TFL_TRANSLUCENT", 128},
    // entity event bits: the bit number is the event's method slot
    {"EV_TOUCH", 1},
    {"EV_EXTRA", 16},
    {"EV_INIT", 8},
    {"EV_VISIBLE", 128},
    {"EV_NOTVISIBLE", 32},
    {"EV_FRAME", 64},
    {"EV_POSTFRAME", 256},
    {"EV_TICK", 0x4000000},
    {"EV_WORLDPROCESS", 512},
    {"EV_FLASHLIGHT", 1024},
    {"EV_ANIMEND", 0x4000},
    {"EV_ANIMBLEND", 0x10000},
    {"EV_SOUNDEND", 0x80000},
    {"EV_JOINTBREAK", 0x20000000},
    {"EV_PHYSICSMOVE", 0x40000000},
    {"EV_CONTACT", Bits(0x80000000u)},
    {"EV_SIMULATE", 0x8000000},
    {"EV_ALL", -1},
    // animation flags
    {"AF_ONCE", 1},
    {"AF_USER", 2},
    {"AF_RESET", 4},
    {"AF_FORCEFPS", 8},
    {"AF_BLENDOUT", 16},
    {"AF_NOANIMEND", 64},
    {"AF_NOANIMHOOKS", 32},
    // light flags and types
    {"LFL_CHEAP", 1},
    {"LFL_DYNAMIC", 0x8000000},
    {"LFL_CASTSHADOW", 2},
    {"LFL_FLASHLIGHT", 16},
    {"LT_AMBIENT", 1},
    {"LT_POINT", 2},
    {"LT_SPOT", 3},
    {"LT_DIRECTIONAL", 4},
    // surface flags
    {"SURF_NOIMPACT", 16},
    {"SURF_NOMARKS", 32},
    {"SURF_DUST", 0x80000},
    {"SURF_MATERIAL_MASK", Bits(0xFF000000u)},
    {"SURF_MATERIAL_SHIFT", 24},
    // contents
    {"C_SOLID", 1},
    {"C_DETAIL", 0x8000000},
    {"C_WATER", 32},
    {"C_TRANSLUCENT", 0x20000000},
    {"C_LEAF", Bits(0x80000000u)},
    // file modes
    {"FILEMODE_WRITE", 3},
    {"FILEMODE_READ", 1},
    // angle indices
    {"PITCH", 0},
    {"YAW", 1},
    {"ROLL", 2},
    {"true", 1},
    {"false", 0},
    {"NULL", 0},
    // debug shape types
    {"SHAPE_BBOX", 1},
    {"SHAPE_DIAMOND", 11},
    {"SHAPE_PYRAMID", 12},
    {"SHAPE_LINE", 2},
    {"SHAPE_CYLINDER", 10},
    {"SHAPE_SPHERE", 9},
    // debug shape style flags
    {"SS_NOZBUFFER", 1},
    {"SS_NOZWRITE", 2},
    {"SS_NOZUPDATE", 2},
    {"SS_DOUBLESIDE", 16},
    {"SS_WIREFRAME", 4},
    {"SS_TRANSP", 8},
    {"SS_ONCE", 32},
    {"SS_NOOUTLINE", 64},
    {"SS_NOCULL", 256},
    {"SS_VISIBLE", 512},
    // particle emitter parameters
    {"EP_CONEANGLE", 1},
    {"EP_EMITOFFSET", 2},
    {"EP_VELOCITY", 3},
    {"EP_VELOCITY_RND", 4},
    {"EP_AVELOCITY", 5},
    {"EP_SIZE", 6},
    {"EP_STRETCH", 7},
    {"EP_RANDOM_ANGLE", 8},
    {"EP_RANDOM_ROT", 9},
    {"EP_AIR_RESISTANCE", 10},
    {"EP_AIR_RESISTANCE_RND", 11},
    {"EP_GRAVITY_SCALE", 12},
    {"EP_GRAVITY_SCALE_RND", 13},
    {"EP_BIRTH_RATE", 14},
    {"EP_BIRTH_RATE_RND", 15},
    {"EP_LIFETIME", 16},
    {"EP_LIFETIME_RND", 17},
    {"EP_LIFETIME_BY_ANIM", 18},
    {"EP_ANIM_ONCE", 19},
    {"EP_EFFECT_TIME", 21},
    {"EP_REPEAT", 22},
    {"EP_SORT", 25},
    {"EP_CURRENT_TIME", 23},
    {"EP_ACTIVE_PARTICLES", 24},
    // activity states
    {"AS_ACTIVE", 1},
    {"AS_INACTIVE", 0},
    {"AS_ALWAYS_ACTIVE", 2},
    // land-mark decal answers
    {"LMD_VALID", 0},
    {"LMD_TOO_FAR", 2},
    {"LMD_ERROR", -1},
    {"LMD_DIFF_ENT", 1},
};

const IntConstant kConstantsAfterTick[] = {
    // sound flags
    {"SFX_ONCE", 0x10000},
    {"SFX_MUSIC", 0x20000},
    {"SFX_AMBIENT", 0x40000},
    {"SFX_3D", 0x80000},
    {"SFX_DISCARDABLE", 0x100000},
    {"SFX_DIRECTIONAL", 0x200000},
    {"SFX_DOPPLER", 0x400000},
    {"SFX_STATIC", 0x800000},
    {"SFX_NOTEST", 0x1000000},
    {"SOUND_NO_SHADER", -1},
    {"SOUND_NOT_PLAYING", 0},
    // file attributes
    {"FILEATTR_DIRECTORY", 1},
    {"FILEATTR_HIDDEN", 2},
    {"FILEATTR_READONLY", 4},
    {"FILEATTR_INVALID", -1},
};

float FloatFromBits(uint bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

void QuellarScriptContext::InitAPI()
{
    // Handle types.
    AddType("vobject", static_cast<VType>(12), 4);
    AddType("hsound", static_cast<VType>(13), 4);

    // Root classes, open so that scripts may still give them bodies; their
    // native sizes are those of the objects their instances are. Declared
    // again (after a reset), the classes there are stay.
    if (!m_pRootEntityClass && !FindType("_entity", false)) {
        m_pRootEntityClass = new EntityClass(this, "_entity", static_cast<uint>(sizeof(Entity)), nullptr);
        if (m_pRootEntityClass && !AddClass(m_pRootEntityClass, CF_OPEN)) {
            delete m_pRootEntityClass;
            m_pRootEntityClass = nullptr;
        }
    }
    DeclareAddedClasses();
    if (!FindType("Shape", false)) {
        auto* shapeClass = new Class(this, "Shape", static_cast<uint>(sizeof(Shape)), nullptr);
        if (shapeClass && AddClass(shapeClass, CF_OPEN))
            Shape::m_pcType = shapeClass;
        else
            delete shapeClass;
    }
    auto* moduleClass = FindType("ScriptModule", false)
                            ? nullptr
                            : new Class(this, "ScriptModule", static_cast<uint>(sizeof(ScriptModule)), nullptr);
    if (moduleClass && AddClass(moduleClass, CF_OPEN)) {
        ScriptModule::m_pClassPtr = moduleClass;
        // The context is an instance of "ScriptModule" too: a member a
        // script gives the class lies past the whole context object.
        m_pClass = moduleClass;
        m_iSizeof = static_cast<uint>(sizeof(QuellarScriptContext));
    } else {
        delete moduleClass;
    }

    // Globals. A name a script declared before keeps its variable; the
    // engine takes it only when it has the kind the engine reads or writes.
    auto global = [this](const char* name, const VarType* type, int count, short flags,
                         bool* created = nullptr) -> Variable* {
        const uint before = GetGlobalVariables().Count();
        Variable* v = AddVariable(name, type, count, flags);
        if (created)
            *created = v && GetGlobalVariables().Count() != before;
        if (!v || v->kind != static_cast<ushort>(type->GetVType()))
            return nullptr;
        const bool array = (flags & VF_INLINE) != 0 && type->GetVType() != VT_VECTOR;
        if (array && (!v->IsPtr() || v->ArraySize() < static_cast<uint>(count)))
            return nullptr;
        return v;
    };
    auto initialInt = [&](const char* name, int value) -> Variable* {
        bool created = false;
        Variable* v = global(name, GetIntType(), 1, 0, &created);
        if (v && created)
            v->value.SetInt(value);
        return v;
    };
    VarType* moduleType = FindType("ScriptModule", false);
    if (moduleType) {
        m_Globals.scriptModule = global("g_Script", moduleType, 0, VF_PROTECTED);
        if (m_Globals.scriptModule)
            m_Globals.scriptModule->value.SetPtr(static_cast<Instance*>(this));
    }
    global("g_iWidth", GetIntType(), 1, 0);
    global("g_iHeight", GetIntType(), 1, 0);
    m_Globals.ftime = global("ftime", GetFloatType(), 0, VF_PROTECTED);
    global("g_iViewFrame", GetIntType(), 0, VF_PROTECTED);
    global("g_iIsOutdoor", GetIntType(), 0, VF_PROTECTED);
    m_Globals.traceContent = global("g_iTraceContent", GetIntType(), 0, VF_PROTECTED);
    m_Globals.traceSurfparm = global("g_iTraceSurfparm", GetIntType(), 0, VF_PROTECTED);
    m_Globals.traceBone = global("g_iTraceBone", GetIntType(), 0, VF_PROTECTED);
    m_Globals.traceShader = global("g_strTraceShader", GetStringType(), 1, 0);
    m_Globals.lmb = global("LMB", GetIntType(), 0, VF_PROTECTED);
    m_Globals.rmb = global("RMB", GetIntType(), 0, VF_PROTECTED);
    m_Globals.mmb = global("MMB", GetIntType(), 0, VF_PROTECTED);
    global("MouseDeltaX", GetIntType(), 1, 0);
    global("MouseDeltaY", GetIntType(), 1, 0);
    global("MouseWheel", GetIntType(), 0, VF_PROTECTED);
    m_Globals.joyAxis = global("JoyAxis", GetVectorType(), 0, VF_PROTECTED);
    m_Globals.joyRAxis = global("JoyRAxis", GetVectorType(), 0, VF_PROTECTED);
    m_Globals.joySliders = global("JoySliders", GetFloatType(), 16, VF_PROTECTED | VF_INLINE);
    m_Globals.joyButtons = global("JoyButtons", GetIntType(), 16, VF_PROTECTED | VF_INLINE);
    global("JoyPOV", GetIntType(), 4, VF_PROTECTED | VF_INLINE);
    m_Globals.rShape = initialInt("r_shape", 1);
    m_Globals.rParallax = initialInt("r_parallax", 1);
    m_Globals.rNormal = initialInt("r_normal", 1);
    SetNormalMapsSwitch(m_Globals.rNormal);
    SetParallaxSwitch(m_Globals.rParallax);
    m_Globals.rDisplay = initialInt("r_display", 1);
    m_Globals.physMaxIterations = initialInt("phys_MaxIterations", 5);
    bool created = false;
    m_Globals.physFixedTick = global("phys_FixedTick", GetFloatType(), 1, 0, &created);
    if (m_Globals.physFixedTick && created)
        m_Globals.physFixedTick->value.SetFloat(1.0f / 60.0f);

    // Constants.
    auto intConstant = [&](const IntConstant& c) { DeclareIntConstant(c.name, c.value); };
    auto floatConstant = [&](const char* name, float value) {
        bool isNew = false;
        if (Variable* v = global(name, GetFloatType(), 0, VF_CONST, &isNew); v && isNew)
            v->value.SetFloat(value);
    };
    floatConstant("FLT_MAX", FloatFromBits(0x7F7FFFFFu));
    floatConstant("FLT_MIN", FloatFromBits(0x00800000u));
    for (const IntConstant& c : kConstantsBeforeWidgets)
        intConstant(c);
    DeclareAddedConstants();
    for (const IntConstant& c : kConstantsAfterWidgets)
        intConstant(c);
    floatConstant("TICK_PERIOD", FloatFromBits(0x3D888889u));
    for (const IntConstant& c : kConstantsAfterTick)
        intConstant(c);
}

bool QuellarScriptContext::DeclareIntConstant(const char* name, int value)
{
    const uint before = GetGlobalVariables().Count();
    Variable* v = AddVariable(name, GetIntType(), 0, VF_CONST);
    if (!v || v->kind != static_cast<ushort>(VT_INT))
        return false;
    if (GetGlobalVariables().Count() != before)
        v->value.SetInt(value);
    return true;
}

} // namespace qlr
