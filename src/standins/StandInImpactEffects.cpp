#include "standins/StandInImpactEffects.h"

#include <cstdio>

#include "world/qlr_entity.h"

namespace gamestandins {

namespace {

std::string Format(const char* format, float a, float b, float c)
{
    char text[96];
    std::snprintf(text, sizeof(text), format, double(a), double(b), double(c));
    return text;
}

} // namespace

void StandInImpactEffects::ResetHitEffect(qlr::Entity* effect)
{
    if (!effect)
        return;
    ++effects[effect->GetSerial()].resets;
    log.push_back("reset");
}

void StandInImpactEffects::SetParticle(qlr::Entity* effect, const qlr::Matrix43& placement, int particleId, bool play)
{
    if (!effect)
        return;
    Effect& record = effects[effect->GetSerial()];
    record.particle = particleId;
    record.playing = play;
    record.placement = placement;
    log.push_back("particle " + std::to_string(particleId));
}

void StandInImpactEffects::SetRepeat(qlr::Entity* effect, bool repeat)
{
    if (!effect)
        return;
    effects[effect->GetSerial()].repeat = repeat;
    log.push_back(repeat ? "repeat 1" : "repeat 0");
}

void StandInImpactEffects::AddWind(qlr::Entity* effect, float range, float strength, float milliseconds)
{
    if (!effect)
        return;
    ++effects[effect->GetSerial()].winds;
    log.push_back(Format("wind %g %g %g", range, strength, milliseconds));
}

void StandInImpactEffects::SetUpDistortion(qlr::Entity* distortion, float maxTime, float maxSize,
                                           float maxRefraction, const char* sprite)
{
    if (!distortion)
        return;
    effects[distortion->GetSerial()];
    log.push_back(Format("distort %g %g %g", maxTime, maxSize, maxRefraction) + " " + (sprite ? sprite : ""));
}

void StandInImpactEffects::StartDistortion(qlr::Entity* distortion, const qlr::Vector3& position)
{
    if (!distortion)
        return;
    Effect& record = effects[distortion->GetSerial()];
    ++record.starts;
    record.started = position;
    log.push_back("start");
}

} // namespace gamestandins
