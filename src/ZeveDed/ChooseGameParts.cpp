// The game's set-up: the one place where each part of the game that is
// held through its face is chosen. A part that is not built yet is its
// stand-in; the real part replaces its line here, and its stand-ins go.
#include "ZeveDed/ChooseGameParts.h"

#include <memory>

#include "ZeveDed/AI/MovementBehaviours.h"
#include "ZeveDed/Bridge/AINatives.h"
#include "ZeveDed/Bridge/GameEntityManager.h"
#include "ZeveDed/Control/CInputManager.h"
#include "ZeveDed/Control/CameraDroneServices.h"
#include "ZeveDed/Control/CameraUnitServices.h"
#include "ZeveDed/Control/ControllerAircraftServices.h"
#include "ZeveDed/Control/ControllerCharacterServices.h"
#include "ZeveDed/Control/FollowTaskMaker.h"
#include "ZeveDed/Cutscene/CutsceneDirector.h"
#include "ZeveDed/Cutscene/SplashCutscene.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBaysMaker.h"
#include "ZeveDed/Entities/Interactive/Units/UnitCombatants.h"
#include "ZeveDed/Entities/Records/TemplateCaches.h"
#include "ZeveDed/FrontEnd/AchievementInfoPanel.h"
#include "ZeveDed/GUI/GameWidgetClasses.h"
#include "ZeveDed/FrontEnd/GameCutsceneViewHost.h"
#include "ZeveDed/FrontEnd/GameDialogPlayerHost.h"
#include "ZeveDed/FrontEnd/GameTimeWarpHost.h"
#include "ZeveDed/HUD/GameHud.h"
#include "ZeveDed/HUD/HudCutsceneView.h"
#include "ZeveDed/HUD/HudDialogPlayer.h"
#include "ZeveDed/HUD/TimeWarp.h"
#include "ZeveDed/HUD/VideoScreenPlayer.h"
#include "ZeveDed/IslandAI/TacticForceSpawner.h"
#include "ZeveDed/FrontEnd/HudPlayerWaypoints.h"
#include "ZeveDed/FrontEnd/SaveManagerImpl.h"
#include "ZeveDed/FrontEnd/UIManagerImpl.h"
#include "ZeveDed/Multiplayer/CVHNetwork.h"
#include "ZeveDed/Multiplayer/NetNatives.h"
#include "ZeveDed/Interface/PointerCursor.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/CGameClass.h"
#include "ZeveDed/Session/GameHudMarkers.h"
#include "ZeveDed/Session/GameSourcePreparation.h"
#include "ZeveDed/Session/IslandAnalysisEvaluation.h"
#include "ZeveDed/Session/LayoutGameView.h"
#include "ZeveDed/Session/VoronoiKeyPointGrid.h"
#include "ZeveDed/Session/ScriptBinding.h"
#include "ZeveDed/Shell/ProcessorCpuInfo.h"
#include "ZeveDed/Shell/QuellarAPI.h"
#include "ZeveDed/Shell/VHAchievements.h"
#include "ZeveDed/Shell/BuildingServices.h"
#include "ZeveDed/Shell/DamageParticleServices.h"
#include "ZeveDed/Shell/GameParts.h"
#include "ZeveDed/Shell/RunTimeTables.h"
#include "ZeveDed/Shell/SoundSystemScenes.h"
#include "ZeveDed/Session/SessionParts.h"
#include "ZeveDed/Session/SessionIslandTacticsSides.h"
#include "ZeveDed/Session/SessionUnitRandomizerServices.h"
#include "ZeveDed/Session/SessionBayServices.h"
#include "ZeveDed/Session/SessionIslandBuildingGame.h"
#include "ZeveDed/Session/SessionPlayerGameState.h"
#include "ZeveDed/Session/SessionPlayerStrategyCamera.h"
#include "ZeveDed/Session/SessionCarrierGameServices.h"
#include "ZeveDed/Session/SessionCarrierServices.h"
#include "ZeveDed/Session/StandIns/StandInUnitActionReceiver.h"
#include "ZeveDed/StrategyMap/GameWorlds.h"
#include "ZeveDed/Strategy/CarrierItemFitting.h"
#include "ZeveDed/Strategy/CarrierRepairSystemMaker.h"
#include "ZeveDed/Strategy/EntityUnitOrders.h"
#include "ZeveDed/Strategy/PlayerOrdersImpl.h"
#include "ZeveDed/Strategy/StandIns/StandInPlayerWorldSteps.h"
#include "ZeveDed/StrategyMap/FortuneVoronoiGenerator.h"
#include "ZeveDed/Entities/StandIns/StandInAircraftServices.h"
#include "ZeveDed/Entities/Records/NavalRouteServices.h"
#include "ZeveDed/Entities/Records/NavalSearchAgent.h"
#include "ZeveDed/Entities/StandIns/StandInCharacterServices.h"
#include "ZeveDed/Entities/StandIns/StandInDefenseServices.h"
#include "ZeveDed/Entities/StandIns/StandInDroneServices.h"
#include "ZeveDed/Entities/StandIns/StandInCarrierViewServices.h"
#include "ZeveDed/Entities/StandIns/StandInGroundVehicleServices.h"
#include "ZeveDed/Entities/StandIns/StandInDeployedUnitHandOver.h"
#include "ZeveDed/Entities/StandIns/StandInIslandPostChain.h"
#include "ZeveDed/Entities/StandIns/StandInIslandDefence.h"
#include "ZeveDed/Entities/StandIns/StandInIslandForces.h"
#include "ZeveDed/Entities/StandIns/StandInIslandNamedObjects.h"
#include "ZeveDed/Entities/StandIns/StandInMapOrderQueries.h"
#include "ZeveDed/Entities/StandIns/StandInNavNodeLookup.h"
#include "ZeveDed/Entities/StandIns/StandInNavalRecordServices.h"
#include "ZeveDed/StrategyMap/NavalRouteFollowerMaker.h"
#include "ZeveDed/Entities/StandIns/StandInOwnerRegistry.h"
#include "ZeveDed/Entities/StandIns/StandInRizirEffectServices.h"
#include "ZeveDed/Entities/StandIns/StandInUnitServices.h"
#include "standins/GameStandIns.h"
#include "ZeveDed/AI/GameAIManager.h"
#include "ZeveDed/AI/GameAIRecords.h"
#include "ZeveDed/AI/AIPartObstacles.h"
#include "ZeveDed/AI/AI.h"
#include "ZeveDed/AI/AIPathSearch.h"
#include "ZeveDed/AI/GameAIConstants.h"
#include "ZeveDed/AI/GameAIObjectResolver.h"
#include "ZeveDed/AI/GameAIEventListener.h"
#include "standins/StandInBuildingServices.h"
#include "standins/StandInDamageParticleServices.h"
#include "standins/StandInImpactEffects.h"
#include "standins/StandInImpactLens.h"
#include "standins/StandInStrategicData.h"

void ChooseGameParts()
{
    GameParts parts;
    parts.createCpuInfo = []() -> CpuInfo* { return new ProcessorCpuInfo(); };
    parts.createSoundScenes = []() -> SoundScenes* { return new SoundSystemScenes(); };
    parts.createAchievements = []() -> Achievements* {
        auto* achievements = new VHAchievements();
        achievements->SetPanel(std::make_unique<frontend::AchievementInfoPanel>());
        return achievements;
    };
    parts.createRunTimeTables = []() { return new RunTimeTables(); };
    parts.createTemplateCaches = []() -> TemplateCacheLifecycle* { return new game::TemplateCaches(); };
    parts.createEntityManager = []() -> GameEntityService* { return new GameEntityManager(); };
    parts.makeGameClass = CGameClass::Make;
    parts.linkGameNatives = ScriptBinding::BindGameClasses;
    parts.linkNetNatives = netnatives::Link;
    parts.linkAINatives = ainatives::Link;
    parts.createNetwork = []() -> GameNetwork* { return new CVHNetwork(); };
    parts.createImpactEntity = MakeImpactEntity;
    // The strategy world and the model preview world.
    parts.createWorld = strategymap::MakeGameWorld;
    // The controls module, with the local player's one controller.
    parts.createInputManager = []() -> InputManager* { return new control::CInputManager(); };
    parts.createUIManager = []() -> UIManager* { return frontend::UIManagerImpl::CreateForEngine(); };
    // The strategic interface's pointer cursor.
    parts.createPointerController = []() -> PointerController* { return new PointerCursor(); };
    parts.createScreenFader = gamestandins::MakeScreenFader;
    parts.createStrategicAdvisorPanel = gamestandins::MakeStrategicAdvisorPanel;
    parts.createScreen = gamestandins::MakeScreen;
    parts.createSaveManager = []() -> SaveManager* { return new frontend::SaveManagerImpl(); };
    parts.createMusicPlayer = gamestandins::MakeMusicPlayer;
    parts.createEnvironmentManager = gamestandins::MakeEnvironmentManager;
    parts.createAIManager = []() -> AIManager* {
        // The AI orders the game's units through their side of its face.
        static game::UnitCombatants combatants;
        auto* ai = new game::GameAIManager();
        ai->SetCombatants(&combatants);
        // The AI tells the game of its objects through the game's listener,
        // and reads the game's constants.
        ai->SetEventListener(std::make_unique<game::GameAIEventListener>());
        static game::GameAIConstants constants;
        AIConstantsProvider::Choose(&constants);
        // The library's natives of the scripts' objects reach the game's
        // through their agent objects.
        static game::GameAIObjectResolver resolver;
        tideai::AIObjectResolver::Choose(&resolver);
        // The ships' leg searches run on the sea graph of the world's AI.
        ai->ServeShipSearches(true);
        ai->SetShipHeightLimit([] {
            const game::NavalRouteServices* services = game::NavalRouteServices::Get();
            return services ? services->GetNavalHeightLimit() : game::NavalSearchAgent::DefaultHeightLimit;
        });
        // Each action world gets the game's AI manager.
        ai->SetWorldAIMaker(AI::CreateInstance);
        // The path searches weigh the players' threat maps of the world's AI.
        static AIPathSearch pathSearch;
        PathSearchAI::Choose(&pathSearch);
        return ai;
    };
    parts.createGameView = []() -> GameView* { return new LayoutGameView(); };
    // The one controller of the local player: the controls module's.
    parts.findPlayerController = []() -> PlayerController* {
        control::CInputManager* controls = control::CInputManager::Get();
        return controls ? &controls->GetPlayerController() : nullptr;
    };
    parts.createCutscenePlayer = []() -> CutscenePlayer* { return new CutsceneDirector(); };
    parts.createCutsceneView = []() -> CutsceneView* {
        return new HudCutsceneView(std::make_unique<frontend::GameCutsceneViewHost>());
    };
    parts.createDialogPlayer = []() -> DialogPlayer* {
        return new HudDialogPlayer(std::make_unique<frontend::GameDialogPlayerHost>());
    };
    parts.createVideoPlayer = []() -> VideoPlayer* { return new VideoScreenPlayer(); };
    parts.createSplashVideo = []() -> SplashVideo* { return new SplashCutscene(); };
    parts.registerWidgetClasses = GameWidgetClasses::Register;
    // The HUD host and the time warp it makes for each session.
    parts.createHud = []() -> Hud* {
        return new GameHud(
            []() -> TimeWarpController* { return new TimeWarp(std::make_unique<frontend::GameTimeWarpHost>()); });
    };
    parts.createStrategicView = gamestandins::MakeStrategicView;
    parts.createStrategicData = gamestandins::MakeStrategicData;
    SetGameParts(parts);
    static gamestandins::StandInBuildingServices buildingServices;
    SetBuildingServices(&buildingServices);
    static gamestandins::StandInDamageParticleServices damageParticles;
    SetDamageParticleServices(&damageParticles);
    static gamestandins::StandInImpactEffects impactEffects;
    ImpactEffects::Choose(&impactEffects);
    static gamestandins::StandInImpactLens impactLens;
    ImpactLens::Choose(&impactLens);
    static game::GameAIRecords aiRecords;
    AIRecords::Choose(&aiRecords);

    ChooseSessionParts();
}

void ChooseSessionParts()
{
    // What the game object makes for itself.
    SessionParts session;
    session.createIslandForces = []() -> game::IslandForces* { return new game::StandInIslandForces(); };
    session.createIslandDefence = []() -> game::IslandDefence* { return new game::StandInIslandDefence(); };
    session.createIslandNamedObjects = []() -> game::IslandNamedObjects* {
        return new game::StandInIslandNamedObjects();
    };
    session.createMapOrderQueries = []() -> game::MapOrderQueries* { return new game::StandInMapOrderQueries(); };
    session.createPlayerOrders = []() -> game::PlayerOrders* { return new PlayerOrdersImpl(); };
    session.createStrategicEvaluation = []() -> StrategicEvaluation* { return new IslandAnalysisEvaluation(); };
    session.createOwnerRegistry = []() -> OwnerRegistry* { return new gamestandins::StandInOwnerRegistry(); };
    session.createDefenseServices = []() -> game::DefenseServices* { return new game::StandInDefenseServices(); };
    SetSessionParts(session);

    // The services the entities, the players and the session's network
    // side reach, one for the process.
    static GameSourcePreparation sourcePreparation;
    game::EntitySourcePreparation::Choose(&sourcePreparation);
    static game::StandInUnitServices unitStandIns;
    static game::CameraUnitServices units(unitStandIns);
    game::UnitServices::Choose(&units);
    static game::StandInGroundVehicleServices groundVehicles;
    game::GroundVehicleServices::Choose(&groundVehicles);
    // The carrier asks the players and the controls.
    static SessionCarrierServices carriers;
    game::CarrierServices::Choose(&carriers);
    static game::StandInCarrierViewServices carrierViews;
    game::CarrierViewServices::Choose(&carrierViews);
    // The player's controls come from the controls module's controller.
    static game::StandInAircraftServices aircraftStandIns;
    static game::ControllerAircraftServices aircraft(aircraftStandIns);
    game::AircraftServices::Choose(&aircraft);
    static game::StandInRizirEffectServices rizirEffects;
    game::RizirEffectServices::Choose(&rizirEffects);
    static game::StandInDroneServices droneStandIns;
    static game::CameraDroneServices drones(droneStandIns);
    game::DroneServices::Choose(&drones);
    // The carrier's islands and dock points are the running game's.
    static SessionCarrierGameServices carrierGame;
    game::CarrierGameServices::Choose(&carrierGame);
    static game::StandInDefenseServices defenses;
    game::DefenseServices::Choose(&defenses);
    static game::StandInCharacterServices characterStandIns;
    static game::ControllerCharacterServices characters(characterStandIns);
    game::CharacterServices::Choose(&characters);
    static AIPartObstacles partObstacles;
    game::PartObstacles::Choose(&partObstacles);
    static game::StandInNavNodeLookup navNodes;
    game::NavNodeLookup::Choose(&navNodes);
    // The entities' HUD markers and what the radar asks of the game.
    static GameHudMarkers hudMarkers;
    GameHudMarkers::Choose(&hudMarkers);
    static game::HangarBaysMaker hangarBays;
    game::HangarBayMaker::Choose(&hangarBays);
    // The bays ask the running game object.
    static SessionBayServices bays;
    game::BayServices::Choose(&bays);
    // The island's buildings ask the running game object; their post chain
    // and the hand-over of the units they deploy are stand-ins.
    static SessionIslandBuildingGame islandBuildingGame;
    game::IslandBuildingGame::Choose(&islandBuildingGame);
    static game::StandInIslandPostChain islandPosts;
    game::IslandPostChain::Choose(&islandPosts);
    static game::StandInDeployedUnitHandOver deployedUnits;
    game::DeployedUnitHandOver::Choose(&deployedUnits);
    // An island tactic spawns its missing forces through the unit randomizer.
    static game::TacticForceSpawner tacticSpawner;
    game::TacticUnitSpawner::Choose(&tacticSpawner);
    static SessionIslandTacticsSides islandSides;
    game::IslandTacticsSides::Choose(&islandSides);
    static StandInPlayerWorldSteps playerSteps;
    PlayerWorldSteps::Choose(&playerSteps);
    // The players' waypoints are the HUD's markers; their camera moves are
    // the session's strategy camera; the game state they read and mark is
    // the running game object's.
    static frontend::HudPlayerWaypoints playerWaypoints;
    PlayerWaypointMarkers::Choose(&playerWaypoints);
    static SessionPlayerStrategyCamera playerCamera;
    PlayerStrategyCamera::Choose(&playerCamera);
    static SessionPlayerGameState playerGameState;
    PlayerGameState::Choose(&playerGameState);
    // The players' group orders reach the units through their order entry.
    static EntityUnitOrders unitOrders;
    UnitOrders::Choose(&unitOrders);
    // A weapon taken into the carrier storage goes onto the carrier.
    static CarrierItemFitting carrierWeapons;
    CarrierWeaponFitting::Choose(&carrierWeapons);
    static StandInUnitActionReceiver unitActions;
    UnitActionReceiver::Choose(&unitActions);
    static game::StandInNavalRecordServices navalRecords;
    game::NavalRecordServices::Choose(&navalRecords);
    // The naval records sail their routes by the strategic route follower.
    static strategymap::NavalRouteFollowerMaker routeFollowers;
    game::PathFollowerMaker::Choose(&routeFollowers);
    // The carrier records' repair systems.
    // The controls' follow task, made for the entities' assist orders and
    // a save's reader.
    static game::FollowTaskMaker followTasks;
    game::HigherActionMaker::Choose(&followTasks);
    static CarrierRepairSystemMaker repairSystems;
    game::RepairSystemMaker::Choose(&repairSystems);
    // The strategic map's Voronoi diagrams of the island regions.
    VoronoiGenerator::ChooseMaker(FortuneVoronoiGenerator::Make);
    // The AI's key-point grid is such a diagram of the world's key points.
    KeyPointGrid::ChooseMaker(VoronoiKeyPointGrid::Make);
    static SessionUnitRandomizerServices randomizer;
    game::UnitRandomizerServices::Choose(&randomizer);
    static game::MovementBehaviours movementBehaviours;
    game::MovementBehaviourMaker::Choose(&movementBehaviours);
}
