#include "ZeveDed/Entities/Interactive/Units/Naval/NavalVehicle.h"

#include <cmath>

#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Shell/InputManager.h"
#include "core/qlr_serialize.h"
#include "datalib/generated/TemplateRecords.h"

#include "sound/qlr_xsoundset.h"
#include "sound/qlr_xsoundshader.h"
#include "sound/qlr_xsoundsystem.h"
#include "sound/qlr_xsoundsetref.h"

namespace game {

namespace {

bool ShipSoundPlays(qlr::uint handle)
{
    return handle != qlr::SOUND_NOT_PLAYING && handle != qlr::SOUND_NO_SHADER;
}

} // namespace

NavalVehicle::NavalVehicle(const qlr::Class* cls, const qlr::EntitySource* source) : Vehicle(cls, source) {}

NavalVehicle::~NavalVehicle()
{
    // The hull's shaders were taken by name: each holds a reference.
    for (qlr::XSoundShader* shader : {m_collisionShader, m_groundedShader, m_scrapingShader})
        if (shader)
            shader->Release();
}

float NavalVehicle::GetTemplateSpeed() const
{
    const EntityStyleInfo* style = GetStyleInfo();
    const CVehicleTemplate* vehicle = style && style->row ? style->row->IDVehicleRef : nullptr;
    const CNavalVehicleTemplate* row = vehicle ? vehicle->NavalVehicle_idRef : nullptr;
    return row && row->ID != -1 && std::isfinite(row->Speed) && row->Speed > 0.0f ? row->Speed : 0.0f;
}

void NavalVehicle::OnControlTaken()
{
    Vehicle::OnControlTaken();
    if (InputManager* controls = GetInputManager())
        controls->SetControlScheme(GetControlScheme());
}

bool NavalVehicle::HasStrategicPosition() const
{
    // A unit is placed on the strategic map while its record holds a map
    // object there.
    const EntityBasic* record = GetOwner();
    return record && record->GetMapObject();
}

void NavalVehicle::Activate()
{
    if (HasStrategicPosition()) {
        // The strategic position in the action world, as the map converts it.
        InteractiveSession* session = InteractiveSession::Get();
        const qlr::Vector3 mapOrigin = session ? session->GetMapOrigin() : qlr::Vector3(0.0f, 0.0f, 0.0f);
        const float scale = session ? session->GetMapToWorldScale() : 1.0f;
        const qlr::Vector3 offset = GetOwner()->GetCenter() - mapOrigin;
        const qlr::Vector3 at(offset.x * scale, offset.y * scale, GetMapHeight());
        if (std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z))
            SetOrigin(at);
    }
    Vehicle::Activate();
}

void NavalVehicle::Deactivate()
{
    Vehicle::Deactivate();
    if (HasStrategicPosition())
        SetOrigin(qlr::Vector3(0.0f, 0.0f, 0.0f));
}

void NavalVehicle::Serialize(qlr::SerializeOutputAdapter& out)
{
    Vehicle::Serialize(out);
    out.WriteFloat(m_engineLevel);
}

bool NavalVehicle::ReadClassRecord(qlr::SerializeInputAdapter& in)
{
    if (!Vehicle::ReadClassRecord(in))
        return false;
    m_readEngineLevel = in.ReadFloat();
    return !in.HasReadError() && std::isfinite(m_readEngineLevel);
}

void NavalVehicle::TakeClassRecord()
{
    Vehicle::TakeClassRecord();
    m_engineLevel = m_readEngineLevel;
}

void NavalVehicle::OnDelete()
{
    StopShipSounds();
    Vehicle::OnDelete();
}

const char* NavalVehicle::SoundSetShader(const char* name) const
{
    qlr::XSoundset* set = GetStyleSoundSet();
    const qlr::XSoundSetRef* sound = set ? set->GetSound(qlr::CStr(name)) : nullptr;
    return sound && sound->IsSet() ? sound->GetShaderName().cstr() : nullptr;
}

void NavalVehicle::UpdateEngineSounds()
{
    if (!HasSoundSet())
        return;
    if (!ShipSoundPlays(m_ambientSound))
        m_ambientSound = PlaySound3D(SoundSetShader("ambient"), 1.0f, false);
    if (m_engineLevel > 0.0f) {
        if (!m_enginesRunning) {
            PlaySound(SoundSetShader("start"));
            m_enginesRunning = true;
        }
        if (!ShipSoundPlays(m_engineSound))
            m_engineSound = PlaySound3D(SoundSetShader("engines"), m_engineLevel, false);
        if (!ShipSoundPlays(m_sailSound))
            m_sailSound = PlaySound3D(SoundSetShader("sail"), m_engineLevel, false);
        if (ShipSoundPlays(m_engineSound))
            SetSoundVolume(m_engineSound, m_engineLevel);
        if (ShipSoundPlays(m_sailSound))
            SetSoundVolume(m_sailSound, m_engineLevel);
        return;
    }
    if (m_enginesRunning) {
        PlaySound(SoundSetShader("stop"));
        m_enginesRunning = false;
    }
    StopSound(m_engineSound);
    StopSound(m_sailSound);
}

void NavalVehicle::StopShipSounds()
{
    StopSound(m_ambientSound);
    StopSound(m_engineSound);
    StopSound(m_sailSound);
    m_enginesRunning = false;
}

} // namespace game
