#include "ZeveDed/Impacts/ProjectileImpactInfo.h"

#include "common/qlr_refcount.h"
#include "core/qlr_logseam.h"
#include "datalib/TemplateBase.h"
#include "datalib/generated/TemplateRecords.h"
#include "script/qlr_scriptmodule.h"
#include "sound/qlr_xsoundset.h"
#include "sound/qlr_xsoundsystem.h"

namespace {

// Lengths of the data tables are metres; the world's unit is 1/32 m.
constexpr float kProjectileUnitsPerMetre = 32.0f;

struct ProjectileTypeRow {
    int typeId;
    ProjectileImpactInfo::TypeEntry entry;
};

constexpr ProjectileTypeRow kProjectileTypes[] = {
    {1, {"ProjectileTracer", 6}},      {2, {"ProjectileLaser", 7}},       {3, {"ProjectileRocket", 1}},
    {4, {"ProjectileRocket", 9}},      {5005, {"ProjectileRocket", 5}},   {5206, {"ProjectileDecoy", 10}},
    {7407, {"ProjectileRocket", 4}},   {7408, {"ProjectileRocket", 2}},   {9509, {"ProjectileRocket", 11}},
    {9510, {"ProjectileRocket", 12}},  {10311, {"ProjectileLaser", 8}},   {13112, {"ProjectileRocket", 3}},
    {13313, {"ProjectileRocket", 14}},
    // The data's own type of the hitscan bullets: the weapon's first shot
    // spawns the bullet that then stays with its barrel.
    {9601, {"ProjectileBullet", 0}},
};

template <class T> const T* RealProjectileRow(const T* row)
{
    return row && !IsDummyRecord(*row) ? row : nullptr;
}

qlr::XSoundset* LoadProjectileSoundSet(const char* name)
{
    qlr::XSoundSystem* sounds = qlr::XSoundSystem::GetCurrent();
    qlr::XSoundset* set = sounds ? sounds->GetSoundset(qlr::CStr(name)) : nullptr;
    if (!set)
        qlr::LogSeamF(4, "SoundSet Load Failed!  \"%s\"", name);
    return set;
}

} // namespace

ProjectileImpactInfo::TypeEntry ProjectileImpactInfo::TypeOf(int typeId)
{
    for (const ProjectileTypeRow& type : kProjectileTypes) {
        if (type.typeId == typeId)
            return type.entry;
    }
    return {nullptr, 0};
}

ProjectileImpactInfo::ProjectileImpactInfo() = default;

ProjectileImpactInfo::ProjectileImpactInfo(const CProjectileTemplate& row, const SurfaceTable* surfaces,
                                           qlr::ScriptModule* module)
{
    templateRow = &row;
    object = row.ObjectRef;
    shake = RealProjectileRow(row.ShakeRef);
    distort = RealProjectileRow(row.DistortRef);
    if (row.SoundSetRef && !row.SoundSetRef->SetName.empty())
        soundSet = LoadProjectileSoundSet(row.SoundSetRef->SetName.c_str());
    light = row.LightRef;
    id = row.ID;
    speed = row.Speed * kProjectileUnitsPerMetre;
    length = row.Length * kProjectileUnitsPerMetre;
    width = row.Width * kProjectileUnitsPerMetre;
    impulse = row.Impulse;
    indirectOffset = row.IndirectOffset;
    // A thrown projectile's spread scales its impulse and stays as it is.
    spread = row.Impulse == 0.0f ? row.Spread * kProjectileUnitsPerMetre : row.Spread;
    traceId = row.TraceRef ? row.TraceRef->ID : -1;
    surfaceTable = surfaces;
    SetFalloffs(row.ImpactDamage != -1 ? row.ImpactDamageRef : nullptr,
                row.ImpactPhysics != -1 ? row.ImpactPhysicsRef : nullptr);
    homing = row.Homing;
    timeLimit = row.TimeLimit;
    weight = row.Weight;
    const TypeEntry type = TypeOf(row.TypeRef ? row.TypeRef->ID : -1);
    kind = type.kind;
    scriptClass = type.className && module ? module->FindClass(type.className) : nullptr;
}

ProjectileImpactInfo::~ProjectileImpactInfo()
{
    if (soundSet)
        qlr::ReleaseRef(soundSet);
}
