// The stand-ins that every test, fuzz, benchmark and tool program over the
// game's libraries chooses for its whole run, as the game program's set-up
// chooses them: what the game object makes for itself (SessionParts) and
// the services the entities, the players and the session's network side
// reach. They are chosen as the program starts, before any test runs; the
// parts the shell makes (GameParts) stay each test's own choice. The
// programs get this file through their CMake set-up.
#include "ZeveDed/Entities/StandIns/StandInAircraftServices.h"
#include "ZeveDed/Entities/StandIns/StandInBayServices.h"
#include "ZeveDed/Entities/StandIns/StandInCharacterServices.h"
#include "ZeveDed/Entities/StandIns/StandInDefenseServices.h"
#include "ZeveDed/Entities/StandIns/StandInDroneServices.h"
#include "ZeveDed/Entities/StandIns/StandInGroundVehicleServices.h"
#include "ZeveDed/Entities/StandIns/StandInIslandBuildingServices.h"
#include "ZeveDed/Entities/StandIns/StandInIslandForces.h"
#include "ZeveDed/Entities/StandIns/StandInIslandNamedObjects.h"
#include "ZeveDed/Entities/StandIns/StandInMapOrderQueries.h"
#include "ZeveDed/Entities/StandIns/StandInOwnerRegistry.h"
#include "ZeveDed/Entities/StandIns/StandInPartObstacles.h"
#include "ZeveDed/Entities/StandIns/StandInPlayerOrders.h"
#include "ZeveDed/Entities/StandIns/StandInRizirEffectServices.h"
#include "ZeveDed/Entities/StandIns/StandInSourcePreparation.h"
#include "ZeveDed/Entities/StandIns/StandInUnitServices.h"
#include "ZeveDed/Session/SessionParts.h"
#include "ZeveDed/Session/StandIns/StandInStrategicEvaluation.h"
#include "ZeveDed/Session/StandIns/StandInUnitActionReceiver.h"
#include "ZeveDed/Strategy/StandIns/StandInPlayerServices.h"

namespace {

bool ChooseProgramStandIns()
{
    SessionParts session;
    session.createIslandForces = []() -> game::IslandForces* { return new game::StandInIslandForces(); };
    session.createIslandNamedObjects = []() -> game::IslandNamedObjects* {
        return new game::StandInIslandNamedObjects();
    };
    session.createMapOrderQueries = []() -> game::MapOrderQueries* { return new game::StandInMapOrderQueries(); };
    session.createPlayerOrders = []() -> game::PlayerOrders* { return new game::StandInPlayerOrders(); };
    session.createStrategicEvaluation = []() -> StrategicEvaluation* { return new StandInStrategicEvaluation(); };
    session.createOwnerRegistry = []() -> OwnerRegistry* { return new gamestandins::StandInOwnerRegistry(); };
    session.createDefenseServices = []() -> game::DefenseServices* { return new game::StandInDefenseServices(); };
    session.createIslandBuildingServices = []() -> game::IslandBuildingServices* {
        return new game::StandInIslandBuildingServices();
    };
    SetSessionParts(session);

    static game::StandInSourcePreparation sourcePreparation;
    game::EntitySourcePreparation::Choose(&sourcePreparation);
    static game::StandInUnitServices units;
    game::UnitServices::Choose(&units);
    static game::StandInGroundVehicleServices groundVehicles;
    game::GroundVehicleServices::Choose(&groundVehicles);
    static game::StandInAircraftServices aircraft;
    game::AircraftServices::Choose(&aircraft);
    static game::StandInRizirEffectServices rizirEffects;
    game::RizirEffectServices::Choose(&rizirEffects);
    static game::StandInDroneServices drones;
    game::DroneServices::Choose(&drones);
    static game::StandInDefenseServices defenses;
    game::DefenseServices::Choose(&defenses);
    static game::StandInCharacterServices characters;
    game::CharacterServices::Choose(&characters);
    static game::StandInPartObstacles partObstacles;
    game::PartObstacles::Choose(&partObstacles);
    static game::StandInBayServices bays;
    game::BayServices::Choose(&bays);
    static game::StandInIslandBuildingServices islandBuildings;
    game::IslandBuildingServices::Choose(&islandBuildings);
    static StandInPlayerServices players;
    PlayerServices::Choose(&players);
    static StandInUnitActionReceiver unitActions;
    UnitActionReceiver::Choose(&unitActions);
    return true;
}

[[maybe_unused]] const bool g_programStandInsChosen = ChooseProgramStandIns();

} // namespace
