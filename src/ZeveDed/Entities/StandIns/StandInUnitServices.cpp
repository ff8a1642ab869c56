#include "ZeveDed/Entities/StandIns/StandInUnitServices.h"

#include <cmath>

#include "ZeveDed/Entities/GameEntity.h"
#include "world/qlr_baseworld.h"

namespace game {

void StandInUnitServices::MakeDestructionEffect(GameEntity* unit, bool deathSounds, bool ragdoll)
{
    std::string note = ragdoll ? "death" : "perish";
    if (deathSounds)
        note += "+sounds";
    (void)unit;
    destructions.push_back(note);
}

void StandInUnitServices::TakeShakes(const std::vector<ShakeEntry*>& shakes, bool playerControlled)
{
    ++shakeHandovers;
    lastShakeControlled = playerControlled;
    const qlr::BaseWorld* world = qlr::BaseWorld::Current();
    const float slice = world ? float(world->GetTimeSlice()) : 0.0f;
    const float step = std::isfinite(slice) && slice > 0.0f ? slice : 0.0f;
    for (ShakeEntry* entry : shakes) {
        entry->elapsed += step;
        if (entry->elapsed >= entry->time)
            entry->active = false;
    }
}

bool StandInUnitServices::GetFirstEffectSetting(const qlr::VObject* object, BoneEffectSetting& setting)
{
    const auto found = effectSettings.find(object);
    if (!object || found == effectSettings.end())
        return false;
    setting = found->second;
    return true;
}

std::uint32_t StandInUnitServices::StartBoneParticle(GameEntity* unit, int particle, int node)
{
    if (!particlesAvailable)
        return 0;
    BoneParticle made;
    made.unit = unit;
    made.particle = particle;
    made.node = node;
    boneParticles[++lastBoneParticle] = made;
    return lastBoneParticle;
}

void StandInUnitServices::AdvanceBoneParticle(std::uint32_t particle, float dt)
{
    const auto found = boneParticles.find(particle);
    if (found != boneParticles.end())
        found->second.elapsed += dt;
}

void StandInUnitServices::RestartBoneParticle(std::uint32_t particle)
{
    const auto found = boneParticles.find(particle);
    if (found == boneParticles.end())
        return;
    found->second.elapsed = 0.0f;
    found->second.finished = false;
    ++found->second.restarts;
}

bool StandInUnitServices::StopBoneParticle(std::uint32_t particle, bool force)
{
    const auto found = boneParticles.find(particle);
    if (found == boneParticles.end())
        return true;
    if (!force && !found->second.finished)
        return false;
    boneParticles.erase(found);
    return true;
}

} // namespace game
