#include "world/qlr_particlesystembase.h"

namespace qlr {

namespace {

ParticleSystemBase* g_pCurrentParticleSystem = nullptr;

} // namespace

ParticleSystemBase* ParticleSystemBase::GetCurrent()
{
    return g_pCurrentParticleSystem;
}

void ParticleSystemBase::SetCurrent(ParticleSystemBase* system)
{
    g_pCurrentParticleSystem = system;
}

} // namespace qlr
