// The engine's natives on particle effects shown by entities: emitter
// parameters of the instance and of the effect as loaded, the emitters'
// names, the remembered emitter position and the count of live particles.
//
// Each takes an entity and makes the entity check; each works only when the
// entity's instance is a particle effect instance and otherwise does
// nothing and gives 0. A parameter value is handed to the effect as the
// script word: a vector parameter must come as a vector (the word is the
// address of its floats), and an output must be a writable vector or a
// writable int or float word, so that no other kind of word is written
// through or overwritten. The names go only into an array that holds all
// of them.
#include "script/qlr_scriptlibrary.h"
#include "script/qlr_scriptvalue.h"
#include "scriptapi/qlr_nativechecks.h"
#include "scriptapi/qlr_quellarscript.h"
#include "world/qlr_emitorparm.h"
#include "world/qlr_entity.h"
#include "world/qlr_particleeffectbase.h"
#include "world/qlr_particleeffectinstancebase.h"

namespace qlr {

using namespace scriptlib;
using natives::CheckEntity;
using natives::EntityOf;

namespace {

// The most names one call gives back.
constexpr uint MAX_EMITOR_NAMES = 64;

ParticleEffectInstanceBase* EffectInstance(Entity* entity)
{
    if (!CheckEntity(entity))
        return nullptr;
    VObjectInstance* instance = entity->GetInstance();
    return instance && instance->HasType(TYPEID_PARTICLEEFFECTINSTANCE) ? static_cast<ParticleEffectInstanceBase*>(instance)
                                                                         : nullptr;
}

// The effect an effect instance shows, or null.
ParticleEffectBase* EffectOf(ParticleEffectInstanceBase* instance)
{
    VObject* object = instance ? instance->GetVObject() : nullptr;
    return object && object->HasType(TYPEID_PARTICLEEFFECT) ? static_cast<ParticleEffectBase*>(object) : nullptr;
}

bool IsVectorWord(const Variable* declared, const IVariable* word)
{
    return declared && declared->kind == VT_VECTOR && declared->IsPtr() && word->p;
}

// Whether argument index may carry the parameter's value into the effect.
bool ValueFits(uint index, uint parm, const IVariable* word)
{
    return !IsVectorEmitorParm(parm) || IsVectorWord(ParmDef(index), word);
}

// Whether argument index may take the parameter's value.
bool OutputFits(uint index, uint parm, const IVariable* word)
{
    const Variable* declared = ParmDef(index);
    if (!IsWritable(declared))
        return false;
    if (IsVectorEmitorParm(parm))
        return IsVectorWord(declared, word);
    return !declared->IsPtr() && (declared->kind == VT_INT || declared->kind == VT_FLOAT);
}

// The names parameter: a string array, or an untyped one that also takes
// NULL (no array).
bool NamesArg(const Variable* v)
{
    return StringArrayArg(v) || (v && v->kind == VT_VOID);
}

void PutInt(Variable* result, int value)
{
    if (result)
        result->value.SetInt(value);
}

void Native_SetParticleParm(IVariable** args, Variable*)
{
    ParticleEffectInstanceBase* instance = EffectInstance(EntityOf(args[0]));
    const auto parm = static_cast<uint>(args[2]->i);
    if (instance && ValueFits(3, parm, args[3]))
        instance->SetParm(static_cast<uint>(args[1]->i), parm, args[3]);
}

void Native_GetParticleParm(IVariable** args, Variable*)
{
    ParticleEffectInstanceBase* instance = EffectInstance(EntityOf(args[0]));
    const auto parm = static_cast<uint>(args[2]->i);
    if (instance && OutputFits(3, parm, args[3]))
        instance->GetParm(static_cast<uint>(args[1]->i), parm, args[3]);
}

// The value the effect was loaded with.
void Native_GetParticleParmOriginal(IVariable** args, Variable*)
{
    ParticleEffectBase* effect = EffectOf(EffectInstance(EntityOf(args[0])));
    const auto parm = static_cast<uint>(args[2]->i);
    if (effect && OutputFits(3, parm, args[3]))
        effect->GetParm(static_cast<uint>(args[1]->i), parm, args[3]);
}

// Without an array the emitter count; else the names (at most 64), stored
// only when the array holds every one of them, and their count.
void Native_GetParticleEmitors(IVariable** args, Variable* result)
{
    PutInt(result, 0);
    ParticleEffectBase* effect = EffectOf(EffectInstance(EntityOf(args[0])));
    if (!effect)
        return;
    auto* elements = static_cast<IVariable*>(args[1]->p);
    if (!elements) {
        PutInt(result, static_cast<int>(effect->GetEmitorNames(nullptr, 0)));
        return;
    }
    const Variable* declared = ParmDef(1);
    const uint capacity = declared && declared->IsPtr() && declared->kind == VT_STRING ? declared->ArraySize() : 0;
    const char* names[MAX_EMITOR_NAMES] = {};
    uint count = effect->GetEmitorNames(names, MAX_EMITOR_NAMES);
    if (count > MAX_EMITOR_NAMES)
        count = MAX_EMITOR_NAMES;
    if (count > capacity)
        return;
    for (uint i = 0; i < count; ++i) {
        if (!StoreText(&elements[i], names[i])) {
            Error("Out of memory!");
            return;
        }
    }
    PutInt(result, static_cast<int>(count));
}

void Native_ResetParticlePosition(Entity* entity)
{
    ParticleEffectInstanceBase* instance = EffectInstance(entity);
    if (!instance)
        return;
    instance->ResetPosition(entity);
}

int Native_GetParticleCount(Entity* entity)
{
    ParticleEffectInstanceBase* instance = EffectInstance(entity);
    return instance ? static_cast<int>(instance->GetTotalActiveParticles()) : 0;
}

void BindParticleNatives(QuellarScriptContext* context)
{
    BindRaw(context, "SetParticleParm", Native_SetParticleParm, VoidResult, {InstanceArg, IntArg, IntArg, AnyArg});
    BindRaw(context, "GetParticleParm", Native_GetParticleParm, VoidResult, {InstanceArg, IntArg, IntArg, AnyArg});
    BindRaw(context, "GetParticleParmOriginal", Native_GetParticleParmOriginal, VoidResult,
            {InstanceArg, IntArg, IntArg, AnyArg});
    BindRaw(context, "GetParticleEmitors", Native_GetParticleEmitors, IntArg, {InstanceArg, NamesArg});
    BindTyped(context, "ResetParticlePosition", Native_ResetParticlePosition);
    BindTyped(context, "GetParticleCount", Native_GetParticleCount);
}

// Entered when the library loads; every load of the context's scripts
// runs it.
[[maybe_unused]] const bool g_bParticleNativesEntered = [] {
    QuellarScriptContext::AddNativeBinder(BindParticleNatives);
    return true;
}();

} // namespace

} // namespace qlr
