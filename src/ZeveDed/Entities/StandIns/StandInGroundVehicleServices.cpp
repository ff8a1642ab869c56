#include "ZeveDed/Entities/StandIns/StandInGroundVehicleServices.h"

#include "ZeveDed/Entities/GameEntity.h"
#include "world/qlr_baseworld.h"

namespace game {

StandInGroundVehicleServices::~StandInGroundVehicleServices()
{
    Reset();
}

namespace {

// Made outside the world, which would otherwise keep it listed.
std::unique_ptr<qlr::Entity> MakeLoose()
{
    qlr::BaseWorld* current = qlr::BaseWorld::Current();
    qlr::BaseWorld::MakeCurrent(nullptr);
    auto entity = std::make_unique<GameEntity>(nullptr, nullptr);
    qlr::BaseWorld::MakeCurrent(current);
    return entity;
}

} // namespace

qlr::Entity* StandInGroundVehicleServices::StartParticle(int particle, const qlr::Vector3& position,
                                                         const qlr::Vector3& angles)
{
    auto effect = std::make_unique<Effect>();
    effect->entity = MakeLoose();
    effect->particle = particle;
    effect->entity->SetOrigin(position);
    effect->entity->SetAngles(angles);
    byEntity[effect->entity.get()] = effect.get();
    effects.push_back(std::move(effect));
    return effects.back()->entity.get();
}

void StandInGroundVehicleServices::StopParticle(qlr::Entity* entity, unsigned flags)
{
    if (Effect* effect = Find(entity)) {
        effect->stopped = true;
        effect->stopFlags = flags;
    }
}

void StandInGroundVehicleServices::AdvanceParticle(qlr::Entity* entity)
{
    if (Effect* effect = Find(entity))
        ++effect->advances;
}

qlr::Entity* StandInGroundVehicleServices::StartBurnEffect(GameEntity* vehicle, int particle, const char* burnShader,
                                                           float start)
{
    auto effect = std::make_unique<Effect>();
    effect->entity = MakeLoose();
    effect->particle = particle;
    effect->parent = vehicle;
    effect->burnShader = burnShader ? burnShader : "";
    effect->start = start;
    byEntity[effect->entity.get()] = effect.get();
    effects.push_back(std::move(effect));
    return effects.back()->entity.get();
}

void StandInGroundVehicleServices::StopBurnEffect(GameEntity*, qlr::Entity* entity)
{
    if (Effect* effect = Find(entity)) {
        effect->parent = nullptr;
        effect->stopped = true;
        effect->stopFlags = 0xC000;
    }
}

void StandInGroundVehicleServices::DeleteEffect(qlr::Entity* entity)
{
    if (Effect* effect = Find(entity))
        effect->deleted = true;
}

StandInGroundVehicleServices::Effect* StandInGroundVehicleServices::Find(const qlr::Entity* entity)
{
    const auto found = byEntity.find(entity);
    return found == byEntity.end() ? nullptr : found->second;
}

std::vector<StandInGroundVehicleServices::Effect*> StandInGroundVehicleServices::Playing()
{
    std::vector<Effect*> playing;
    for (auto& effect : effects)
        if (!effect->stopped && !effect->deleted)
            playing.push_back(effect.get());
    return playing;
}

qlr::Entity* StandInGroundVehicleServices::CreateWheel(GameEntity* owner, const CComponentTemplate* model,
                                                       unsigned slot)
{
    if (!makeWheels)
        return nullptr;
    Wheel wheel;
    wheel.entity = MakeLoose();
    // Of the owner's world (outside its lists), where a wheel thrown off
    // makes its piece.
    if (owner)
        wheel.entity->SetWorld(owner->GetWorld());
    wheel.owner = owner;
    wheel.model = model;
    wheel.slot = slot;
    wheels.push_back(std::move(wheel));
    return wheels.back().entity.get();
}

void StandInGroundVehicleServices::DestroyWheel(qlr::Entity* entity)
{
    for (auto it = wheels.begin(); it != wheels.end(); ++it) {
        if (it->entity.get() == entity) {
            wheels.erase(it);
            return;
        }
    }
}

void StandInGroundVehicleServices::RegisterLinkedPair(GameEntity* unit, GameEntity* object)
{
    pairs[unit ? unit->GetSerial() : 0] = object;
}

void StandInGroundVehicleServices::DropLinkedPair(GameEntity* unit)
{
    pairs.erase(unit ? unit->GetSerial() : 0);
}

void StandInGroundVehicleServices::Reset()
{
    byEntity.clear();
    effects.clear();
    radio.clear();
    input = DriveInput();
    hasInput = false;
    mouseDx = mouseDy = 0.0f;
    zoom = 0.0f;
    waterSpeeds.clear();
    hudTargets.clear();
    netUpdates.clear();
    exterior.clear();
    climateKind = 0;
    commandCenter = nullptr;
    standing = false;
    localDifficulty = otherDifficulty = 1.0f;
    pairs.clear();
    reactionConstant = 1.0f;
    aiUnits.clear();
    nearest = nullptr;
    nearestRadius = 0.0f;
    building = nullptr;
    buildingNeedsFlag = false;
    buildingQueries.clear();
    captureAllowed = false;
    captureTests.clear();
    hackPermitted = false;
    hackPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
    dockRequests.clear();
    wheels.clear();
    makeWheels = false;
    waterDecals.clear();
}

} // namespace game
