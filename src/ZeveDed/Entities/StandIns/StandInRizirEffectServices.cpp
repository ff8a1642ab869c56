#include "ZeveDed/Entities/StandIns/StandInRizirEffectServices.h"

#include "ZeveDed/Entities/GameEntity.h"

#include <algorithm>
#include <cstdio>

namespace game {

namespace {

std::string Triple(const qlr::Vector3& v)
{
    char text[96];
    std::snprintf(text, sizeof(text), "(%.0f %.0f %.0f)", double(v.x), double(v.y), double(v.z));
    return text;
}

} // namespace

std::uint32_t StandInRizirEffectServices::Add(const std::string& kind, const std::string& line)
{
    const std::uint32_t handle = ++m_next;
    live[handle].kind = kind;
    log.push_back(kind + " " + std::to_string(handle) + " " + line);
    return handle;
}

std::uint32_t StandInRizirEffectServices::StartParticle(GameEntity*, int particle, const qlr::Vector3& at,
                                                        const qlr::Vector3& angles)
{
    return Add("particle", "plays " + std::to_string(particle) + " at " + Triple(at) + " " + Triple(angles));
}

void StandInRizirEffectServices::StopParticle(std::uint32_t effect, bool now)
{
    if (!live.erase(effect))
        return;
    log.push_back("particle " + std::to_string(effect) + (now ? " deleted" : " dies out"));
}

void StandInRizirEffectServices::MoveParticle(std::uint32_t effect, const qlr::Vector3&)
{
    if (live.count(effect))
        ++particleMoves;
}

std::uint32_t StandInRizirEffectServices::CreateFlame(GameEntity*, int attachment, const qlr::Vector3& angles,
                                                      int style)
{
    return Add("flame", "at point " + std::to_string(attachment) + " " + Triple(angles) + " style " +
                            std::to_string(style));
}

std::uint32_t StandInRizirEffectServices::CreateHeatHaze(GameEntity*, float size, const char* material)
{
    char line[96];
    std::snprintf(line, sizeof(line), "size %.0f \"%s\"", double(size), material ? material : "");
    return Add("haze", line);
}

void StandInRizirEffectServices::SetEffectVisible(std::uint32_t effect, bool on)
{
    const auto it = live.find(effect);
    if (it == live.end() || it->second.visible == on)
        return;
    it->second.visible = on;
    log.push_back(it->second.kind + " " + std::to_string(effect) + (on ? " shown" : " hidden"));
}

void StandInRizirEffectServices::CarryHaze(std::uint32_t haze, std::uint32_t flame, float intensity)
{
    const auto it = live.find(haze);
    if (it != live.end() && live.count(flame))
        it->second.intensity = intensity;
}

void StandInRizirEffectServices::DeleteEffect(std::uint32_t effect)
{
    const auto it = live.find(effect);
    if (it == live.end())
        return;
    log.push_back(it->second.kind + " " + std::to_string(effect) + " deleted");
    live.erase(it);
}

bool StandInRizirEffectServices::IsVisible(std::uint32_t effect) const
{
    const auto it = live.find(effect);
    return it != live.end() && it->second.visible;
}

float StandInRizirEffectServices::HazeIntensity(std::uint32_t haze) const
{
    const auto it = live.find(haze);
    return it == live.end() ? 0.0f : it->second.intensity;
}

bool StandInRizirEffectServices::TraceGround(const qlr::Vector3& a, const qlr::Vector3& b, GameEntity*,
                                             unsigned flags, GroundTrace& hit)
{
    traceFlags.push_back(flags);
    hit = GroundTrace();
    const float top = water ? std::max(floorHeight, waterLevel) : floorHeight;
    // Only a line that crosses the surface downwards hits it.
    if (!(a.z >= top && b.z < top) || a.z == b.z)
        return false;
    hit.fraction = (a.z - top) / (a.z - b.z);
    hit.position = a + (b - a) * hit.fraction;
    hit.surface = water && waterLevel >= floorHeight ? (5u << 24) : floorSurface;
    hit.hasWaterLevel = water;
    hit.waterLevel = waterLevel;
    return true;
}

bool StandInRizirEffectServices::SetWaterSpray(float value)
{
    if (!hasCamera)
        return false;
    waterSpray = value;
    return true;
}

bool StandInRizirEffectServices::GetBoneTransform(GameEntity*, const char* bone, qlr::Matrix43& transform)
{
    const auto it = bones.find(bone ? bone : "");
    if (it == bones.end())
        return false;
    transform = it->second;
    return true;
}

void StandInRizirEffectServices::SpawnWreckPiece(GameEntity* unit, const qlr::Matrix43& world, float lifetime,
                                                 const qlr::Vector3&, const qlr::Vector3& velocity)
{
    wreckPieces.push_back({unit, world, lifetime, velocity});
    log.push_back("wreck piece at " + Triple(world.m[3]));
}

float StandInRizirEffectServices::GetLockRange(GameEntity* locker, const void*& row)
{
    row = nullptr;
    const auto it = lockRanges.find(locker ? locker->GetSerial() : 0);
    return it == lockRanges.end() ? 0.0f : it->second;
}

void StandInRizirEffectServices::NotifyDecoy(GameEntity* locker)
{
    decoyed.push_back(locker);
}

} // namespace game
