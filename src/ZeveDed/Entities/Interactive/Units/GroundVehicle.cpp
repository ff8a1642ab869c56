#include "ZeveDed/Entities/Interactive/Units/GroundVehicle.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/Interactive/Units/GroundVehicleServices.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Shell/SessionTables.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "datalib/generated/TemplateRecords.h"
#include "math/qlr_random.h"
#include "sound/qlr_xsoundset.h"
#include "sound/qlr_xsoundsetref.h"

namespace game {

namespace {

bool Valid(qlr::uint handle)
{
    return handle != 0 && handle != 0xFFFFFFFFu;
}

// a + (b - a) t, kept between a and b.
float LerpClamped(float a, float b, float t)
{
    const float v = a + (b - a) * t;
    return a < b ? std::clamp(v, a, b) : std::clamp(v, b, a);
}

// The volume of the surface loop at an engine level.
float SurfaceVolume(float level)
{
    return level < 0.6f ? 0.6f : (level - 0.6f) * 1.667f + 0.6f;
}

// An instance of the script class "func_terrain".
bool IsTerrainEntity(const qlr::Entity* entity)
{
    const qlr::Class* cls = entity ? entity->GetClass() : nullptr;
    return cls && cls->IsInherited("func_terrain");
}

GroundVehicleServices& Services()
{
    return GroundVehicleServices::Get();
}

} // namespace

GroundVehicle::GroundVehicle(const qlr::Class* cls, const qlr::EntitySource* source) : Vehicle(cls, source)
{
    m_dustTable.fill(-1);
}

GroundVehicle::~GroundVehicle()
{
    m_groundContacts.clear();
}

bool GroundVehicle::IsWreckNow() const
{
    return (GetTraits() & Wreck) != 0;
}

const CGroundVehicleTemplate* GroundVehicle::GetGroundVehicleRow() const
{
    const CVehicleTemplate* vehicle = GetVehicleRow();
    const CGroundVehicleTemplate* row = vehicle ? vehicle->GroundVehicle_idRef : nullptr;
    return row && row->ID != -1 ? row : nullptr;
}

// ---------------------------------------------------------------------------
// Record

void GroundVehicle::Serialize(qlr::SerializeOutputAdapter& out)
{
    Vehicle::Serialize(out);
    out.WriteFloat(m_engineLoad);
    out.WriteFloat(m_engineStopTimer);
}

bool GroundVehicle::ReadClassRecord(qlr::SerializeInputAdapter& in)
{
    if (!Vehicle::ReadClassRecord(in))
        return false;
    m_readEngineLoad = in.ReadFloat();
    m_readEngineStopTimer = in.ReadFloat();
    return !in.HasReadError() && std::isfinite(m_readEngineLoad) && std::isfinite(m_readEngineStopTimer);
}

void GroundVehicle::TakeClassRecord()
{
    Vehicle::TakeClassRecord();
    m_engineLoad = m_readEngineLoad;
    m_engineStopTimer = m_readEngineStopTimer;
}

// ---------------------------------------------------------------------------
// Life

void GroundVehicle::OnDelete()
{
    ClearGroundContacts();
    Vehicle::OnDelete();
    StopSounds();
    if (m_burnEffect) {
        Services().DeleteEffect(m_burnEffect);
        m_burnEffect = nullptr;
    }
}

void GroundVehicle::ApplyModel(const CComponentTemplate* model, std::uint32_t flags)
{
    Vehicle::ApplyModel(model, flags);
    m_idleCurve = ReadSoundCurve("idle");
    m_lowCurve = ReadSoundCurve("low");
    m_highCurve = ReadSoundCurve("high");
}

const CEffectTemplate* GroundVehicle::GetBurnEffectRow() const
{
    const CVehicleTemplate* vehicle = GetVehicleRow();
    const CEffectTemplate* effect = vehicle ? vehicle->BurnEffectRef : nullptr;
    return effect && effect->ID != -1 ? effect : nullptr;
}

const char* GroundVehicle::SetShader(const char* name) const
{
    qlr::XSoundset* set = GetStyleSoundSet();
    const qlr::XSoundSetRef* sound = set ? set->GetSound(qlr::CStr(name)) : nullptr;
    return sound && sound->IsSet() ? sound->GetShaderName().cstr() : nullptr;
}

void GroundVehicle::EnterWater(float, float)
{
    if (!(m_groundFlags & InWater))
        PlaySetSound("towater");
    m_groundFlags |= InWater;
}

void GroundVehicle::LeaveWater()
{
    if (m_groundFlags & InWater)
        PlaySetSound("fromwater");
    m_groundFlags &= ~InWater;
}

void GroundVehicle::PlaySailEnd()
{
    PlaySetSound("sailend");
}

void GroundVehicle::StopSounds()
{
    for (qlr::uint* handle : {&m_idleSound, &m_lowSound, &m_highSound, &m_surfaceSound, &m_fadingSound})
        if (Valid(*handle))
            StopSound(*handle);
}

qlr::Vector3 GroundVehicle::GetWheelPosition(unsigned)
{
    return GetOrigin();
}

// ---------------------------------------------------------------------------
// Ground contacts

void GroundVehicle::BuildGroundContacts()
{
    ClearGroundContacts();
    m_dustTable.fill(-1);
    const EntityStyleInfo* style = GetStyleInfo();
    const CEntityTemplate* entity = style ? style->entity : nullptr;
    if (entity) {
        for (const CEntityDustTemplate* row : entity->EntityDustByEntity) {
            if (!row || row->ID == -1)
                continue;
            GroundContact record;
            record.dust = row;
            m_groundContacts.push_back(record);
        }
        for (const CDustTemplate* row : entity->DustByEntity) {
            if (row && row->ID != -1 && row->Material >= 0 && unsigned(row->Material) < DustKinds)
                m_dustTable[unsigned(row->Material)] = row->ParticleRef ? row->Particle : -1;
        }
    }
    m_dustCursor = 0;
}

void GroundVehicle::ClearGroundContacts()
{
    StopContactEffects();
    m_groundContacts.clear();
    m_dustCursor = 0;
}

bool GroundVehicle::IsWheelInWater(unsigned index)
{
    if (index >= m_groundContacts.size())
        return false;
    const GroundContact& record = m_groundContacts[index];
    if (!IsCargo())
        return record.SurfaceIndex() == SurfaceLiquid;
    float level = 0.0f;
    InteractiveSession* session = InteractiveSession::Get();
    return session && session->GetWaterLevel(level) && record.wheelHeight < level;
}

void GroundVehicle::EOnPostSimulate(qlr::Entity*, float)
{
    if (IsWreckNow() || !m_wheeledBody)
        return;
    const unsigned wheels = m_wheeledBody->GetNumWheels();
    bool onLava = false;
    for (unsigned i = 0; i < wheels; ++i) {
        if (i >= m_groundContacts.size()) {
            // The class's data gives fewer dust rows than the body has
            // wheels: those wheels keep no record.
            m_wheelsWithoutRecord = wheels - i;
            if (!m_dustRowsWarned) {
                m_dustRowsWarned = true;
                qlr::LogSeamF(2, "!!! %s: %u wheels but %u dust rows; the other wheels have no ground contact record",
                              GetSourceName().cstr(), wheels, unsigned(m_groundContacts.size()));
            }
            break;
        }
        GroundContact& record = m_groundContacts[i];
        qlr::WheelContactInfo info;
        if (m_wheeledBody->GetWheelContact(i, info)) {
            record.contactFraction = info.fraction;
            record.wheelHeight = info.point.z;
            std::uint32_t terrain = 0;
            record.terrainObject = nullptr;
            record.groundEntity = info.entity;
            if (IsTerrainEntity(info.entity)) {
                record.terrainObject = info.entity;
                terrain = GroundContact::TerrainFlag;
            }
            record.previousSurface = std::int32_t(record.SurfaceIndex());
            record.surface = (info.material ? info.material->GetFlags() : 0u) | terrain;
            record.contactPoint = info.point;
            record.contactNormal = info.normal;
            if (record.SurfaceIndex() == unsigned(SurfaceLava))
                onLava = true;
        } else {
            record.contactFraction = 1.0f;
            record.terrainObject = nullptr;
            record.groundEntity = nullptr;
            record.contactPoint = GetWheelPosition(i);
            record.wheelHeight = record.contactPoint.z;
            record.surface = 0;
        }
    }
    if (onLava != IsBurning()) {
        if (onLava)
            m_groundFlags |= OnLava;
        else
            m_groundFlags &= ~OnLava;
    }
}

// ---------------------------------------------------------------------------
// Dust

void GroundVehicle::AdvanceDustCursor()
{
    if (m_groundContacts.empty()) {
        m_dustCursor = 0;
        return;
    }
    m_dustCursor = (m_dustCursor + 1) % unsigned(m_groundContacts.size());
}

void GroundVehicle::UpdateDust(float strength)
{
    if (m_groundContacts.empty())
        return;
    if (m_dustCursor >= m_groundContacts.size())
        m_dustCursor = 0;
    GroundContact& record = m_groundContacts[m_dustCursor];
    if (record.contactFraction == 1.0f) {
        StepDust(true);
        return;
    }
    // Only terrain and water throw up material dust; any other object the
    // default dust.
    if (!(record.surface & GroundContact::TerrainFlag) && record.SurfaceIndex() != unsigned(SurfaceLiquid))
        record.SetSurfaceIndex(0);
    if (record.dust && record.dust->Hysteresis > strength)
        record.SetSurfaceIndex(0);
    if (strength <= 0.1f) {
        StepDust(false);
    } else {
        const std::int32_t kind =
            record.contactPoint.z < -16.0f ? SurfaceLiquid : std::int32_t(record.SurfaceIndex());
        if (record.previousSurface != kind || !record.effect)
            SpawnDust(record, false);
    }
    if (record.effect) {
        record.effect->SetOrigin(record.contactPoint);
        const qlr::Vector3 angles = GetAngles(); // heading, elevation, roll
        const bool full = record.dust && record.dust->CalcMatrix;
        const qlr::Vector3 offset =
            record.dust ? qlr::Vector3(record.dust->AX, record.dust->AY, record.dust->AZ) : qlr::Vector3(0, 0, 0);
        record.effect->SetAngles(
            qlr::Vector3(full ? angles.y : 0.0f, angles.x, full ? angles.z : 0.0f) + offset);
    }
    for (GroundContact& each : m_groundContacts)
        if (each.effect)
            Services().AdvanceParticle(each.effect);
    AdvanceDustCursor();
}

void GroundVehicle::StepDust(bool advance)
{
    if (m_groundContacts.empty())
        return;
    if (m_dustCursor >= m_groundContacts.size())
        m_dustCursor = 0;
    GroundContact& record = m_groundContacts[m_dustCursor];
    if (record.effect) {
        if (advance)
            record.SetSurfaceIndex(IsInWater() ? unsigned(SurfaceLiquid) : 0u);
        SpawnDust(record, true);
    }
    if (advance)
        AdvanceDustCursor();
}

void GroundVehicle::StopAllDust()
{
    for (std::size_t i = 0; i < m_groundContacts.size(); ++i)
        StepDust(true);
}

void GroundVehicle::StopContactEffects()
{
    for (GroundContact& record : m_groundContacts) {
        if (record.effect) {
            record.SetSurfaceIndex(0);
            SpawnDust(record, true);
        }
    }
}

void GroundVehicle::SpawnDust(GroundContact& record, bool stopOnly)
{
    const unsigned index = record.SurfaceIndex();
    int particle = -1;
    if (record.effect) {
        Services().StopParticle(record.effect, EffectStopFlags);
        record.effect = nullptr;
        if (index != 0)
            particle = GetDustParticle(index);
    } else {
        particle = GetDustParticle(index);
    }
    if (stopOnly || particle == -1)
        return;
    const qlr::Vector3 angles =
        record.dust ? qlr::Vector3(record.dust->AX, record.dust->AY, record.dust->AZ) : qlr::Vector3(0, 0, 0);
    record.effect = Services().StartParticle(particle, record.contactPoint, angles);
}

// ---------------------------------------------------------------------------
// Burn effect

void GroundVehicle::UpdateBurnEffect()
{
    if (IsBurning() && !m_burnEffect) {
        const CEffectTemplate* effect = GetBurnEffectRow();
        const int particle = effect && effect->ParticleRef ? effect->Particle : -1;
        if (particle != -1) {
            const char* shader = HasSoundSet() ? SetShader("burn") : nullptr;
            const float start = qlr::NextRandomUnit() * 1.2f;
            m_burnEffect = Services().StartBurnEffect(this, particle, shader, std::min(start, 1.2f - 1e-6f));
        }
    } else if (!IsBurning() && m_burnEffect) {
        Services().StopBurnEffect(this, m_burnEffect);
        m_burnEffect = nullptr;
    }
    if (m_burnEffect)
        Services().AdvanceParticle(m_burnEffect);
}

// ---------------------------------------------------------------------------
// Engine sound

void GroundVehicle::UpdateEngineSound()
{
    if (!HasSoundSet() || IsWreckNow())
        return;
    const float dt = TimeSlice();
    const float target = m_engineLoad > 0.15f ? m_engineLoad : 0.0f;
    const float rate = m_engineLoad > m_engineLevel ? 2.0f : 0.8f;
    m_engineLevel = LerpClamped(m_engineLevel, target, dt * rate);

    const bool silent = m_engineStopTimer <= 0.0f || IsCargo();
    const float vI = silent ? 0.0f : m_idleCurve.Volume(m_engineLevel);
    const float vL = silent ? 0.0f : m_lowCurve.Volume(m_engineLevel);
    const float vH = silent ? 0.0f : m_highCurve.Volume(m_engineLevel);

    const bool idleMissing = m_idleSound == 0;
    const bool lowMissing = m_lowSound == 0;
    const bool highMissing = m_highSound == 0;

    bool idleStarted = false;
    if (vI > 0.0f && idleMissing && (lowMissing || highMissing)) {
        m_idleSound = PlaySound3D(SetShader("idle"), 0.0f, false);
        idleStarted = true;
    }
    if (m_engineLevel > 0.01f) {
        if (idleStarted)
            PlaySetSound("start");
        if (vL > 0.0f && lowMissing && (idleMissing || highMissing))
            m_lowSound = PlaySound3D(SetShader("low"), 0.0f, false);
        if (vH > 0.0f && highMissing && (idleMissing || lowMissing))
            m_highSound = PlaySound3D(SetShader("high"), 0.0f, false);
        const int surface = GetSurfaceType();
        if (m_engineLoad > 0.11f) {
            if (surface != m_surfaceSoundKind && surface != NoSurface && m_fadingSound == 0) {
                if (m_surfaceSound != 0) {
                    m_fadingSound = m_surfaceSound;
                    m_surfaceFadeVolume = SurfaceVolume(m_engineLevel);
                }
                const char* name = surface == SurfaceSailing ? "sail"
                                                             : GetSessionTables().GetSurfaceName(unsigned(surface));
                m_surfaceSound = name ? PlaySound3D(SetShader(name), m_engineLevel, false) : 0;
                m_surfaceSoundKind = surface;
            }
        } else {
            if (m_surfaceSound != 0 && m_fadingSound == 0) {
                m_fadingSound = m_surfaceSound;
                m_surfaceFadeVolume = SurfaceVolume(m_engineLevel);
            }
            m_surfaceSound = 0;
            m_surfaceSoundKind = NoSurface;
        }
        m_engineStopTimer = EngineCoastTime;
    } else if (!silent) {
        m_engineStopTimer -= dt;
        if (m_engineStopTimer < 0.0f) {
            PlaySetSound("stop");
            StopSound(m_idleSound);
            StopSound(m_lowSound);
            StopSound(m_highSound);
            m_idleSound = m_lowSound = m_highSound = 0;
            m_engineStopTimer = 0.0f;
        }
    }

    struct Loop {
        qlr::uint* handle;
        const SoundCurve* curve;
        float volume;
    };
    for (const Loop& loop : {Loop{&m_idleSound, &m_idleCurve, vI}, Loop{&m_lowSound, &m_lowCurve, vL},
                             Loop{&m_highSound, &m_highCurve, vH}}) {
        if (*loop.handle == 0)
            continue;
        if (loop.volume <= 0.0f) {
            StopSound(*loop.handle);
            *loop.handle = 0;
            continue;
        }
        ScaleSoundPitch(*loop.handle, loop.curve->Frequency(m_engineLevel));
        SetSoundVolume(*loop.handle, loop.volume);
    }
    if (m_surfaceSound != 0) {
        SetSoundVolume(m_surfaceSound, SurfaceVolume(m_engineLevel));
        if (m_engineLevel <= 0.0f) {
            StopSound(m_surfaceSound);
            m_surfaceSound = 0;
            m_surfaceSoundKind = NoSurface;
        }
    }
    if (m_fadingSound != 0) {
        m_surfaceFadeVolume = std::max(m_surfaceFadeVolume - dt, 0.0f);
        if (m_surfaceFadeVolume > 0.0f) {
            SetSoundVolume(m_fadingSound, m_surfaceFadeVolume);
        } else {
            StopSound(m_fadingSound);
            m_fadingSound = 0;
        }
    }
}

void GroundVehicle::DrawEngineGraph()
{
    if (!HasSoundSet())
        return;
    qlr::Matrix43 camera;
    if (!DrawEngineGraphFrame(m_engineLevel, camera))
        return;
    DrawSoundCurve(m_idleCurve, 0xFFFF0000u, camera);
    DrawSoundCurve(m_lowCurve, 0xFF00FF00u, camera);
    DrawSoundCurve(m_highCurve, 0xFF0000FFu, camera);
}

} // namespace game
