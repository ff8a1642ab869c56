// The stand-in services and registries outlive the entities, AI objects,
// sides, records, worlds and visual objects they are told about. Each case
// tells one about an object, ends the object and makes a new one in the
// same memory (as an allocator that hands the freed block straight back
// would): nothing told of the old object is known of the new one.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <utility>

#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/StandIns/StandInAircraftServices.h"
#include "ZeveDed/Entities/StandIns/StandInDroneServices.h"
#include "ZeveDed/Entities/StandIns/StandInGroundVehicleServices.h"
#include "ZeveDed/Entities/StandIns/StandInMapOrderQueries.h"
#include "ZeveDed/Entities/StandIns/StandInRizirEffectServices.h"
#include "ZeveDed/Entities/StandIns/StandInUnitServices.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "resources/qlr_vobject.h"
#include "ZeveDed/AI/GameAIManager.h"
#include "standins/StandInEnvironmentManager.h"
#include "support/bench_world.h"

namespace {

// One object's memory, taken up again by the next one made.
template <class T> class SameBlock {
public:
    template <class... Args> T* Make(Args&&... args)
    {
        return ::new (static_cast<void*>(m_bytes)) T(std::forward<Args>(args)...);
    }
    static void End(T* object) { object->~T(); }

private:
    alignas(T) unsigned char m_bytes[sizeof(T)];
};

// An entity made outside any world.
game::GameEntity* LooseEntity(SameBlock<game::GameEntity>& block)
{
    qlr::BaseWorld* current = qlr::BaseWorld::Current();
    qlr::BaseWorld::MakeCurrent(nullptr);
    game::GameEntity* entity = block.Make(nullptr, nullptr);
    qlr::BaseWorld::MakeCurrent(current);
    return entity;
}

const qlr::Vector3 kZero(0.0f, 0.0f, 0.0f);

TEST(ReusedMemory, AnEntityMadeWhereAToldOneLayIsUntold)
{
    game::StandInMapOrderQueries queries;
    game::StandInGroundVehicleServices ground;
    game::StandInRizirEffectServices rizir;
    game::GameAIManager ai;
    game::GameEntity* linked = nullptr;
    struct Case {
        const char* name;
        std::function<void(game::GameEntity*)> tell;
        std::function<bool(game::GameEntity*)> told;
    } cases[] = {
        {"the map order answers", [&](game::GameEntity* e) { queries.Of(e).busy = true; },
         [&](game::GameEntity* e) { return queries.IsBusy(e); }},
        {"the ground vehicles' linked pairs", [&](game::GameEntity* e) { ground.RegisterLinkedPair(e, linked); },
         [&](game::GameEntity* e) { return ground.pairs.count(e->GetSerial()) != 0; }},
        {"the Rizir's lock ranges", [&](game::GameEntity* e) { rizir.lockRanges[e->GetSerial()] = 1000.0f; },
         [&](game::GameEntity* e) {
             const void* row = nullptr;
             return rizir.GetLockRange(e, row) != 0.0f;
         }},
        {"the AI's unit widgets", [&](game::GameEntity* e) { ai.AddUnitWidget(e); },
         [&](game::GameEntity* e) { return ai.HasUnitWidget(e); }},
        {"the AI's navigation agents",
         [&](game::GameEntity* e) {
             AIManager::NavigationAgent agent;
             ai.SetNavigationAgent(e, agent);
         },
         [&](game::GameEntity* e) { return ai.GetNavigationAgent(e) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SameBlock<game::GameEntity> block;
        game::GameEntity* old = LooseEntity(block);
        c.tell(old);
        ASSERT_TRUE(c.told(old));
        SameBlock<game::GameEntity>::End(old);
        game::GameEntity* next = LooseEntity(block);
        EXPECT_FALSE(c.told(next));
        SameBlock<game::GameEntity>::End(next);
    }
}

TEST(ReusedMemory, AnAIObjectMadeWhereAPilotedOneLayHasNoPilotOrMotion)
{
    game::StandInAircraftServices air;
    game::StandInDroneServices drones;
    const qlr::Vector3 told(1.0f, 2.0f, 3.0f);
    SameBlock<game::EntityAI> block;
    game::EntityAI* old = block.Make(nullptr, nullptr);
    air.PilotOf(old).velocity = told;
    air.PilotOf(old).motionTarget = true;
    drones.MotionOf(old) = told;
    ASSERT_EQ(air.GetDesiredVelocity(old), told);
    SameBlock<game::EntityAI>::End(old);

    game::EntityAI* next = block.Make(nullptr, nullptr);
    EXPECT_EQ(air.GetDesiredVelocity(next), kZero);
    EXPECT_FALSE(air.HasMotionTarget(next));
    EXPECT_EQ(drones.GetMotionDirection(next), kZero);
    SameBlock<game::EntityAI>::End(next);
}

// A side that answers nothing but its defaults.
class PlainSide : public game::UnitOwner {
public:
    game::EntityBasic* GetCarrierBasic() override { return nullptr; }
};

TEST(ReusedMemory, ASideMadeWhereOneWithTheExteriorCameraLayHasItOff)
{
    game::StandInGroundVehicleServices ground;
    SameBlock<PlainSide> block;
    PlainSide* old = block.Make();
    ground.SetExteriorCamera(old->GetOwnerSerial(), true);
    ASSERT_TRUE(ground.GetExteriorCamera(old->GetOwnerSerial()));
    SameBlock<PlainSide>::End(old);
    PlainSide* next = block.Make();
    EXPECT_FALSE(ground.GetExteriorCamera(next->GetOwnerSerial()));
    SameBlock<PlainSide>::End(next);
}

TEST(ReusedMemory, ARecordMadeWhereAPairedOneLayPairsWithNothing)
{
    game::StandInMapOrderQueries queries;
    game::EntityBasic other;
    SameBlock<game::EntityBasic> block;
    game::EntityBasic* old = block.Make();
    queries.Pair(old, &other);
    ASSERT_TRUE(queries.RecordsPair(&other, old));
    SameBlock<game::EntityBasic>::End(old);
    game::EntityBasic* next = block.Make();
    EXPECT_FALSE(queries.RecordsPair(&other, next));
    EXPECT_FALSE(queries.RecordsPair(next, &other));
    SameBlock<game::EntityBasic>::End(next);
}

TEST(ReusedMemory, AWorldMadeWhereAPreparedOneLayIsNotPrepared)
{
    // The menu world is released without its event handler being cleared;
    // the action world may come in its memory.
    gamestandins::StandInEnvironmentManager environment;
    SameBlock<BenchWorld> block;
    BenchWorld* old = block.Make();
    environment.PrepareGameWorld(old);
    ASSERT_TRUE(environment.IsGameWorldPrepared(old));
    SameBlock<BenchWorld>::End(old);
    BenchWorld* next = block.Make();
    EXPECT_FALSE(environment.IsGameWorldPrepared(next));
    SameBlock<BenchWorld>::End(next);
}

class PlainObject : public qlr::VObject {};

TEST(ReusedMemory, AVisualObjectMadeWhereOneWithAnEffectSettingLayHasNone)
{
    game::StandInUnitServices units;
    game::BoneEffectSetting setting;
    setting.particle.bone = "exhaust";
    SameBlock<PlainObject> block;
    PlainObject* old = block.Make();
    units.effectSettings[old->GetHandleSerial()] = setting;
    game::BoneEffectSetting found;
    ASSERT_TRUE(units.GetFirstEffectSetting(old, found));
    SameBlock<PlainObject>::End(old);
    PlainObject* next = block.Make();
    EXPECT_FALSE(units.GetFirstEffectSetting(next, found));
    SameBlock<PlainObject>::End(next);
}

} // namespace
