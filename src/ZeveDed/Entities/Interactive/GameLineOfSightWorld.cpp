#include "ZeveDed/Entities/Interactive/GameLineOfSightWorld.h"

#include <array>
#include <memory>

#include "AILib/AIManager.h"
#include "AILib/LineOfSightTester.h"
#include "AILib/Object.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "world/qlr_baseworld.h"

namespace game {

namespace {

constexpr int kVisibilityLimitRow = 11405;

// The root of the unit an AI object stands for; null for none.
GameEntity* RootOf(const Object* object)
{
    auto* entity = object ? dynamic_cast<InteractiveEntity*>(object->GetEntity()) : nullptr;
    return entity ? entity->GetRootLink() : nullptr;
}

} // namespace

GameLineOfSightWorld& GameLineOfSightWorld::Get()
{
    static GameLineOfSightWorld world;
    return world;
}

tideai::LineOfSightTester& GameLineOfSightWorld::TesterFor(UnitClass unitClass)
{
    static const float limit = [] {
        const float read = GetGameConstants().Get(kVisibilityLimitRow, kDefaultLimit);
        return read > 0.0f ? read : kDefaultLimit;
    }();
    static std::array<std::unique_ptr<tideai::LineOfSightTester>, std::size_t(UnitClass::Count)> testers;
    std::unique_ptr<tideai::LineOfSightTester>& tester = testers[std::size_t(unitClass)];
    if (!tester)
        tester = std::make_unique<tideai::LineOfSightTester>(&Get(), limit);
    return *tester;
}

bool GameLineOfSightWorld::TraceLine(const qlr::Vector3& from, const qlr::Vector3& to, std::uint32_t flags,
                                     qlr::EntityTraceFilter* filter, float* value, std::uint32_t option)
{
    const tideai::AIManager* manager = tideai::AIManager::GetInstance();
    qlr::BaseWorld* world = manager ? manager->GetWorld() : nullptr;
    return world && world->TraceLine(nullptr, from, to, flags, filter, value, option);
}

bool GameLineOfSightWorld::AcceptEntity(qlr::Entity* entity, const Object* first, const Object* second)
{
    auto* met = dynamic_cast<GameEntity*>(entity);
    if (!met)
        return true;
    GameEntity* root = met->GetRootLink();
    if (root && (root == RootOf(first) || root == RootOf(second)))
        return false;
    const auto* unit = second ? dynamic_cast<const InteractiveEntity*>(second->GetEntity()) : nullptr;
    return !(unit && unit->IsCollisionException(entity));
}

} // namespace game
