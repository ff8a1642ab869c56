#include "world/qlr_particlesystem.h"

namespace qlr {

namespace {

ParticleSystem* g_pCurrentParticleSystem = nullptr;

} // namespace

ParticleSystem* ParticleSystem::GetCurrent()
{
    return g_pCurrentParticleSystem;
}

void ParticleSystem::SetCurrent(ParticleSystem* system)
{
    g_pCurrentParticleSystem = system;
}

} // namespace qlr
