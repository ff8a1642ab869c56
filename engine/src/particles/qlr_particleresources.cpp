// The resource classes of the particle code: particle effects ("ptc"),
// entered once so that every resource manager registers their loader in
// its Init, and empty effect instances for the manager's item factories
// (saved games).
#include "particles/qlr_particleeffect.h"
#include "particles/qlr_particleeffectinstance.h"
#include "resources/qlr_resourcemanager.h"

namespace qlr {

namespace {

InstanceFactory<ParticleEffectInstance> g_ParticleEffectInstances("ParticleEffectInstance");

void RegisterParticleResourceClasses(ResourceManager& manager)
{
    manager.GetFactories().Register(g_ParticleEffectInstances);
    manager.RegisterResourceLoader("ptc", new ResourceLoaderOf<ParticleEffect>());
}

[[maybe_unused]] const bool g_bParticleClassesEntered = AddResourceClassRegistrar(RegisterParticleResourceClasses);

} // namespace

} // namespace qlr
