// The binding table: the class-object type of every bound entity class, the
// 128 rows in binding order and the natives each row links. Written by scripts/gen_bridge.py from its table; do not edit.
#include "ZeveDed/Bridge/BindingTable.h"

#include "ZeveDed/Bridge/BoundClasses.h"
#include "ZeveDed/Bridge/EntityClassOf.h"
#include "ZeveDed/Bridge/Generic.h"
#include "ZeveDed/Bridge/ProjectileClassOf.h"
#include "ZeveDed/Bridge/StreamProjectileClassOf.h"
#include "ZeveDed/Bridge/func_terrain.h"
#include "ZeveDed/Control/ActionCamera.h"
#include "ZeveDed/Control/CameraController.h"
#include "ZeveDed/Control/StrategyCamera.h"
#include "ZeveDed/Cutscene/CutsceneActorPoint.h"
#include "ZeveDed/Cutscene/CutscenePoint.h"
#include "ZeveDed/Entities/Buildings/Building.h"
#include "ZeveDed/Entities/CameraPoint.h"
#include "ZeveDed/Entities/Buildings/CommandCenter.h"
#include "ZeveDed/Entities/DockPoint.h"
#include "ZeveDed/Entities/DummyPoint.h"
#include "ZeveDed/Entities/ForceDamager.h"
#include "ZeveDed/Entities/ForceField.h"
#include "ZeveDed/Entities/FuncGroup.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/Character.h"
#include "ZeveDed/Entities/KeyPoint.h"
#include "ZeveDed/Entities/Route.h"
#include "ZeveDed/Entities/RoutePoint.h"
#include "ZeveDed/Entities/ScriptedEntity.h"
#include "ZeveDed/Entities/ScriptedFSM.h"
#include "ZeveDed/Entities/SoundPoint.h"
#include "ZeveDed/Entities/Buildings/SlotBuilding.h"
#include "ZeveDed/Entities/SpawnPoint.h"
#include "ZeveDed/Entities/Buildings/UniPost.h"
#include "ZeveDed/Entities/WayPoint.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/Barque.h"
#include "ZeveDed/Entities/Interactive/Units/Turret.h"
#include "ZeveDed/Entities/Projectiles/ProjectileDecoy.h"
#include "ZeveDed/Entities/Interactive/Units/Roridu.h"
#include "ZeveDed/Entities/Items/Weapon.h"
#include "ZeveDed/Entities/Items/Gear.h"
#include "ZeveDed/Entities/Items/RizirHook.h"
#include "ZeveDed/Entities/Items/RoriduCapsule.h"
#include "ZeveDed/Entities/Items/Shield.h"
#include "ZeveDed/Entities/Parts/Activator.h"
#include "ZeveDed/Entities/Parts/Animated.h"
#include "ZeveDed/Entities/Parts/Component.h"
#include "ZeveDed/Entities/Parts/Door2.h"
#include "ZeveDed/Entities/Parts/Hangar.h"
#include "ZeveDed/Entities/Parts/ProjectileCaster.h"
#include "ZeveDed/Entities/Projectiles/ProjectileBullet.h"
#include "ZeveDed/Entities/Projectiles/ProjectileLaser.h"
#include "ZeveDed/Entities/Projectiles/ProjectileRocket.h"
#include "ZeveDed/StrategyMap/StrategyGrid.h"
#include "ZeveDed/IslandAI/AmbushBehavior.h"
#include "ZeveDed/IslandAI/GuardBehavior.h"
#include "ZeveDed/IslandAI/IslandAI.h"
#include "ZeveDed/IslandAI/ReinforcementsBehavior.h"
#include "ZeveDed/IslandAI/StrikeBackBehavior.h"
#include "ZeveDed/IslandAI/GroupEntity.h"
#include "ZeveDed/IslandAI/IslandTacticBinding.h"
#include "ZeveDed/IslandAI/Trigger.h"
#include "ZeveDed/StrategyMap/StrategyTelemetry.h"
#include "ZeveDed/StrategyMap/CarrierTelemetry.h"
#include "ZeveDed/StrategyMap/Exquisite.h"
#include "ZeveDed/StrategyMap/IslandTelemetry.h"
#include "ZeveDed/StrategyMap/StrategyArc.h"
#include "ZeveDed/StrategyMap/StrategyLink.h"
#include "ZeveDed/StrategyMap/StrategyPath.h"
#include "ZeveDed/StrategyMap/StrategyRadarLine.h"
#include "ZeveDed/StrategyMap/UnitTelemetry.h"
#include "script/qlr_scriptmodule.h"
#include "ZeveDed/Entities/StandIns/StandInEntities.h"
#include "ZeveDed/StrategyMap/StandIns/StandInEntities.h"

namespace boundclass {

qlr::Class* GameEntity = nullptr;
qlr::Class* Decal = nullptr;
qlr::Class* WorldLight = nullptr;
qlr::Class* Light = nullptr;
qlr::Class* StaticLight = nullptr;
qlr::Class* DynamicLight = nullptr;
qlr::Class* WindEmitor = nullptr;
qlr::Class* NullObject = nullptr;
qlr::Class* DummyPoint = nullptr;
qlr::Class* SpawnPoint = nullptr;
qlr::Class* WayPointBase = nullptr;
qlr::Class* WayPoint = nullptr;
qlr::Class* KeyPoint = nullptr;
qlr::Class* RoutePointBase = nullptr;
qlr::Class* RoutePoint = nullptr;
qlr::Class* Route = nullptr;
qlr::Class* Trigger = nullptr;
qlr::Class* IslandAI = nullptr;
qlr::Class* IslandTactic = nullptr;
qlr::Class* GuardBehavior = nullptr;
qlr::Class* AmbushBehavior = nullptr;
qlr::Class* ReinforcementsBehavior = nullptr;
qlr::Class* StrikeBackBehavior = nullptr;
qlr::Class* IslandTacticBinding = nullptr;
qlr::Class* GroupEntity = nullptr;
qlr::Class* SoundAncestor = nullptr;
qlr::Class* SoundPoint = nullptr;
qlr::Class* SoundAmbient = nullptr;
qlr::Class* DockPoint = nullptr;
qlr::Class* InteractiveEntity = nullptr;
qlr::Class* NonInteractiveEntity = nullptr;
qlr::Class* StrategyGrid = nullptr;
qlr::Class* StrategyLink = nullptr;
qlr::Class* StrategyPath = nullptr;
qlr::Class* StrategyTelemetry = nullptr;
qlr::Class* StrategyArc = nullptr;
qlr::Class* StrategyRadarLine = nullptr;
qlr::Class* CarrierTelemetry = nullptr;
qlr::Class* IslandTelemetry = nullptr;
qlr::Class* UnitTelemetry = nullptr;
qlr::Class* CPart = nullptr;
qlr::Class* Component = nullptr;
qlr::Class* Activator = nullptr;
qlr::Class* ProjectileCaster = nullptr;
qlr::Class* Hangar = nullptr;
qlr::Class* Animated = nullptr;
qlr::Class* Door2 = nullptr;
qlr::Class* ConstructionShield = nullptr;
qlr::Class* func_terrain = nullptr;
qlr::Class* FuncGroup = nullptr;
qlr::Class* ScriptedEntity = nullptr;
qlr::Class* ScriptedFSM = nullptr;
qlr::Class* CutscenePoint = nullptr;
qlr::Class* CutsceneActorPoint = nullptr;
qlr::Class* Colorizable = nullptr;
qlr::Class* Exquisite = nullptr;
qlr::Class* Sprite = nullptr;
qlr::Class* SpriteRefract = nullptr;
qlr::Class* SpriteRefractColor = nullptr;
qlr::Class* ParticleAncestor = nullptr;
qlr::Class* ParticleEffect = nullptr;
qlr::Class* ParticleAmbient = nullptr;
qlr::Class* HitEffect = nullptr;
qlr::Class* HeatHaze = nullptr;
qlr::Class* CameraEffect = nullptr;
qlr::Class* CameraSpriteRefract = nullptr;
qlr::Class* HitDistort = nullptr;
qlr::Class* SModel = nullptr;
qlr::Class* StaticModel = nullptr;
qlr::Class* StaticModelNoObstacle = nullptr;
qlr::Class* StaticExpletory = nullptr;
qlr::Class* RModel = nullptr;
qlr::Class* RepaintModel = nullptr;
qlr::Class* Flag = nullptr;
qlr::Class* StaticModelDisplay = nullptr;
qlr::Class* ClothModel = nullptr;
qlr::Class* SoundEnvironment = nullptr;
qlr::Class* StaticOccluder = nullptr;
qlr::Class* InteriorOccluder = nullptr;
qlr::Class* ForceAncestor = nullptr;
qlr::Class* ForceField = nullptr;
qlr::Class* ForceDamager = nullptr;
qlr::Class* SuperEntity = nullptr;
qlr::Class* CameraPoint = nullptr;
qlr::Class* TreeModel = nullptr;
qlr::Class* BushModel = nullptr;
qlr::Class* StaticVisualizer = nullptr;
qlr::Class* WaterModel = nullptr;
qlr::Class* IslandModel = nullptr;
qlr::Class* Projectile = nullptr;
qlr::Class* ProjectileRocket = nullptr;
qlr::Class* ProjectileLaser = nullptr;
qlr::Class* ProjectileBullet = nullptr;
qlr::Class* ProjectileTracer = nullptr;
qlr::Class* ProjectileDecoy = nullptr;
qlr::Class* Item = nullptr;
qlr::Class* Weapon = nullptr;
qlr::Class* Shield = nullptr;
qlr::Class* GearAncestor = nullptr;
qlr::Class* Gear = nullptr;
qlr::Class* RizirHook = nullptr;
qlr::Class* RoriduCapsule = nullptr;
qlr::Class* Building = nullptr;
qlr::Class* Unit = nullptr;
qlr::Class* Character = nullptr;
qlr::Class* Vehicle = nullptr;
qlr::Class* Aircraft = nullptr;
qlr::Class* GroundVehicle = nullptr;
qlr::Class* NavalVehicle = nullptr;
qlr::Class* DefenseUnit = nullptr;
qlr::Class* AutonomousUnit = nullptr;
qlr::Class* CommandCenter = nullptr;
qlr::Class* Generic = nullptr;
qlr::Class* SlotBuilding = nullptr;
qlr::Class* UniPost = nullptr;
qlr::Class* Rizir = nullptr;
qlr::Class* Drone = nullptr;
qlr::Class* Roridu = nullptr;
qlr::Class* Carrier = nullptr;
qlr::Class* Barque = nullptr;
qlr::Class* Turret = nullptr;
qlr::Class* MirelkDisplay = nullptr;
qlr::Class* World = nullptr;
qlr::Class* CameraController = nullptr;
qlr::Class* ActionCamera = nullptr;
qlr::Class* StrategyCamera = nullptr;

} // namespace boundclass

namespace {

// The class-object type of each class derives from its parent's.
using GameEntityObject = GameEntityClass;
using DecalObject = EntityClassOf<game::Decal, GameEntityObject>;
using WorldLightObject = EntityClassOf<game::WorldLight, GameEntityObject>;
using LightObject = EntityClassOf<game::Light, GameEntityObject>;
using StaticLightObject = EntityClassOf<game::StaticLight, LightObject>;
using DynamicLightObject = EntityClassOf<game::DynamicLight, LightObject>;
using WindEmitorObject = EntityClassOf<game::WindEmitor, GameEntityObject>;
using NullObjectObject = EntityClassOf<game::NullObject, GameEntityObject>;
using DummyPointObject = EntityClassOf<game::DummyPoint, NullObjectObject>;
using SpawnPointObject = EntityClassOf<game::SpawnPoint, NullObjectObject>;
using WayPointBaseObject = EntityClassOf<game::WayPointBase, NullObjectObject>;
using WayPointObject = EntityClassOf<game::WayPoint, WayPointBaseObject>;
using KeyPointObject = EntityClassOf<game::KeyPoint, WayPointBaseObject>;
using RoutePointBaseObject = EntityClassOf<game::RoutePointBase, WayPointBaseObject>;
using RoutePointObject = EntityClassOf<game::RoutePoint, RoutePointBaseObject>;
using RouteObject = EntityClassOf<game::Route, RoutePointBaseObject>;
using TriggerObject = EntityClassOf<game::Trigger, WayPointBaseObject>;
using IslandAIObject = EntityClassOf<game::IslandAI, WayPointBaseObject>;
using IslandTacticObject = EntityClassOf<game::IslandTactic, WayPointBaseObject>;
using GuardBehaviorObject = EntityClassOf<game::GuardBehavior, IslandTacticObject>;
using AmbushBehaviorObject = EntityClassOf<game::AmbushBehavior, IslandTacticObject>;
using ReinforcementsBehaviorObject = EntityClassOf<game::ReinforcementsBehavior, IslandTacticObject>;
using StrikeBackBehaviorObject = EntityClassOf<game::StrikeBackBehavior, IslandTacticObject>;
using IslandTacticBindingObject = EntityClassOf<game::IslandTacticBinding, WayPointBaseObject>;
using GroupEntityObject = EntityClassOf<game::GroupEntity, WayPointBaseObject>;
using SoundAncestorObject = EntityClassOf<game::SoundAncestor, NullObjectObject>;
using SoundPointObject = EntityClassOf<game::SoundPoint, SoundAncestorObject>;
using SoundAmbientObject = EntityClassOf<game::SoundAmbient, SoundAncestorObject>;
using DockPointObject = EntityClassOf<game::DockPoint, NullObjectObject>;
using InteractiveEntityObject = EntityClassOf<game::InteractiveEntity, GameEntityObject>;
using NonInteractiveEntityObject = EntityClassOf<game::NonInteractiveEntity, GameEntityObject>;
using StrategyGridObject = EntityClassOf<game::StrategyGrid, NonInteractiveEntityObject>;
using ColorizableObject = EntityClassOf<game::Colorizable, NonInteractiveEntityObject>;
using StrategyTelemetryObject = EntityClassOf<game::StrategyTelemetry, ColorizableObject>;
using StrategyLinkObject = EntityClassOf<game::StrategyLink, StrategyTelemetryObject>;
using StrategyPathObject = EntityClassOf<game::StrategyPath, ColorizableObject>;
using StrategyArcObject = EntityClassOf<game::StrategyArc, StrategyTelemetryObject>;
using StrategyRadarLineObject = EntityClassOf<game::StrategyRadarLine, StrategyTelemetryObject>;
using CarrierTelemetryObject = EntityClassOf<game::CarrierTelemetry, StrategyTelemetryObject>;
using IslandTelemetryObject = EntityClassOf<game::IslandTelemetry, StrategyTelemetryObject>;
using UnitTelemetryObject = EntityClassOf<game::UnitTelemetry, StrategyTelemetryObject>;
using CPartObject = EntityClassOf<game::CPart, NonInteractiveEntityObject>;
using ComponentObject = EntityClassOf<game::Component, CPartObject>;
using ActivatorObject = EntityClassOf<game::Activator, CPartObject>;
using ProjectileCasterObject = EntityClassOf<game::ProjectileCaster, CPartObject>;
using HangarObject = EntityClassOf<game::Hangar, CPartObject>;
using AnimatedObject = EntityClassOf<game::Animated, CPartObject>;
using Door2Object = EntityClassOf<game::Door2, CPartObject>;
using ConstructionShieldObject = EntityClassOf<game::ConstructionShield, CPartObject>;
using func_terrainObject = EntityClassOf<game::func_terrain, NonInteractiveEntityObject>;
using FuncGroupObject = EntityClassOf<game::FuncGroup, GameEntityObject>;
using ScriptedEntityObject = EntityClassOf<game::ScriptedEntity, GameEntityObject>;
using ScriptedFSMObject = EntityClassOf<game::ScriptedFSM, GameEntityObject>;
using CutscenePointObject = EntityClassOf<game::CutscenePoint, NullObjectObject>;
using CutsceneActorPointObject = EntityClassOf<game::CutsceneActorPoint, NullObjectObject>;
using ExquisiteObject = EntityClassOf<game::Exquisite, ColorizableObject>;
using SpriteObject = EntityClassOf<game::Sprite, NonInteractiveEntityObject>;
using SpriteRefractObject = EntityClassOf<game::SpriteRefract, NonInteractiveEntityObject>;
using SpriteRefractColorObject = EntityClassOf<game::SpriteRefractColor, SpriteRefractObject>;
using ParticleAncestorObject = EntityClassOf<game::ParticleAncestor, NonInteractiveEntityObject>;
using ParticleEffectObject = EntityClassOf<game::ParticleEffect, ParticleAncestorObject>;
using ParticleAmbientObject = EntityClassOf<game::ParticleAmbient, NonInteractiveEntityObject>;
using HitEffectObject = EntityClassOf<game::HitEffect, ParticleAncestorObject>;
using HeatHazeObject = EntityClassOf<game::HeatHaze, NonInteractiveEntityObject>;
using CameraEffectObject = EntityClassOf<game::CameraEffect, NonInteractiveEntityObject>;
using CameraSpriteRefractObject = EntityClassOf<game::CameraSpriteRefract, NonInteractiveEntityObject>;
using HitDistortObject = EntityClassOf<game::HitDistort, SpriteRefractObject>;
using SModelObject = EntityClassOf<game::SModel, NonInteractiveEntityObject>;
using StaticModelObject = EntityClassOf<game::StaticModel, SModelObject>;
using StaticModelNoObstacleObject = EntityClassOf<game::StaticModelNoObstacle, SModelObject>;
using StaticExpletoryObject = EntityClassOf<game::StaticExpletory, SModelObject>;
using RModelObject = EntityClassOf<game::RModel, SModelObject>;
using RepaintModelObject = EntityClassOf<game::RepaintModel, RModelObject>;
using FlagObject = EntityClassOf<game::Flag, RModelObject>;
using StaticModelDisplayObject = EntityClassOf<game::StaticModelDisplay, SModelObject>;
using ClothModelObject = EntityClassOf<game::ClothModel, SModelObject>;
using SoundEnvironmentObject = EntityClassOf<game::SoundEnvironment, NonInteractiveEntityObject>;
using StaticOccluderObject = EntityClassOf<game::StaticOccluder, NonInteractiveEntityObject>;
using InteriorOccluderObject = EntityClassOf<game::InteriorOccluder, NonInteractiveEntityObject>;
using ForceAncestorObject = EntityClassOf<game::ForceAncestor, SModelObject>;
using ForceFieldObject = EntityClassOf<game::ForceField, ForceAncestorObject>;
using ForceDamagerObject = EntityClassOf<game::ForceDamager, ForceAncestorObject>;
using SuperEntityObject = EntityClassOf<game::SuperEntity, SModelObject>;
using CameraPointObject = EntityClassOf<game::CameraPoint, NullObjectObject>;
using TreeModelObject = EntityClassOf<game::TreeModel, SModelObject>;
using BushModelObject = EntityClassOf<game::BushModel, SModelObject>;
using StaticVisualizerObject = EntityClassOf<game::StaticVisualizer, SModelObject>;
using WaterModelObject = EntityClassOf<game::WaterModel, SModelObject>;
using IslandModelObject = EntityClassOf<game::IslandModel, SModelObject>;
using ProjectileObject = ProjectileClassOf<game::Projectile, NonInteractiveEntityObject>;
using ProjectileRocketObject = EntityClassOf<game::ProjectileRocket, ProjectileObject>;
using ProjectileLaserObject = StreamProjectileClassOf<game::ProjectileLaser, ProjectileObject>;
using ProjectileBulletObject = StreamProjectileClassOf<game::ProjectileBullet, ProjectileObject>;
using ProjectileTracerObject = EntityClassOf<game::ProjectileTracer, ProjectileObject>;
using ProjectileDecoyObject = EntityClassOf<game::ProjectileDecoy, ProjectileObject>;
using ItemObject = EntityClassOf<game::Item, CPartObject>;
using WeaponObject = EntityClassOf<game::Weapon, ItemObject>;
using ShieldObject = EntityClassOf<game::Shield, ItemObject>;
using GearAncestorObject = EntityClassOf<game::GearAncestor, ItemObject>;
using GearObject = EntityClassOf<game::Gear, GearAncestorObject>;
using RizirHookObject = EntityClassOf<game::RizirHook, GearAncestorObject>;
using RoriduCapsuleObject = EntityClassOf<game::RoriduCapsule, GearAncestorObject>;
using BuildingObject = EntityClassOf<game::Building, InteractiveEntityObject>;
using UnitObject = EntityClassOf<game::Unit, InteractiveEntityObject>;
using CharacterObject = EntityClassOf<game::Character, UnitObject>;
using VehicleObject = EntityClassOf<game::Vehicle, UnitObject>;
using AircraftObject = EntityClassOf<game::Aircraft, VehicleObject>;
using GroundVehicleObject = EntityClassOf<game::GroundVehicle, VehicleObject>;
using NavalVehicleObject = EntityClassOf<game::NavalVehicle, VehicleObject>;
using DefenseUnitObject = EntityClassOf<game::DefenseUnit, VehicleObject>;
using AutonomousUnitObject = EntityClassOf<game::AutonomousUnit, VehicleObject>;
using CommandCenterObject = EntityClassOf<game::CommandCenter, BuildingObject>;
using GenericObject = EntityClassOf<game::Generic, BuildingObject>;
using SlotBuildingObject = EntityClassOf<game::SlotBuilding, BuildingObject>;
using UniPostObject = EntityClassOf<game::UniPost, BuildingObject>;
using RizirObject = EntityClassOf<game::Rizir, AircraftObject>;
using DroneObject = EntityClassOf<game::Drone, AircraftObject>;
using RoriduObject = EntityClassOf<game::Roridu, GroundVehicleObject>;
using CarrierObject = EntityClassOf<game::Carrier, NavalVehicleObject>;
using BarqueObject = EntityClassOf<game::Barque, NavalVehicleObject>;
using TurretObject = EntityClassOf<game::Turret, DefenseUnitObject>;
using MirelkDisplayObject = EntityClassOf<game::MirelkDisplay, AutonomousUnitObject>;
using WorldObject = EntityClassOf<game::World, GameEntityObject>;
using SeaBottomObject = EntityClassOf<game::SeaBottom, GameEntityObject>;
using CameraControllerObject = EntityClassOf<game::CameraController, InteractiveEntityObject>;
using ActionCameraObject = EntityClassOf<game::ActionCamera, CameraControllerObject>;
using StrategyCameraObject = EntityClassOf<game::StrategyCamera, CameraControllerObject>;

void LinkGameEntity(qlr::ScriptModule* module)
{
    module->LinkMethod("GameEntity", "GetPosition", &game::GameEntity::GetPosition);
    module->LinkMethod("GameEntity", "SetPosition", &game::GameEntity::SetPosition);
    module->LinkMethod("GameEntity", "GetLocalPos", &game::GameEntity::GetLocalPos);
    module->LinkMethod("GameEntity", "GetGlobalPos", &game::GameEntity::GetGlobalPos);
    module->LinkMethod("GameEntity", "GetOrientation", &game::GameEntity::GetOrientation);
    module->LinkMethod("GameEntity", "SetOrientation", &game::GameEntity::SetOrientation);
    module->LinkMethod("GameEntity", "GetHOrientation", &game::GameEntity::GetHOrientation);
    module->LinkMethod("GameEntity", "GetPlayer", &game::GameEntity::GetPlayer);
    module->LinkMethod("GameEntity", "ForcePlayer", &game::GameEntity::ForcePlayer);
    module->LinkMethod("GameEntity", "SetPlayer", &game::GameEntity::SetPlayer);
    module->LinkMethod("GameEntity", "GetAbsHealth", &game::GameEntity::GetAbsHealth);
    module->LinkMethod("GameEntity", "GetHealth", &game::GameEntity::GetHealth);
    module->LinkMethod("GameEntity", "GetFuel", &game::GameEntity::GetFuel);
    module->LinkMethod("GameEntity", "Damage", &game::GameEntity::Damage);
    module->LinkMethod("GameEntity", "Heal", &game::GameEntity::Heal);
    module->LinkMethod("GameEntity", "DisableUse", &game::GameEntity::DisableUse);
    module->LinkMethod("GameEntity", "EnableUse", &game::GameEntity::EnableUse);
    module->LinkMethod("GameEntity", "IsUseEnabled", &game::GameEntity::IsUseEnabled);
    module->LinkMethod("GameEntity", "SetUsableByEnemy", &game::GameEntity::SetUsableByEnemy);
    module->LinkMethod("GameEntity", "IsUsableByEnemy", &game::GameEntity::IsUsableByEnemy);
    module->LinkMethod("GameEntity", "Say", &game::GameEntity::Say);
    module->LinkMethod("GameEntity", "GetStrategyPos", &game::GameEntity::GetStrategyPos);
    module->LinkMethod("GameEntity", "PlayGameSound", &game::GameEntity::PlayGameSound);
    module->LinkMethod("GameEntity", "EnableComplex", &game::GameEntity::EnableComplex);
    module->LinkMethod("GameEntity", "DisableComplex", &game::GameEntity::DisableComplex);
    module->LinkMethod("GameEntity", "EnableShow", &game::GameEntity::EnableShow);
    module->LinkMethod("GameEntity", "DisableShow", &game::GameEntity::DisableShow);
    module->LinkMethod("GameEntity", "IsComplexlyDisabled", &game::GameEntity::IsComplexlyDisabled);
    module->LinkMethod("GameEntity", "Destroy", &game::GameEntity::Destroy);
    module->LinkMethod("GameEntity", "ApplyImpulse", &game::GameEntity::ApplyImpulse);
    module->LinkMethod("GameEntity", "SetInvincibility", &game::GameEntity::SetInvincibility);
    module->LinkMethod("GameEntity", "GetInvincibility", &game::GameEntity::GetInvincibility);
    module->LinkMethod("GameEntity", "EnablePhysics", &game::GameEntity::EnablePhysics);
    module->LinkMethod("GameEntity", "DebugMark", &game::GameEntity::DebugMark);
    module->LinkMethod("GameEntity", "DebugMapMark", &game::GameEntity::DebugMapMark);
    module->LinkMethod("GameEntity", "GetName", &game::GameEntity::GetName);
    module->LinkMethod("GameEntity", "StartActivation", &game::GameEntity::StartActivation);
    module->LinkMethod("GameEntity", "CancelActivation", &game::GameEntity::CancelActivation);
    module->LinkMethod("GameEntity", "GetActivationProgress", &game::GameEntity::GetActivationProgress);
    module->LinkMethod("GameEntity", "SetActivationTime", &game::GameEntity::SetActivationTime);
    module->LinkMethod("GameEntity", "IsCargo", &game::GameEntity::IsCargo);
    module->LinkMethod("GameEntity", "GetCargoTransfer", &game::GameEntity::GetCargoTransfer);
    module->LinkMethod("GameEntity", "GetMissionTime", &game::GameEntity::GetMissionTime);
    module->LinkMethod("GameEntity", "GetDistanceTo", &game::GameEntity::GetDistanceTo);
}

void LinkSpawnPoint(qlr::ScriptModule* module)
{
    module->LinkMethod("SpawnPoint", "SpawnUnit", &game::SpawnPoint::SpawnUnit);
    module->LinkMethod("SpawnPoint", "SpawnUnitAt", &game::SpawnPoint::SpawnUnitAt);
    module->LinkMethod("SpawnPoint", "SpawnDefault", &game::SpawnPoint::SpawnDefault);
    module->LinkMethod("SpawnPoint", "GetDefaultStyle", &game::SpawnPoint::GetDefaultStyle);
}

void LinkKeyPoint(qlr::ScriptModule* module)
{
    module->LinkMethod("KeyPoint", "GetNeighbors", &game::KeyPoint::GetNeighbors);
}

void LinkTrigger(qlr::ScriptModule* module)
{
    module->LinkMethod("Trigger", "Activate", &game::Trigger::ActivateScript);
    module->LinkMethod("Trigger", "Deactivate", &game::Trigger::DeactivateScript);
    module->LinkMethod("Trigger", "IsActive", &game::Trigger::IsActive);
    module->LinkMethod("Trigger", "GetUnitsInside", &game::Trigger::GetUnitsInside);
    module->LinkMethod("Trigger", "Inside", &game::Trigger::Inside);
}

void LinkGroupEntity(qlr::ScriptModule* module)
{
    module->LinkMethod("GroupEntity", "AddMember", &game::GroupEntity::AddMember);
    module->LinkMethod("GroupEntity", "BuildSquad", &game::GroupEntity::BuildSquad);
    module->LinkMethod("GroupEntity", "SetFormation", &game::GroupEntity::SetFormation);
    module->LinkMethod("GroupEntity", "Disband", &game::GroupEntity::Disband);
    module->LinkMethod("GroupEntity", "TempDisband", &game::GroupEntity::TempDisband);
    module->LinkMethod("GroupEntity", "Regroup", &game::GroupEntity::Regroup);
    module->LinkMethod("GroupEntity", "EnableAI", &game::GroupEntity::EnableAI);
    module->LinkMethod("GroupEntity", "DisableAI", &game::GroupEntity::DisableAI);
    module->LinkMethod("GroupEntity", "SetStance", &game::GroupEntity::SetStance);
    module->LinkMethod("GroupEntity", "EnableBehavior", &game::GroupEntity::EnableBehavior);
    module->LinkMethod("GroupEntity", "ClearBehavior", &game::GroupEntity::ClearBehavior);
    module->LinkMethod("GroupEntity", "GetNumMembers", &game::GroupEntity::GetNumMembers);
    module->LinkMethod("GroupEntity", "Teleport", &game::GroupEntity::Teleport);
    module->LinkMethod("GroupEntity", "GoTo", &game::GroupEntity::GoTo);
    module->LinkMethod("GroupEntity", "Wait", &game::GroupEntity::Wait);
    module->LinkMethod("GroupEntity", "FollowRoute", &game::GroupEntity::FollowRoute);
    module->LinkMethod("GroupEntity", "Follow", &game::GroupEntity::Follow);
    module->LinkMethod("GroupEntity", "Attack", &game::GroupEntity::Attack);
    module->LinkMethod("GroupEntity", "Assist", &game::GroupEntity::Assist);
    module->LinkMethod("GroupEntity", "ClearPlan", &game::GroupEntity::ClearPlan);
    module->LinkMethod("GroupEntity", "PlanEmpty", &game::GroupEntity::PlanEmpty);
}

void LinkSoundPoint(qlr::ScriptModule* module)
{
    module->LinkMethod("SoundPoint", "IsPlayingLoop", &game::SoundPoint::IsPlayingLoop);
}

void LinkInteractiveEntity(qlr::ScriptModule* module)
{
    module->LinkMethod("InteractiveEntity", "GetAI", &game::InteractiveEntity::GetAIScript);
    module->LinkMethod("InteractiveEntity", "EnableAI", &game::InteractiveEntity::EnableAI);
    module->LinkMethod("InteractiveEntity", "DisableAI", &game::InteractiveEntity::DisableAI);
    module->LinkMethod("InteractiveEntity", "PlanSuspend", &game::InteractiveEntity::PlanSuspend);
    module->LinkMethod("InteractiveEntity", "PlanClear", &game::InteractiveEntity::PlanClear);
    module->LinkMethod("InteractiveEntity", "PlanEnable", &game::InteractiveEntity::PlanEnable);
    module->LinkMethod("InteractiveEntity", "HasPlan", &game::InteractiveEntity::HasPlan);
    module->LinkMethod("InteractiveEntity", "IsPlanSuspended", &game::InteractiveEntity::IsPlanSuspended);
    module->LinkMethod("InteractiveEntity", "SetStance", &game::InteractiveEntity::SetStance);
    module->LinkMethod("InteractiveEntity", "GetStance", &game::InteractiveEntity::GetStance);
    module->LinkMethod("InteractiveEntity", "EnableBehavior", &game::InteractiveEntity::EnableBehavior);
    module->LinkMethod("InteractiveEntity", "ClearBehavior", &game::InteractiveEntity::ClearBehavior);
    module->LinkMethod("InteractiveEntity", "EquipStyle", &game::InteractiveEntity::EquipStyle);
    module->LinkMethod("InteractiveEntity", "ChangeEntityStyle", &game::InteractiveEntity::ChangeEntityStyle);
    module->LinkMethod("InteractiveEntity", "AddEquipment", &game::InteractiveEntity::AddEquipment);
    module->LinkMethod("InteractiveEntity", "ClearEquipment", &game::InteractiveEntity::ClearEquipment);
    module->LinkMethod("InteractiveEntity", "EnableItems", &game::InteractiveEntity::EnableItems);
    module->LinkMethod("InteractiveEntity", "EnableMaterialRemap", &game::InteractiveEntity::EnableMaterialRemap);
    module->LinkMethod("InteractiveEntity", "OnExternUse", &game::InteractiveEntity::OnExternUse);
    module->LinkMethod("InteractiveEntity", "IsWingman", &game::InteractiveEntity::IsWingman);
    module->LinkMethod("InteractiveEntity", "IsActor", &game::InteractiveEntity::IsActor);
    module->LinkMethod("InteractiveEntity", "IsActorOnBoard", &game::InteractiveEntity::IsActorOnBoard);
    module->LinkMethod("InteractiveEntity", "LoadActor", &game::InteractiveEntity::LoadActor);
    module->LinkMethod("InteractiveEntity", "DropActor", &game::InteractiveEntity::DropActor);
    module->LinkMethod("InteractiveEntity", "DropOtherActor", &game::InteractiveEntity::DropOtherActor);
    module->LinkMethod("InteractiveEntity", "IsSelected", &game::InteractiveEntity::IsSelected);
    module->LinkMethod("InteractiveEntity", "SelectForPlayer", &game::InteractiveEntity::SelectForPlayer);
    module->LinkMethod("InteractiveEntity", "SelectAsPlayerActor", &game::InteractiveEntity::SelectAsPlayerActor);
    module->LinkMethod("InteractiveEntity", "GetRepairSystem", &game::InteractiveEntity::GetRepairSystem);
    module->LinkMethod("InteractiveEntity", "Teleport", &game::InteractiveEntity::Teleport);
    module->LinkMethod("InteractiveEntity", "TeleportToEntity", &game::InteractiveEntity::TeleportToEntity);
    module->LinkMethod("InteractiveEntity", "SetCaptive", &game::InteractiveEntity::SetCaptive);
    module->LinkMethod("InteractiveEntity", "GetCaptive", &game::InteractiveEntity::GetCaptive);
    module->LinkMethod("InteractiveEntity", "IsCarrierUnit", &game::InteractiveEntity::IsCarrierUnit);
    module->LinkMethod("InteractiveEntity", "GetCarrierIndex", &game::InteractiveEntity::GetCarrierIndex);
    module->LinkMethod("InteractiveEntity", "IsDriveMode", &game::InteractiveEntity::IsDriveMode);
    module->LinkMethod("InteractiveEntity", "GetAttackType", &game::InteractiveEntity::GetAttackType);
    module->LinkMethod("InteractiveEntity", "GetAttackPower", &game::InteractiveEntity::GetAttackPower);
    module->LinkMethod("InteractiveEntity", "GetDefense", &game::InteractiveEntity::GetDefense);
    module->LinkMethod("InteractiveEntity", "GetSupportUtility", &game::InteractiveEntity::GetSupportUtility);
    module->LinkMethod("InteractiveEntity", "SetAttackable", &game::InteractiveEntity::SetAttackable);
    module->LinkMethod("InteractiveEntity", "IsAttackable", &game::InteractiveEntity::IsAttackable);
    module->LinkMethod("InteractiveEntity", "SetAttacking", &game::InteractiveEntity::SetAttacking);
    module->LinkMethod("InteractiveEntity", "IsAttacking", &game::InteractiveEntity::IsAttacking);
    module->LinkMethod("InteractiveEntity", "IsDocked", &game::InteractiveEntity::IsDocked);
    module->LinkMethod("InteractiveEntity", "ProcessDock", &game::InteractiveEntity::ProcessDock);
    module->LinkMethod("InteractiveEntity", "ProcessUndock", &game::InteractiveEntity::ProcessUndock);
    module->LinkMethod("InteractiveEntity", "AutoPilot", &game::InteractiveEntity::AutoPilot);
    module->LinkMethod("InteractiveEntity", "SetShieldHealth", &game::InteractiveEntity::SetShieldHealth);
    module->LinkMethod("InteractiveEntity", "SetShieldShutdownTime", &game::InteractiveEntity::SetShieldShutdownTime);
    module->LinkMethod("InteractiveEntity", "SetShieldRechargeTime", &game::InteractiveEntity::SetShieldRechargeTime);
    module->LinkMethod("InteractiveEntity", "SetShieldRechargeCount", &game::InteractiveEntity::SetShieldRechargeCount);
    module->LinkMethod("InteractiveEntity", "SetShieldEventIdle", &game::InteractiveEntity::SetShieldEventIdle);
    module->LinkMethod("InteractiveEntity", "UseItem", &game::InteractiveEntity::UseItem);
    module->LinkMethod("InteractiveEntity", "HasEquip", &game::InteractiveEntity::HasEquip);
    module->LinkMethod("InteractiveEntity", "EnableHighBallistic", &game::InteractiveEntity::EnableHighBallistic);
    module->LinkMethod("InteractiveEntity", "HighBallisticEnabled", &game::InteractiveEntity::HighBallisticEnabled);
    module->LinkMethod("InteractiveEntity", "WasDiscovered", &game::InteractiveEntity::WasDiscovered);
    module->LinkMethod("InteractiveEntity", "VisibleOnMap", &game::InteractiveEntity::VisibleOnMap);
    module->LinkMethod("InteractiveEntity", "VisibleOnRadar", &game::InteractiveEntity::VisibleOnRadar);
    module->LinkMethod("InteractiveEntity", "VisibleOnHUD", &game::InteractiveEntity::VisibleOnHUD);
    module->LinkMethod("InteractiveEntity", "IsCameraExterior", &game::InteractiveEntity::IsCameraExterior);
    module->LinkMethod("InteractiveEntity", "EnableCameraExterior", &game::InteractiveEntity::EnableCameraExterior);
    module->LinkMethod("InteractiveEntity", "GetAmmo", &game::InteractiveEntity::GetAmmo);
    module->LinkMethod("InteractiveEntity", "AddAmmo", &game::InteractiveEntity::AddAmmo);
    module->LinkMethod("InteractiveEntity", "SetFuel", &game::InteractiveEntity::SetFuel);
    module->LinkMethod("InteractiveEntity", "GetSkill", &game::InteractiveEntity::GetSkill);
    module->LinkMethod("InteractiveEntity", "SetSkill", &game::InteractiveEntity::SetSkill);
    module->LinkMethod("InteractiveEntity", "CallForHelp", &game::InteractiveEntity::CallForHelp);
    module->LinkMethod("InteractiveEntity", "IsHealer", &game::InteractiveEntity::IsHealer);
    module->LinkMethod("InteractiveEntity", "GetAssembly", &game::InteractiveEntity::GetAssemblyScript);
    module->LinkMethod("InteractiveEntity", "SetActivationMessage", &game::InteractiveEntity::SetActivationMessage);
    module->LinkMethod("InteractiveEntity", "IsRepairRayReceiever", &game::InteractiveEntity::IsRepairRayReceiever);
    module->LinkMethod("InteractiveEntity", "OnCustomCameraShake", &game::InteractiveEntity::OnCustomCameraShake);
    module->LinkMethod("InteractiveEntity", "GetCurrentItem", &game::InteractiveEntity::GetCurrentItemScript);
    module->LinkMethod("InteractiveEntity", "ForceStartFire", &game::InteractiveEntity::ForceStartFire);
    module->LinkMethod("InteractiveEntity", "ForceStopFire", &game::InteractiveEntity::ForceStopFire);
    module->LinkMethod("InteractiveEntity", "IsIndoor", &game::InteractiveEntity::IsIndoor);
    module->LinkMethod("InteractiveEntity", "HasAssistAction", &game::InteractiveEntity::HasAssistAction);
    module->LinkMethod("InteractiveEntity", "GetActivator", &game::GameEntity::GetActivator);
    module->LinkMethod("InteractiveEntity", "GetCargo", &game::InteractiveEntity::GetCargo);
    module->LinkMethod("InteractiveEntity", "InvokeHackOfBuilding", &game::InteractiveEntity::InvokeHackOfBuilding);
}

void LinkCPart(qlr::ScriptModule* module)
{
    module->LinkMethod("CPart", "EnableAIObstacle", &game::CPart::EnableAIObstacle);
}

void LinkComponent(qlr::ScriptModule* module)
{
    module->LinkMethod("CPart", "EnableCammoRemap", &game::CPart::EnableCammoRemap);
    module->LinkMethod("CPart", "DisableCammoRemap", &game::CPart::DisableCammoRemap);
    module->LinkMethod("CPart", "IsCammoRemap", &game::CPart::IsCammoRemap);
    module->LinkMethod("CPart", "EnableContactEvent", &game::CPart::EnableContactEvent);
}

void LinkProjectileCaster(qlr::ScriptModule* module)
{
    module->LinkMethod("ProjectileCaster", "Start", &game::ProjectileCaster::Start);
    module->LinkMethod("ProjectileCaster", "Stop", &game::ProjectileCaster::Stop);
    module->LinkMethod("ProjectileCaster", "FireOnce", &game::ProjectileCaster::FireOnce);
    module->LinkMethod("ProjectileCaster", "EmitOnceAt", &game::ProjectileCaster::EmitOnceAt);
}

void LinkHangar(qlr::ScriptModule* module)
{
    module->LinkMethod("Hangar", "Deploy", &game::Hangar::Deploy);
    module->LinkMethod("Hangar", "Dock", &game::Hangar::Dock);
    module->LinkMethod("Hangar", "IsEnabled", &game::Hangar::IsEnabled);
    module->LinkMethod("Hangar", "IsWorking", &game::Hangar::IsWorking);
}

void LinkAnimated(qlr::ScriptModule* module)
{
    module->LinkMethod("Animated", "RotateToHAngle", &game::Animated::RotateToHAngle);
    module->LinkMethod("Animated", "IsRotating", &game::Animated::IsRotating);
    module->LinkMethod("Animated", "SetAnimSpeed", &game::Animated::SetAnimSpeed);
    module->LinkMethod("Animated", "SetAnimProgress", &game::Animated::SetAnimProgress);
    module->LinkMethod("Animated", "StartAnimForward", &game::Animated::StartAnimForward);
    module->LinkMethod("Animated", "StartAnimBackward", &game::Animated::StartAnimBackward);
    module->LinkMethod("Animated", "StopAnim", &game::Animated::StopAnim);
    module->LinkMethod("Animated", "EnableAnimLoop", &game::Animated::EnableAnimLoop);
}

void LinkDoor2(qlr::ScriptModule* module)
{
    module->LinkMethod("Door2", "Open", &game::Door2::Open);
    module->LinkMethod("Door2", "Close", &game::Door2::Close);
    module->LinkMethod("Door2", "AutoOpen", &game::Door2::AutoOpen);
    module->LinkMethod("Door2", "AutoClose", &game::Door2::AutoClose);
    module->LinkMethod("Door2", "IsOpened", &game::Door2::IsOpened);
    module->LinkMethod("Door2", "IsLocked", &game::Door2::IsLocked);
    module->LinkMethod("Door2", "IsClosed", &game::Door2::IsClosed);
    module->LinkMethod("Door2", "Lock", &game::Door2::Lock);
    module->LinkMethod("Door2", "Unlock", &game::Door2::Unlock);
}

void LinkScriptedEntity(qlr::ScriptModule* module)
{
    module->LinkMethod("ScriptedEntity", "EnableSubsidiaries", &game::ScriptedEntity::EnableSubsidiaries);
    module->LinkMethod("ScriptedEntity", "DisableSubsidiaries", &game::ScriptedEntity::DisableSubsidiaries);
    module->LinkMethod("ScriptedEntity", "AreSubsidiariesEnabled", &game::ScriptedEntity::AreSubsidiariesEnabled);
}

void LinkCutscenePoint(qlr::ScriptModule* module)
{
    module->LinkMethod("CutscenePoint", "Play", &game::CutscenePoint::Play);
    module->LinkMethod("CutscenePoint", "PlayIngame", &game::CutscenePoint::PlayIngame);
    module->LinkMethod("CutscenePoint", "Stop", &game::CutscenePoint::Stop);
    module->LinkMethod("CutscenePoint", "IsPlaying", &game::CutscenePoint::IsPlaying);
    module->LinkMethod("CutscenePoint", "SetCameraTargetKey", &game::CutscenePoint::SetCameraTargetKey);
    module->LinkMethod("CutscenePoint", "SetDOFFocus", &game::CutscenePoint::SetDOFFocus);
    module->LinkMethod("CutscenePoint", "GetDOFFocus", &game::CutscenePoint::GetDOFFocus);
    module->LinkMethod("CutscenePoint", "SetDOFPower", &game::CutscenePoint::SetDOFPower);
    module->LinkMethod("CutscenePoint", "SetSmartGammaMaterial", &game::CutscenePoint::SetSmartGammaMaterial);
    module->LinkMethod("CutscenePoint", "SetSmartGammaLerp", &game::CutscenePoint::SetSmartGammaLerp);
    module->LinkMethod("CutscenePoint", "SetDOFNearPower", &game::CutscenePoint::SetDOFNearPower);
    module->LinkMethod("CutscenePoint", "SetDefaultDOFMaterial", &game::CutscenePoint::SetDefaultDOFMaterial);
    module->LinkMethod("CutscenePoint", "SetDOFMaterial", &game::CutscenePoint::SetDOFMaterial);
    module->LinkMethod("CutscenePoint", "SetDefaultSSAOMaterial", &game::CutscenePoint::SetDefaultSSAOMaterial);
    module->LinkMethod("CutscenePoint", "SetSSAOMaterial", &game::CutscenePoint::SetSSAOMaterial);
    module->LinkMethod("CutscenePoint", "SetDefaultFilmGrainMaterial", &game::CutscenePoint::SetDefaultFilmGrainMaterial);
    module->LinkMethod("CutscenePoint", "SetFilmGrainMaterial", &game::CutscenePoint::SetFilmGrainMaterial);
    module->LinkMethod("CutscenePoint", "SetCameraNearPlane", &game::CutscenePoint::SetCameraNearPlane);
    module->LinkMethod("CutscenePoint", "SetCameraFarPlane", &game::CutscenePoint::SetCameraFarPlane);
}

void LinkIslandModel(qlr::ScriptModule* module)
{
    module->LinkMethod("IslandModel", "ForceType", &game::IslandModel::ForceType);
    module->LinkMethod("IslandModel", "GetType", &game::IslandModel::GetType);
    module->LinkMethod("IslandModel", "SetType", &game::IslandModel::SetType);
    module->LinkMethod("IslandModel", "GetArea", &game::IslandModel::GetArea);
    module->LinkMethod("IslandModel", "GetVisitedCount", &game::IslandModel::GetVisitedCount);
    module->LinkMethod("IslandModel", "AssignToPlayer", &game::IslandModel::AssignToPlayer);
    module->LinkMethod("IslandModel", "GetPlayer", &game::GameEntity::GetPlayer);
    module->LinkMethod("IslandModel", "GetNeighbors", &game::IslandModel::GetNeighbors);
    module->LinkMethod("IslandModel", "GetConnectedNeighbors", &game::IslandModel::GetConnectedNeighbors);
    module->LinkMethod("IslandModel", "EnableInGame", &game::IslandModel::EnableInGame);
    module->LinkMethod("IslandModel", "IsEnabledInGame", &game::IslandModel::IsEnabledInGame);
    module->LinkMethod("IslandModel", "EnableOnMap", &game::IslandModel::EnableOnMap);
    module->LinkMethod("IslandModel", "IsEnabledOnMap", &game::IslandModel::IsEnabledOnMap);
    module->LinkMethod("IslandModel", "IsEnabledForSail", &game::IslandModel::IsEnabledForSail);
    module->LinkMethod("IslandModel", "OnConcealed", &game::IslandModel::OnConcealed);
    module->LinkMethod("IslandModel", "IsUnderAttack", &game::IslandModel::IsUnderAttack);
    module->LinkMethod("IslandModel", "IsConnected", &game::IslandModel::IsConnected);
    module->LinkMethod("IslandModel", "IsProducing", &game::IslandModel::IsProducing);
    module->LinkMethod("IslandModel", "IsConnectedToStockpile", &game::IslandModel::IsConnectedToStockpile);
    module->LinkMethod("IslandModel", "SetRepairRateMultiplier", &game::IslandModel::SetRepairRateMultiplier);
    module->LinkMethod("IslandModel", "GetRepairRateMultiplier", &game::IslandModel::GetRepairRateMultiplier);
    module->LinkMethod("IslandModel", "GetUniPostType", &game::IslandModel::GetUniPostType);
    module->LinkMethod("IslandModel", "SetOwnershipMark", &game::IslandModel::SetOwnershipMark);
    module->LinkMethod("IslandModel", "GetOwnershipMark", &game::IslandModel::GetOwnershipMark);
    module->LinkMethod("IslandModel", "GetClimateType", &game::IslandModel::GetClimateType);
    module->LinkMethod("IslandModel", "GetAreaSize", &game::IslandModel::GetAreaSize);
    module->LinkMethod("IslandModel", "GetResourcesTotal", &game::IslandModel::GetResourcesTotal);
    module->LinkMethod("IslandModel", "GetProductionTotal", &game::IslandModel::GetProductionTotal);
}

void LinkProjectile(qlr::ScriptModule* module)
{
    module->LinkMethod("Projectile", "SetTargetRepairZone", &game::Projectile::SetTargetRepairZone);
}

void LinkProjectileRocket(qlr::ScriptModule* module)
{
    module->LinkMethod("ProjectileRocket", "GetPlayer", &game::GameEntity::GetPlayer);
}

void LinkProjectileDecoy(qlr::ScriptModule* module)
{
    module->LinkMethod("ProjectileDecoy", "GetPlayer", &game::GameEntity::GetPlayer);
}

void LinkItem(qlr::ScriptModule* module)
{
    module->LinkMethod("Item", "GetPlayer", &game::GameEntity::GetPlayer);
    module->LinkMethod("Item", "GetProjectileType", &game::Item::GetProjectileType);
}

void LinkBuilding(qlr::ScriptModule* module)
{
    module->LinkMethod("Building", "IsConstructionSite", &game::Building::IsConstructionSite);
    module->LinkMethod("Building", "Build", &game::Building::Build);
    module->LinkMethod("Building", "GetBuildingType", &game::Building::GetBuildingType);
}

void LinkUnit(qlr::ScriptModule* module)
{
    module->LinkMethod("Unit", "Forsage", &game::Unit::ForsageScript);
    module->LinkMethod("Unit", "GetRemainingForsage", &game::Unit::GetRemainingForsage);
    module->LinkMethod("Unit", "GoTo", &game::Unit::GoTo);
    module->LinkMethod("Unit", "Wait", &game::Unit::Wait);
    module->LinkMethod("Unit", "Attack", &game::Unit::Attack);
    module->LinkMethod("Unit", "Assist", &game::Unit::Assist);
    module->LinkMethod("Unit", "Help", &game::Unit::Help);
    module->LinkMethod("Unit", "Dock", &game::Unit::Dock);
    module->LinkMethod("Unit", "FollowRoute", &game::Unit::FollowRoute);
    module->LinkMethod("Unit", "Follow", &game::Unit::Follow);
    module->LinkMethod("Unit", "FollowNoPathfinder", &game::Unit::FollowNoPathfinder);
    module->LinkMethod("Unit", "TurnAt", &game::Unit::TurnAt);
    module->LinkMethod("Unit", "GetGroup", &game::Unit::GetGroup);
    module->LinkMethod("Unit", "CanMove", &game::Unit::CanMove);
    module->LinkMethod("Unit", "ClearPlan", &game::Unit::ClearPlan);
    module->LinkMethod("Unit", "EnqueueUndock", &game::Unit::EnqueueUndock);
    module->LinkMethod("Unit", "SuppressMotion", &game::Unit::SuppressMotion);
    module->LinkMethod("Unit", "MotionSuppressed", &game::Unit::MotionSuppressed);
    module->LinkMethod("Unit", "IsDocking", &game::InteractiveEntity::IsDocking);
}

void LinkCharacter(qlr::ScriptModule* module)
{
    module->LinkMethod("Character", "Footstep", &game::Character::Footstep);
    module->LinkMethod("Character", "SetLookTarget", &game::Character::SetLookTarget);
    module->LinkMethod("Character", "CloseEyes", &game::Character::CloseEyes);
    module->LinkMethod("Character", "OpenEyes", &game::Character::OpenEyes);
    module->LinkMethod("Character", "PlayGesture", &game::Character::PlayGesture);
    module->LinkMethod("Character", "AILocked", &game::Character::AILocked);
    module->LinkMethod("Character", "CarefulMode", &game::Character::CarefulMode);
    module->LinkMethod("Character", "DroidActivate", &game::Character::DroidActivate);
    module->LinkMethod("Character", "DroidDeactivate", &game::Character::DroidDeactivate);
    module->LinkMethod("Character", "SetOrientation", &game::Character::SetOrientationScript);
    module->LinkMethod("Character", "OverrideNoMovement", &game::Character::OverrideNoMovement);
    module->LinkMethod("Character", "OverrideNoShoot", &game::Character::OverrideNoShoot);
    module->LinkMethod("Character", "OverrideNoRotate", &game::Character::OverrideNoRotate);
    module->LinkMethod("Character", "SetAnimMode", &game::Character::SetAnimMode);
    module->LinkMethod("Character", "GetAnimMode", &game::Character::GetAnimMode);
}

void LinkAircraft(qlr::ScriptModule* module)
{
    module->LinkMethod("Aircraft", "AutoAdjustFlightLevel", &game::Aircraft::AutoAdjustFlightLevel);
}

void LinkCommandCenter(qlr::ScriptModule* module)
{
    module->LinkMethod("CommandCenter", "Build", &game::CommandCenter::BuildWith);
    module->LinkMethod("CommandCenter", "Hack", &game::CommandCenter::Hack);
    module->LinkMethod("CommandCenter", "BuildByPlayer", &game::CommandCenter::BuildByPlayer);
    module->LinkMethod("CommandCenter", "HackByPlayer", &game::CommandCenter::HackByPlayer);
}

void LinkSlotBuilding(qlr::ScriptModule* module)
{
    module->LinkMethod("SlotBuilding", "Deploy", &game::SlotBuilding::Deploy);
    module->LinkMethod("SlotBuilding", "Dock", &game::SlotBuilding::Dock);
    module->LinkMethod("SlotBuilding", "IsEnabled", &game::SlotBuilding::IsEnabled);
    module->LinkMethod("SlotBuilding", "IsWorking", &game::SlotBuilding::IsWorking);
    module->LinkMethod("SlotBuilding", "CauseMayhem", &game::SlotBuilding::CauseMayhem);
}

void LinkUniPost(qlr::ScriptModule* module)
{
    module->LinkMethod("UniPost", "GetOrder", &game::UniPost::GetOrder);
    module->LinkMethod("UniPost", "IsPurposeComplemented", &game::UniPost::IsPurposeComplemented);
    module->LinkMethod("UniPost", "IsPurposeFailed", &game::UniPost::IsPurposeFailed);
    module->LinkMethod("UniPost", "IsUncovered", &game::UniPost::IsUncovered);
    module->LinkMethod("UniPost", "Uncover", &game::UniPost::Uncover);
    module->LinkMethod("UniPost", "SetPurposeFlags", &game::UniPost::SetPurposeFlags);
    module->LinkMethod("UniPost", "ClearPurposeFlags", &game::UniPost::ClearPurposeFlags);
}

void LinkRizir(qlr::ScriptModule* module)
{
    module->LinkMethod("Rizir", "EnableIdleHoover", &game::Rizir::EnableIdleHoover);
    module->LinkMethod("Rizir", "DisableAnimator", &game::Rizir::DisableAnimator);
    module->LinkMethod("Rizir", "GrabCargoInstant", &game::Rizir::GrabCargoInstant);
    module->LinkMethod("Rizir", "ReleaseCargo", &game::Rizir::ReleaseCargo);
    module->LinkMethod("Rizir", "GoAndGrab", &game::Rizir::GoAndGrab);
}

void LinkCarrier(qlr::ScriptModule* module)
{
    module->LinkMethod("Carrier", "GetDockedUnitCnt", &game::Carrier::GetDockedUnitCnt);
    module->LinkMethod("Carrier", "CanDeployUnits", &game::Carrier::CanDeployUnits);
    module->LinkMethod("Carrier", "AssemblyDeploy", &game::Carrier::AssemblyDeployIndex);
    module->LinkMethod("Carrier", "InvokeStrategicAI", &game::Carrier::InvokeStrategicAI);
    module->LinkMethod("Carrier", "DockToIsland", &game::Carrier::DockToIsland);
    module->LinkMethod("Carrier", "OnToDockPoint", &game::Carrier::OnToDockPoint);
    module->LinkMethod("Carrier", "LaunchAssault", &game::Carrier::LaunchAssault);
    module->LinkMethod("Carrier", "IsAtHarbour", &game::Carrier::IsAtHarbour);
    module->LinkMethod("Carrier", "GetLocalRepairZone", &game::Carrier::GetLocalRepairZone);
    module->LinkMethod("Carrier", "GetCarrierTelemetry", &game::Carrier::GetCarrierTelemetry);
    module->LinkMethod("Carrier", "DefenseDronesUndock", &game::Carrier::DefenseDronesUndock);
    module->LinkMethod("Carrier", "DefenseDronesDock", &game::Carrier::DefenseDronesDock);
    module->LinkMethod("Carrier", "LaunchDecoyFlare", &game::Carrier::LaunchDecoyFlare);
    module->LinkMethod("Carrier", "LaunchHammerHead", &game::Carrier::LaunchHammerHead);
    module->LinkMethod("Carrier", "DronesOut", &game::Carrier::DronesOut);
    module->LinkMethod("Carrier", "LaunchDrones", &game::Carrier::LaunchDrones);
    module->LinkMethod("Carrier", "SetMinimalEngineRatio", &game::Carrier::SetMinimalEngineRatio);
}

void LinkTurret(qlr::ScriptModule* module)
{
    module->LinkMethod("Turret", "GetIslandDefenseType", &game::Turret::GetIslandDefenseType);
    module->LinkMethod("Turret", "GetIslandDefenseLevel", &game::Turret::GetIslandDefenseLevel);
    module->LinkMethod("Turret", "SetIslandDefenseType", &game::Turret::SetIslandDefenseType);
    module->LinkMethod("Turret", "SetIslandDefenseLevel", &game::Turret::SetIslandDefenseLevel);
}

template <class Object> qlr::Class* Make(qlr::ScriptModule* module, const char* name, qlr::Class* super)
{
    return new Object(module, name, Object::NATIVE_SIZE, super);
}

const BindingRow kRows[] = {
    {"GameEntity", &Make<GameEntityObject>, &boundclass::GameEntity, LinkGameEntity},
    {"Decal", &Make<DecalObject>, &boundclass::Decal, nullptr},
    {"WorldLight", &Make<WorldLightObject>, &boundclass::WorldLight, nullptr},
    {"Light", &Make<LightObject>, &boundclass::Light, nullptr},
    {"StaticLight", &Make<StaticLightObject>, &boundclass::StaticLight, nullptr},
    {"DynamicLight", &Make<DynamicLightObject>, &boundclass::DynamicLight, nullptr},
    {"WindEmitor", &Make<WindEmitorObject>, &boundclass::WindEmitor, nullptr},
    {"NullObject", &Make<NullObjectObject>, &boundclass::NullObject, nullptr},
    {"DummyPoint", &Make<DummyPointObject>, &boundclass::DummyPoint, nullptr},
    {"SpawnPoint", &Make<SpawnPointObject>, &boundclass::SpawnPoint, LinkSpawnPoint},
    {"WayPointBase", &Make<WayPointBaseObject>, &boundclass::WayPointBase, nullptr},
    {"WayPoint", &Make<WayPointObject>, &boundclass::WayPoint, nullptr},
    {"KeyPoint", &Make<KeyPointObject>, &boundclass::KeyPoint, LinkKeyPoint},
    {"RoutePointBase", &Make<RoutePointBaseObject>, &boundclass::RoutePointBase, nullptr},
    {"RoutePoint", &Make<RoutePointObject>, &boundclass::RoutePoint, nullptr},
    {"Route", &Make<RouteObject>, &boundclass::Route, nullptr},
    {"Trigger", &Make<TriggerObject>, &boundclass::Trigger, LinkTrigger},
    {"IslandAI", &Make<IslandAIObject>, &boundclass::IslandAI, nullptr},
    {"IslandTactic", &Make<IslandTacticObject>, &boundclass::IslandTactic, nullptr},
    {"GuardBehavior", &Make<GuardBehaviorObject>, &boundclass::GuardBehavior, nullptr},
    {"AmbushBehavior", &Make<AmbushBehaviorObject>, &boundclass::AmbushBehavior, nullptr},
    {"ReinforcementsBehavior", &Make<ReinforcementsBehaviorObject>, &boundclass::ReinforcementsBehavior, nullptr},
    {"StrikeBackBehavior", &Make<StrikeBackBehaviorObject>, &boundclass::StrikeBackBehavior, nullptr},
    {"IslandTacticBinding", &Make<IslandTacticBindingObject>, &boundclass::IslandTacticBinding, nullptr},
    {"GroupEntity", &Make<GroupEntityObject>, &boundclass::GroupEntity, LinkGroupEntity},
    {"SoundAncestor", &Make<SoundAncestorObject>, &boundclass::SoundAncestor, nullptr},
    {"SoundPoint", &Make<SoundPointObject>, &boundclass::SoundPoint, LinkSoundPoint},
    {"SoundAmbient", &Make<SoundAmbientObject>, &boundclass::SoundAmbient, nullptr},
    {"DockPoint", &Make<DockPointObject>, &boundclass::DockPoint, nullptr},
    {"InteractiveEntity", &Make<InteractiveEntityObject>, &boundclass::InteractiveEntity, LinkInteractiveEntity},
    {"NonInteractiveEntity", &Make<NonInteractiveEntityObject>, &boundclass::NonInteractiveEntity, nullptr},
    {"StrategyGrid", &Make<StrategyGridObject>, &boundclass::StrategyGrid, nullptr},
    {"StrategyLink", &Make<StrategyLinkObject>, &boundclass::StrategyLink, nullptr},
    {"StrategyPath", &Make<StrategyPathObject>, &boundclass::StrategyPath, nullptr},
    {"StrategyTelemetry", &Make<StrategyTelemetryObject>, &boundclass::StrategyTelemetry, nullptr},
    {"StrategyArc", &Make<StrategyArcObject>, &boundclass::StrategyArc, nullptr},
    {"StrategyRadarLine", &Make<StrategyRadarLineObject>, &boundclass::StrategyRadarLine, nullptr},
    {"CarrierTelemetry", &Make<CarrierTelemetryObject>, &boundclass::CarrierTelemetry, nullptr},
    {"IslandTelemetry", &Make<IslandTelemetryObject>, &boundclass::IslandTelemetry, nullptr},
    {"UnitTelemetry", &Make<UnitTelemetryObject>, &boundclass::UnitTelemetry, nullptr},
    {"CPart", &Make<CPartObject>, &boundclass::CPart, LinkCPart},
    {"Component", &Make<ComponentObject>, &boundclass::Component, LinkComponent},
    {"Activator", &Make<ActivatorObject>, &boundclass::Activator, nullptr},
    {"ProjectileCaster", &Make<ProjectileCasterObject>, &boundclass::ProjectileCaster, LinkProjectileCaster},
    {"Hangar", &Make<HangarObject>, &boundclass::Hangar, LinkHangar},
    {"Animated", &Make<AnimatedObject>, &boundclass::Animated, LinkAnimated},
    {"Door2", &Make<Door2Object>, &boundclass::Door2, LinkDoor2},
    {"ConstructionShield", &Make<ConstructionShieldObject>, &boundclass::ConstructionShield, nullptr},
    {"func_terrain", &Make<func_terrainObject>, &boundclass::func_terrain, nullptr},
    {"FuncGroup", &Make<FuncGroupObject>, &boundclass::FuncGroup, nullptr},
    {"ScriptedEntity", &Make<ScriptedEntityObject>, &boundclass::ScriptedEntity, LinkScriptedEntity},
    {"ScriptedFSM", &Make<ScriptedFSMObject>, &boundclass::ScriptedFSM, nullptr},
    {"CutscenePoint", &Make<CutscenePointObject>, &boundclass::CutscenePoint, LinkCutscenePoint},
    {"CutsceneActorPoint", &Make<CutsceneActorPointObject>, &boundclass::CutsceneActorPoint, nullptr},
    {"Colorizable", &Make<ColorizableObject>, &boundclass::Colorizable, nullptr},
    {"Exquisite", &Make<ExquisiteObject>, &boundclass::Exquisite, nullptr},
    {"Sprite", &Make<SpriteObject>, &boundclass::Sprite, nullptr},
    {"SpriteRefract", &Make<SpriteRefractObject>, &boundclass::SpriteRefract, nullptr},
    {"SpriteRefractColor", &Make<SpriteRefractColorObject>, &boundclass::SpriteRefractColor, nullptr},
    {"ParticleAncestor", &Make<ParticleAncestorObject>, &boundclass::ParticleAncestor, nullptr},
    {"ParticleEffect", &Make<ParticleEffectObject>, &boundclass::ParticleEffect, nullptr},
    {"ParticleAmbient", &Make<ParticleAmbientObject>, &boundclass::ParticleAmbient, nullptr},
    {"HitEffect", &Make<HitEffectObject>, &boundclass::HitEffect, nullptr},
    {"HeatHaze", &Make<HeatHazeObject>, &boundclass::HeatHaze, nullptr},
    {"CameraEffect", &Make<CameraEffectObject>, &boundclass::CameraEffect, nullptr},
    {"CameraSpriteRefract", &Make<CameraSpriteRefractObject>, &boundclass::CameraSpriteRefract, nullptr},
    {"HitDistort", &Make<HitDistortObject>, &boundclass::HitDistort, nullptr},
    {"SModel", &Make<SModelObject>, &boundclass::SModel, nullptr},
    {"StaticModel", &Make<StaticModelObject>, &boundclass::StaticModel, nullptr},
    {"StaticModelNoObstacle", &Make<StaticModelNoObstacleObject>, &boundclass::StaticModelNoObstacle, nullptr},
    {"StaticExpletory", &Make<StaticExpletoryObject>, &boundclass::StaticExpletory, nullptr},
    {"RModel", &Make<RModelObject>, &boundclass::RModel, nullptr},
    {"RepaintModel", &Make<RepaintModelObject>, &boundclass::RepaintModel, nullptr},
    {"Flag", &Make<FlagObject>, &boundclass::Flag, nullptr},
    {"StaticModelDisplay", &Make<StaticModelDisplayObject>, &boundclass::StaticModelDisplay, nullptr},
    {"ClothModel", &Make<ClothModelObject>, &boundclass::ClothModel, nullptr},
    {"SoundEnvironment", &Make<SoundEnvironmentObject>, &boundclass::SoundEnvironment, nullptr},
    {"StaticOccluder", &Make<StaticOccluderObject>, &boundclass::StaticOccluder, nullptr},
    {"InteriorOccluder", &Make<InteriorOccluderObject>, &boundclass::InteriorOccluder, nullptr},
    {"ForceAncestor", &Make<ForceAncestorObject>, &boundclass::ForceAncestor, nullptr},
    {"ForceField", &Make<ForceFieldObject>, &boundclass::ForceField, nullptr},
    {"ForceDamager", &Make<ForceDamagerObject>, &boundclass::ForceDamager, nullptr},
    {"SuperEntity", &Make<SuperEntityObject>, &boundclass::SuperEntity, nullptr},
    {"CameraPoint", &Make<CameraPointObject>, &boundclass::CameraPoint, nullptr},
    {"TreeModel", &Make<TreeModelObject>, &boundclass::TreeModel, nullptr},
    {"BushModel", &Make<BushModelObject>, &boundclass::BushModel, nullptr},
    {"StaticVisualizer", &Make<StaticVisualizerObject>, &boundclass::StaticVisualizer, nullptr},
    {"WaterModel", &Make<WaterModelObject>, &boundclass::WaterModel, nullptr},
    {"IslandModel", &Make<IslandModelObject>, &boundclass::IslandModel, LinkIslandModel},
    {"Projectile", &Make<ProjectileObject>, &boundclass::Projectile, LinkProjectile},
    {"ProjectileRocket", &Make<ProjectileRocketObject>, &boundclass::ProjectileRocket, LinkProjectileRocket},
    {"ProjectileLaser", &Make<ProjectileLaserObject>, &boundclass::ProjectileLaser, nullptr},
    {"ProjectileBullet", &Make<ProjectileBulletObject>, &boundclass::ProjectileBullet, nullptr},
    {"ProjectileTracer", &Make<ProjectileTracerObject>, &boundclass::ProjectileTracer, nullptr},
    {"ProjectileDecoy", &Make<ProjectileDecoyObject>, &boundclass::ProjectileDecoy, LinkProjectileDecoy},
    {"Item", &Make<ItemObject>, &boundclass::Item, LinkItem},
    {"Weapon", &Make<WeaponObject>, &boundclass::Weapon, nullptr},
    {"Shield", &Make<ShieldObject>, &boundclass::Shield, nullptr},
    {"GearAncestor", &Make<GearAncestorObject>, &boundclass::GearAncestor, nullptr},
    {"Gear", &Make<GearObject>, &boundclass::Gear, nullptr},
    {"RizirHook", &Make<RizirHookObject>, &boundclass::RizirHook, nullptr},
    {"RoriduCapsule", &Make<RoriduCapsuleObject>, &boundclass::RoriduCapsule, nullptr},
    {"Building", &Make<BuildingObject>, &boundclass::Building, LinkBuilding},
    {"Unit", &Make<UnitObject>, &boundclass::Unit, LinkUnit},
    {"Character", &Make<CharacterObject>, &boundclass::Character, LinkCharacter},
    {"Vehicle", &Make<VehicleObject>, &boundclass::Vehicle, nullptr},
    {"Aircraft", &Make<AircraftObject>, &boundclass::Aircraft, LinkAircraft},
    {"GroundVehicle", &Make<GroundVehicleObject>, &boundclass::GroundVehicle, nullptr},
    {"NavalVehicle", &Make<NavalVehicleObject>, &boundclass::NavalVehicle, nullptr},
    {"DefenseUnit", &Make<DefenseUnitObject>, &boundclass::DefenseUnit, nullptr},
    {"AutonomousUnit", &Make<AutonomousUnitObject>, &boundclass::AutonomousUnit, nullptr},
    {"CommandCenter", &Make<CommandCenterObject>, &boundclass::CommandCenter, LinkCommandCenter},
    {"Generic", &Make<GenericObject>, &boundclass::Generic, nullptr},
    {"SlotBuilding", &Make<SlotBuildingObject>, &boundclass::SlotBuilding, LinkSlotBuilding},
    {"UniPost", &Make<UniPostObject>, &boundclass::UniPost, LinkUniPost},
    {"Rizir", &Make<RizirObject>, &boundclass::Rizir, LinkRizir},
    {"Drone", &Make<DroneObject>, &boundclass::Drone, nullptr},
    {"Roridu", &Make<RoriduObject>, &boundclass::Roridu, nullptr},
    {"Carrier", &Make<CarrierObject>, &boundclass::Carrier, LinkCarrier},
    {"Barque", &Make<BarqueObject>, &boundclass::Barque, nullptr},
    {"Turret", &Make<TurretObject>, &boundclass::Turret, LinkTurret},
    {"MirelkDisplay", &Make<MirelkDisplayObject>, &boundclass::MirelkDisplay, nullptr},
    {"World", &Make<WorldObject>, &boundclass::World, nullptr},
    {"SeaBottom", &Make<SeaBottomObject>, nullptr, nullptr},
    {"CameraController", &Make<CameraControllerObject>, &boundclass::CameraController, nullptr},
    {"ActionCamera", &Make<ActionCameraObject>, &boundclass::ActionCamera, nullptr},
    {"StrategyCamera", &Make<StrategyCameraObject>, &boundclass::StrategyCamera, nullptr},
};

} // namespace

const BindingRow* GetBindingRows(qlr::uint& count)
{
    count = static_cast<qlr::uint>(sizeof kRows / sizeof kRows[0]);
    return kRows;
}
