#include "ZeveDed/Impacts/ImpactSound.h"

#include "sound/qlr_xsoundsystem.h"

ImpactSound::~ImpactSound()
{
    if (GetNumSoundRefs()) {
        if (qlr::XSoundSystem* sounds = qlr::XSoundSystem::GetCurrent())
            sounds->EndSounds(this);
    }
}

void ImpactSound::OnSoundEnd(qlr::uint)
{
    if (m_autoDelete)
        delete this;
}
