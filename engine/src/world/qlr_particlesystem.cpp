#include "world/qlr_particlesystem.h"

namespace qlr {

namespace {

ParticleSystem* g_pCurrent = nullptr;

} // namespace

ParticleSystem* ParticleSystem::GetCurrent()
{
    return g_pCurrent;
}

void ParticleSystem::SetCurrent(ParticleSystem* system)
{
    g_pCurrent = system;
}

} // namespace qlr
