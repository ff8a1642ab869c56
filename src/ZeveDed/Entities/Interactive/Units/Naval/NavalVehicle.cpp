#include "ZeveDed/Entities/Interactive/Units/Naval/NavalVehicle.h"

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
