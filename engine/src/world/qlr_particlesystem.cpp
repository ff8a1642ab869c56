#include "world/qlr_particlesystem.h"

namespace qlr {

namespace {

ParticleSystem* g_pCurrentParticles = nullptr;

} // namespace

ParticleSystem* ParticleSystem::GetCurrent()
{
    return g_pCurrentParticles;
}

void ParticleSystem::SetCurrent(ParticleSystem* system)
{
    g_pCurrentParticles = system;
}

} // namespace qlr
