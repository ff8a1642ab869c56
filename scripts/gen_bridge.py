#!/usr/bin/env python3
"""Writes the repetitive parts of the script bridge from one table.

    python3 scripts/gen_bridge.py            # rewrites the outputs
    python3 scripts/gen_bridge.py --check    # fails when an output is stale
    python3 scripts/gen_bridge.py --unlinked # lists the natives left unlinked and
                                             # why; fails on a group left open
                                             # without its reason

Outputs (checked in; never edit them by hand):
  src/ZeveDed/Entities/StandIns/StandInEntities.h
                                         native entity classes of the parts
                                         of the game not built yet
  src/ZeveDed/StrategyMap/StandIns/StandInEntities.h
                                         those of them that derive from a
                                         class of the strategy map
  src/ZeveDed/Bridge/BoundClasses.h     the process-wide class references
  src/ZeveDed/Bridge/BindingTable.cpp   class-object types, the 128 rows and
                                         the natives each row links
  data/scripts/gameclasses.h            the script declarations of the bound
                                         classes, with the linked natives only
  data/scripts/ainatives.h              the declarations of the AI scripts'
                                         natives (linked by ainatives::Link)
"""
import os
import sys

from genfiles import write_outputs

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))

# The entity classes in binding order: script class, native parent (None:
# the engine's entity), whether the native object adds data of its own, the
# family of definition keys its constructors read, and the subsystem that
# owns the native class.
CLASSES = [
    ('GameEntity', None, True, 'GameEntity', 19),
    ('Decal', 'GameEntity', True, 'GameEntity', 28),
    ('WorldLight', 'GameEntity', True, 'GameEntity', 28),
    ('Light', 'GameEntity', True, 'GameEntity', 28),
    ('StaticLight', 'Light', True, 'GameEntity', 28),
    ('DynamicLight', 'Light', True, 'GameEntity', 28),
    ('WindEmitor', 'GameEntity', True, 'GameEntity', 28),
    ('NullObject', 'GameEntity', False, 'GameEntity', 19),
    ('DummyPoint', 'NullObject', True, 'GameEntity', 19),
    ('SpawnPoint', 'NullObject', True, 'GameEntity', 19),
    ('WayPointBase', 'NullObject', True, 'GameEntity', 19),
    ('WayPoint', 'WayPointBase', True, 'GameEntity', 19),
    ('KeyPoint', 'WayPointBase', True, 'GameEntity', 19),
    ('RoutePointBase', 'WayPointBase', True, 'GameEntity', 19),
    ('RoutePoint', 'RoutePointBase', False, 'GameEntity', 19),
    ('Route', 'RoutePointBase', True, 'GameEntity', 19),
    ('Trigger', 'WayPointBase', True, 'GameEntity', 23),
    ('IslandAI', 'WayPointBase', True, 'GameEntity', 23),
    ('IslandTactic', 'WayPointBase', True, 'GameEntity', 23),
    ('GuardBehavior', 'IslandTactic', True, 'GameEntity', 23),
    ('AmbushBehavior', 'IslandTactic', False, 'GameEntity', 23),
    ('ReinforcementsBehavior', 'IslandTactic', True, 'GameEntity', 23),
    ('StrikeBackBehavior', 'IslandTactic', True, 'GameEntity', 23),
    ('IslandTacticBinding', 'WayPointBase', False, 'GameEntity', 23),
    ('GroupEntity', 'WayPointBase', True, 'GameEntity', 23),
    ('SoundAncestor', 'NullObject', True, 'GameEntity', 28),
    ('SoundPoint', 'SoundAncestor', True, 'GameEntity', 28),
    ('SoundAmbient', 'SoundAncestor', True, 'GameEntity', 28),
    ('DockPoint', 'NullObject', True, 'GameEntity', 19),
    ('InteractiveEntity', 'GameEntity', True, 'InteractiveEntity', 19),
    ('NonInteractiveEntity', 'GameEntity', False, 'GameEntity', 28),
    ('StrategyGrid', 'NonInteractiveEntity', True, 'GameEntity', 24),
    ('StrategyLink', 'StrategyTelemetry', True, 'GameEntity', 24),
    ('StrategyPath', 'Colorizable', True, 'GameEntity', 24),
    ('StrategyTelemetry', 'Colorizable', True, 'GameEntity', 24),
    ('StrategyArc', 'StrategyTelemetry', False, 'GameEntity', 24),
    ('StrategyRadarLine', 'StrategyTelemetry', True, 'GameEntity', 24),
    ('CarrierTelemetry', 'StrategyTelemetry', True, 'GameEntity', 24),
    ('IslandTelemetry', 'StrategyTelemetry', True, 'GameEntity', 24),
    ('UnitTelemetry', 'StrategyTelemetry', True, 'GameEntity', 24),
    ('CPart', 'NonInteractiveEntity', True, 'CPart', 21),
    ('Component', 'CPart', False, 'CPart', 21),
    ('Activator', 'CPart', True, 'CPart', 21),
    ('ProjectileCaster', 'CPart', True, 'CPart', 21),
    ('Hangar', 'CPart', True, 'CPart', 21),
    ('Animated', 'CPart', True, 'CPart', 21),
    ('Door2', 'CPart', True, 'CPart', 21),
    ('ConstructionShield', 'CPart', False, 'CPart', 28),
    ('func_terrain', 'NonInteractiveEntity', False, 'GameEntity', 17),
    ('FuncGroup', 'GameEntity', False, 'GameEntity', 19),
    ('ScriptedEntity', 'GameEntity', True, 'GameEntity', 19),
    ('ScriptedFSM', 'GameEntity', False, 'GameEntity', 19),
    ('CutscenePoint', 'NullObject', True, 'GameEntity', 18),
    ('CutsceneActorPoint', 'NullObject', True, 'GameEntity', 18),
    ('Colorizable', 'NonInteractiveEntity', True, 'GameEntity', 28),
    ('Exquisite', 'Colorizable', True, 'GameEntity', 24),
    ('Sprite', 'NonInteractiveEntity', False, 'GameEntity', 28),
    ('SpriteRefract', 'NonInteractiveEntity', True, 'GameEntity', 28),
    ('SpriteRefractColor', 'SpriteRefract', False, 'GameEntity', 18),
    ('ParticleAncestor', 'NonInteractiveEntity', True, 'GameEntity', 28),
    ('ParticleEffect', 'ParticleAncestor', True, 'GameEntity', 28),
    ('ParticleAmbient', 'NonInteractiveEntity', True, 'GameEntity', 28),
    ('HitEffect', 'ParticleAncestor', True, 'GameEntity', 28),
    ('HeatHaze', 'NonInteractiveEntity', True, 'GameEntity', 28),
    ('CameraEffect', 'NonInteractiveEntity', True, 'GameEntity', 28),
    ('CameraSpriteRefract', 'NonInteractiveEntity', False, 'GameEntity', 28),
    ('HitDistort', 'SpriteRefract', True, 'GameEntity', 18),
    ('SModel', 'NonInteractiveEntity', False, 'SModel', 28),
    ('StaticModel', 'SModel', True, 'StaticModel', 28),
    ('StaticModelNoObstacle', 'SModel', False, 'SModel', 28),
    ('StaticExpletory', 'SModel', False, 'SModel', 28),
    ('RModel', 'SModel', True, 'SModel', 28),
    ('RepaintModel', 'RModel', False, 'SModel', 28),
    ('Flag', 'RModel', True, 'SModel', 28),
    ('StaticModelDisplay', 'SModel', True, 'SModel', 28),
    ('ClothModel', 'SModel', True, 'SModel', 28),
    ('SoundEnvironment', 'NonInteractiveEntity', True, 'GameEntity', 28),
    ('StaticOccluder', 'NonInteractiveEntity', True, 'GameEntity', 28),
    ('InteriorOccluder', 'NonInteractiveEntity', True, 'GameEntity', 28),
    ('ForceAncestor', 'SModel', True, 'SModel', 28),
    ('ForceField', 'ForceAncestor', False, 'SModel', 19),
    ('ForceDamager', 'ForceAncestor', False, 'SModel', 19),
    ('SuperEntity', 'SModel', False, 'SModel', 28),
    ('CameraPoint', 'NullObject', True, 'GameEntity', 28),
    ('TreeModel', 'SModel', False, 'SModel', 28),
    ('BushModel', 'SModel', False, 'SModel', 28),
    ('StaticVisualizer', 'SModel', False, 'SModel', 28),
    ('WaterModel', 'SModel', True, 'SModel', 28),
    ('IslandModel', 'SModel', True, 'SModel', 28),
    ('Projectile', 'NonInteractiveEntity', True, 'GameEntity', 21),
    ('ProjectileRocket', 'Projectile', True, 'GameEntity', 21),
    ('ProjectileLaser', 'Projectile', True, 'GameEntity', 21),
    ('ProjectileBullet', 'Projectile', True, 'GameEntity', 21),
    ('ProjectileTracer', 'Projectile', True, 'GameEntity', 28),
    ('ProjectileDecoy', 'Projectile', True, 'GameEntity', 21),
    ('Item', 'CPart', True, 'CPart', 21),
    ('Weapon', 'Item', True, 'CPart', 21),
    ('Shield', 'Item', True, 'CPart', 21),
    ('GearAncestor', 'Item', True, 'CPart', 21),
    ('Gear', 'GearAncestor', True, 'CPart', 21),
    ('RizirHook', 'GearAncestor', True, 'CPart', 21),
    ('RoriduCapsule', 'GearAncestor', True, 'CPart', 21),
    ('Building', 'InteractiveEntity', True, 'InteractiveEntity', 19),
    ('Unit', 'InteractiveEntity', True, 'InteractiveEntity', 20),
    ('Character', 'Unit', True, 'InteractiveEntity', 20),
    ('Vehicle', 'Unit', True, 'InteractiveEntity', 20),
    ('Aircraft', 'Vehicle', True, 'InteractiveEntity', 28),
    ('GroundVehicle', 'Vehicle', True, 'InteractiveEntity', 20),
    ('NavalVehicle', 'Vehicle', True, 'InteractiveEntity', 20),
    ('DefenseUnit', 'Vehicle', False, 'InteractiveEntity', 18),
    ('AutonomousUnit', 'Vehicle', False, 'InteractiveEntity', 18),
    ('CommandCenter', 'Building', False, 'InteractiveEntity', 19),
    ('Generic', 'Building', False, 'InteractiveEntity', 17),
    ('SlotBuilding', 'Building', True, 'InteractiveEntity', 19),
    ('UniPost', 'Building', True, 'InteractiveEntity', 19),
    ('Rizir', 'Aircraft', True, 'InteractiveEntity', 20),
    ('Drone', 'Aircraft', True, 'InteractiveEntity', 20),
    ('Roridu', 'GroundVehicle', True, 'InteractiveEntity', 20),
    ('Carrier', 'NavalVehicle', True, 'InteractiveEntity', 20),
    ('Barque', 'NavalVehicle', False, 'InteractiveEntity', 20),
    ('Turret', 'DefenseUnit', True, 'InteractiveEntity', 20),
    ('MirelkDisplay', 'AutonomousUnit', True, 'InteractiveEntity', 28),
    ('World', 'GameEntity', True, 'GameEntity', 28),
    ('SeaBottom', 'GameEntity', False, 'GameEntity', 28),
    ('CameraController', 'InteractiveEntity', True, 'InteractiveEntity', 25),
    ('ActionCamera', 'CameraController', True, 'InteractiveEntity', 25),
    ('StrategyCamera', 'CameraController', True, 'InteractiveEntity', 25),
]

# Classes whose native object is written by hand: the entity root
# (Entities), the stand-in roots with their default operations
# (Entities/StandIns), and the two classes of the world manager's set-up
# (Bridge).
HAND_WRITTEN = {'GameEntity': 'ZeveDed/Entities/GameEntity.h', 'InteractiveEntity': 'ZeveDed/Entities/Interactive/InteractiveEntity.h',
                'Unit': 'ZeveDed/Entities/Interactive/Units/Unit.h', 'Generic': 'ZeveDed/Bridge/Generic.h',
                'Vehicle': 'ZeveDed/Entities/Interactive/Units/Vehicle.h',
                'NavalVehicle': 'ZeveDed/Entities/Interactive/Units/Naval/NavalVehicle.h',
                'Carrier': 'ZeveDed/Entities/Interactive/Units/Naval/Carrier.h',
                'Character': 'ZeveDed/Entities/Interactive/Units/Characters/Character.h',
                'Aircraft': 'ZeveDed/Entities/Interactive/Units/Aircraft.h',
                'Rizir': 'ZeveDed/Entities/Interactive/Units/Rizir.h',
                'Drone': 'ZeveDed/Entities/Interactive/Units/Drone.h',
                'GroundVehicle': 'ZeveDed/Entities/Interactive/Units/GroundVehicle.h',
                'Roridu': 'ZeveDed/Entities/Interactive/Units/Roridu.h',
                'func_terrain': 'ZeveDed/Bridge/func_terrain.h',
                'ScriptedEntity': 'ZeveDed/Entities/ScriptedEntity.h', 'ScriptedFSM': 'ZeveDed/Entities/ScriptedFSM.h',
                'FuncGroup': 'ZeveDed/Entities/FuncGroup.h', 'ForceField': 'ZeveDed/Entities/ForceField.h',
                'ForceDamager': 'ZeveDed/Entities/ForceDamager.h',
                'NonInteractiveEntity': 'ZeveDed/Entities/NonInteractiveEntity.h',
                'Colorizable': 'ZeveDed/Entities/Colorizable.h', 'StrategyGrid': 'ZeveDed/StrategyMap/StrategyGrid.h',
                'StrategyTelemetry': 'ZeveDed/StrategyMap/StrategyTelemetry.h',
                'StrategyArc': 'ZeveDed/StrategyMap/StrategyArc.h',
                'StrategyLink': 'ZeveDed/StrategyMap/StrategyLink.h',
                'StrategyPath': 'ZeveDed/StrategyMap/StrategyPath.h',
                'StrategyRadarLine': 'ZeveDed/StrategyMap/StrategyRadarLine.h',
                'CarrierTelemetry': 'ZeveDed/StrategyMap/CarrierTelemetry.h',
                'IslandTelemetry': 'ZeveDed/StrategyMap/IslandTelemetry.h',
                'UnitTelemetry': 'ZeveDed/StrategyMap/UnitTelemetry.h',
                'Exquisite': 'ZeveDed/StrategyMap/Exquisite.h',
                'CameraEffect': 'ZeveDed/Entities/CameraEffect.h',
                'CameraSpriteRefract': 'ZeveDed/Entities/CameraSpriteRefract.h',
                'CameraPoint': 'ZeveDed/Entities/CameraPoint.h',
                'CameraController': 'ZeveDed/Control/CameraController.h',
                'ActionCamera': 'ZeveDed/Control/ActionCamera.h',
                'StrategyCamera': 'ZeveDed/Control/StrategyCamera.h', 'SoundPoint': 'ZeveDed/Entities/SoundPoint.h',
                'CutscenePoint': 'ZeveDed/Cutscene/CutscenePoint.h',
                'CutsceneActorPoint': 'ZeveDed/Cutscene/CutsceneActorPoint.h',
                'NullObject': 'ZeveDed/Entities/NullObject.h', 'DummyPoint': 'ZeveDed/Entities/DummyPoint.h',
                'SpawnPoint': 'ZeveDed/Entities/SpawnPoint.h', 'WayPointBase': 'ZeveDed/Entities/WayPointBase.h',
                'Animated': 'ZeveDed/Entities/Parts/Animated.h',
                'Door2': 'ZeveDed/Entities/Parts/Door2.h', 'Hangar': 'ZeveDed/Entities/Parts/Hangar.h',
                'CPart': 'ZeveDed/Entities/Parts/CPart.h', 'Component': 'ZeveDed/Entities/Parts/Component.h',
                'Activator': 'ZeveDed/Entities/Parts/Activator.h',
                'ProjectileCaster': 'ZeveDed/Entities/Parts/ProjectileCaster.h',
                'Item': 'ZeveDed/Entities/Items/Item.h', 'Weapon': 'ZeveDed/Entities/Items/Weapon.h',
                'Shield': 'ZeveDed/Entities/Items/Shield.h',
                'GearAncestor': 'ZeveDed/Entities/Items/GearAncestor.h', 'Gear': 'ZeveDed/Entities/Items/Gear.h',
                'RizirHook': 'ZeveDed/Entities/Items/RizirHook.h',
                'RoriduCapsule': 'ZeveDed/Entities/Items/RoriduCapsule.h',
                'WayPoint': 'ZeveDed/Entities/WayPoint.h', 'KeyPoint': 'ZeveDed/Entities/KeyPoint.h',
                'RoutePointBase': 'ZeveDed/Entities/RoutePointBase.h', 'RoutePoint': 'ZeveDed/Entities/RoutePoint.h',
                'Route': 'ZeveDed/Entities/Route.h', 'DockPoint': 'ZeveDed/Entities/DockPoint.h',
                'Building': 'ZeveDed/Entities/Buildings/Building.h',
                'CommandCenter': 'ZeveDed/Entities/Buildings/CommandCenter.h',
                'UniPost': 'ZeveDed/Entities/Buildings/UniPost.h',
                'SlotBuilding': 'ZeveDed/Entities/Buildings/SlotBuilding.h',
                'DefenseUnit': 'ZeveDed/Entities/Interactive/Units/DefenseUnit.h',
                'Turret': 'ZeveDed/Entities/Interactive/Units/Turret.h',
                'Barque': 'ZeveDed/Entities/Interactive/Units/Naval/Barque.h',
                'Projectile': 'ZeveDed/Entities/Projectiles/Projectile.h',
                'ProjectileDecoy': 'ZeveDed/Entities/Projectiles/ProjectileDecoy.h',
                'ProjectileRocket': 'ZeveDed/Entities/Projectiles/ProjectileRocket.h',
                'ProjectileBullet': 'ZeveDed/Entities/Projectiles/ProjectileBullet.h',
                'ProjectileLaser': 'ZeveDed/Entities/Projectiles/ProjectileLaser.h',
                'IslandAI': 'ZeveDed/IslandAI/IslandAI.h', 'IslandTactic': 'ZeveDed/IslandAI/IslandTactic.h',
                'GuardBehavior': 'ZeveDed/IslandAI/GuardBehavior.h',
                'AmbushBehavior': 'ZeveDed/IslandAI/AmbushBehavior.h',
                'ReinforcementsBehavior': 'ZeveDed/IslandAI/ReinforcementsBehavior.h',
                'StrikeBackBehavior': 'ZeveDed/IslandAI/StrikeBackBehavior.h',
                'Trigger': 'ZeveDed/IslandAI/Trigger.h', 'GroupEntity': 'ZeveDed/IslandAI/GroupEntity.h',
                'IslandTacticBinding': 'ZeveDed/IslandAI/IslandTacticBinding.h'}
# Native parents other than the script parent.
NATIVE_PARENTS = {}
# No process-wide reference is kept for these.
NO_REFERENCE = {'SeaBottom'}

# The natives of each script class, in registration order (a star marks a
# virtual operation), and the subsystem that implements them.
NATIVES = [
    ('GameEntity', 19, 'GetPosition SetPosition* GetLocalPos GetGlobalPos GetOrientation SetOrientation* '
     'GetHOrientation GetPlayer* ForcePlayer* SetPlayer* GetAbsHealth* GetHealth* GetFuel* Damage* Heal* '
     'DisableUse* EnableUse* IsUseEnabled* SetUsableByEnemy* IsUsableByEnemy* Say GetStrategyPos* PlayGameSound '
     'EnableComplex* DisableComplex* EnableShow DisableShow IsComplexlyDisabled* Destroy ApplyImpulse* '
     'SetInvincibility* GetInvincibility* EnablePhysics* DebugMark* DebugMapMark* GetName* StartActivation* '
     'CancelActivation* GetActivationProgress* SetActivationTime* IsCargo* GetCargoTransfer* GetMissionTime '
     'GetDistanceTo'),
    ('DynamicLight', 28, 'SetColor SetRadius SetIntensity'),
    ('SpawnPoint', 19, 'SpawnUnit SpawnUnitAt SpawnDefault GetDefaultStyle'),
    ('KeyPoint', 19, 'GetNeighbors'),
    ('Trigger', 23, 'Activate Deactivate IsActive GetUnitsInside Inside'),
    ('GroupEntity', 23, 'AddMember BuildSquad SetFormation Disband TempDisband Regroup EnableAI DisableAI SetStance '
     'EnableBehavior ClearBehavior GetNumMembers Teleport GoTo Wait FollowRoute Follow Attack Assist ClearPlan '
     'PlanEmpty'),
    ('SoundPoint', 28, 'EnableSoundPeriodic EnableSoundLoop IsPlayingLoop'),
    ('InteractiveEntity', 19, 'GetAI EnableAI* DisableAI* PlanSuspend* PlanClear* PlanEnable* HasPlan* '
     'IsPlanSuspended* SetStance GetStance EnableBehavior ClearBehavior EquipStyle ChangeEntityStyle AddEquipment '
     'ClearEquipment EnableItems EnableMaterialRemap OnExternUse IsWingman IsActor IsActorOnBoard LoadActor '
     'DropActor* DropOtherActor* IsSelected* SelectForPlayer SelectAsPlayerActor GetRepairSystem* Teleport* '
     'TeleportToEntity* SetCaptive GetCaptive IsCarrierUnit GetCarrierIndex IsDriveMode* GetAttackType '
     'GetAttackPower GetDefense GetSupportUtility SetAttackable IsAttackable SetAttacking IsAttacking IsDocked* '
     'ProcessDock* ProcessUndock* AutoPilot* SetShieldHealth SetShieldShutdownTime SetShieldRechargeTime '
     'SetShieldRechargeCount SetShieldEventIdle UseItem HasEquip EnableHighBallistic HighBallisticEnabled '
     'WasDiscovered VisibleOnMap VisibleOnRadar VisibleOnHUD IsCameraExterior* EnableCameraExterior* GetAmmo '
     'AddAmmo SetFuel* GetSkill SetSkill CallForHelp IsHealer GetAssembly SetActivationMessage '
     'IsRepairRayReceiever OnCustomCameraShake GetCurrentItem ForceStartFire* ForceStopFire* IsIndoor '
     'HasAssistAction GetActivator* GetCargo InvokeHackOfBuilding*'),
    ('CPart', 21, 'EnableAIObstacle EnableCammoRemap DisableCammoRemap IsCammoRemap EnableContactEvent'),
    ('ProjectileCaster', 21, 'Start Stop FireOnce EmitOnceAt'),
    ('Hangar', 21, 'Deploy Dock IsEnabled IsWorking'),
    ('Animated', 21, 'RotateToHAngle IsRotating SetAnimSpeed SetAnimProgress StartAnimForward StartAnimBackward '
     'StopAnim EnableAnimLoop'),
    ('Door2', 21, 'Open Close AutoOpen AutoClose IsOpened IsLocked IsClosed Lock Unlock'),
    ('ScriptedEntity', 19, 'EnableSubsidiaries DisableSubsidiaries AreSubsidiariesEnabled'),
    ('CutscenePoint', 18, 'Play PlayIngame Stop IsPlaying SetCameraTargetKey SetDOFFocus GetDOFFocus SetDOFPower '
     'SetSmartGammaMaterial SetSmartGammaLerp SetDOFNearPower SetDefaultDOFMaterial SetDOFMaterial '
     'SetDefaultSSAOMaterial SetSSAOMaterial SetDefaultFilmGrainMaterial SetFilmGrainMaterial SetCameraNearPlane '
     'SetCameraFarPlane'),
    ('SpriteRefract', 28, 'SetRefraction SetSize'),
    ('ParticleEffect', 28, 'Start Stop'),
    ('StaticModelDisplay', 28, 'SetState'),
    ('ForceField', 28, 'Activate Deactivate'),
    ('IslandModel', 28, 'ForceType GetType SetType GetArea GetVisitedCount AssignToPlayer GetPlayer* SetWeather '
     'SetImmWeather SetImmWindAngle GetWeather GetWindAngle SetUserSkyPreset GetNeighbors GetConnectedNeighbors '
     'FindBestLandingSpot GetFinalCCPoint GetScramblerPoints GetKeyPointNeighbors EnableInGame IsEnabledInGame '
     'EnableOnMap IsEnabledOnMap EnableForSail IsEnabledForSail OnRevealed OnConcealed OnAttackStart OnAttackStop '
     'IsUnderAttack FindPathBetweenKeypoints IsConnected IsProducing IsConnectedToStockpile IsConnectedToEnemy '
     'SetRepairRateMultiplier GetRepairRateMultiplier DestroyPier DestroySlot GetUniPostMission SetUniPostMission '
     'GetUniPostType SetUniPostType SetUniPostPurpose GetUniPostPurpose GetUniPostProgress GetActiveUniPost '
     'GetUniPostCount GetUniPost SetUniPostUsableByEnemy UniPostRestore UniPostClear IsUniPostMission '
     'SetOwnershipMark GetOwnershipMark GetClimateType Distribute GetAreaSize GetResourcesTotal GetProductionTotal '
     'InitiateTypeChange InitiateStockpileMove BuildCommandCenter IsBuildingCommandCenter '
     'IsBuildingCommandCenterForPlayer'),
    ('Projectile', 21, 'SetTargetRepairZone*'),
    ('ProjectileRocket', 21, 'GetPlayer*'),
    ('ProjectileDecoy', 21, 'GetPlayer*'),
    ('Item', 21, 'GetPlayer* GetProjectileType*'),
    ('Building', 19, 'IsConstructionSite* Build GetBuildingType'),
    ('Unit', 20, 'Forsage GetRemainingForsage GoTo Wait Attack Assist Help Dock FollowRoute Follow '
     'FollowNoPathfinder TurnAt GetGroup CanMove* ClearPlan EnqueueUndock SuppressMotion MotionSuppressed '
     'IsDocking*'),
    ('Character', 20, 'Footstep SetLookTarget CloseEyes OpenEyes PlayGesture AILocked CarefulMode DroidActivate '
     'DroidDeactivate SetOrientation* OverrideNoMovement OverrideNoShoot OverrideNoRotate SetAnimMode GetAnimMode'),
    ('Aircraft', 20, 'AutoAdjustFlightLevel'),
    ('CommandCenter', 19, 'Build Hack BuildByPlayer HackByPlayer'),
    ('SlotBuilding', 19, 'Deploy Dock IsEnabled IsWorking CauseMayhem'),
    ('UniPost', 19, 'GetOrder IsPurposeComplemented IsPurposeFailed IsUncovered Uncover SetPurposeFlags '
     'ClearPurposeFlags'),
    ('Rizir', 20, 'EnableIdleHoover DisableAnimator GrabCargoInstant ReleaseCargo GoAndGrab'),
    ('Carrier', 20, 'GetDockedUnitCnt CanDeployUnits AssemblyDeploy InvokeStrategicAI DockToIsland OnToDockPoint '
     'LaunchAssault IsAtHarbour GetLocalRepairZone GetCarrierTelemetry DefenseDronesUndock DefenseDronesDock '
     'LaunchDecoyFlare LaunchHammerHead DronesOut LaunchDrones SetMinimalEngineRatio*'),
    ('Turret', 20, 'GetIslandDefenseType GetIslandDefenseLevel SetIslandDefenseType SetIslandDefenseLevel'),
    ('IslandKeyPoint', 28, 'GetPosition GetFlags KillAllUnitsAround VisualizeAsPath VisualizeAsFight '
     'VisualizeAsCaptured CalculateCombatPower GetName'),
]

# The rows that link natives of another class: the row, the class whose
# natives it links and which of them (None: all).
FOREIGN_LINKS = [
    ('Component', 'CPart', ['EnableCammoRemap', 'DisableCammoRemap', 'IsCammoRemap', 'EnableContactEvent']),
    ('ForceDamager', 'ForceField', None),
    ('StrategyCamera', 'IslandKeyPoint', None),
]

# The natives built so far: script class.native -> (script declaration,
# C++ class that declares the member). Every other native is not built: it
# is neither declared in the scripts nor linked.
LINKED = {
    'CutscenePoint.Play': ('int Play()', 'CutscenePoint'),
    'CutscenePoint.PlayIngame': ('int PlayIngame()', 'CutscenePoint'),
    'CutscenePoint.Stop': ('void Stop()', 'CutscenePoint'),
    'CutscenePoint.IsPlaying': ('bool IsPlaying()', 'CutscenePoint'),
    'CutscenePoint.SetCameraTargetKey': ('bool SetCameraTargetKey(int index, string target)', 'CutscenePoint'),
    'CutscenePoint.SetDOFFocus': ('void SetDOFFocus(float focus, float time)', 'CutscenePoint'),
    'CutscenePoint.GetDOFFocus': ('float GetDOFFocus()', 'CutscenePoint'),
    'CutscenePoint.SetDOFPower': ('void SetDOFPower(float value)', 'CutscenePoint'),
    'CutscenePoint.SetSmartGammaMaterial': ('void SetSmartGammaMaterial(string name)', 'CutscenePoint'),
    'CutscenePoint.SetSmartGammaLerp': ('void SetSmartGammaLerp(float value)', 'CutscenePoint'),
    'CutscenePoint.SetDOFNearPower': ('void SetDOFNearPower(float value)', 'CutscenePoint'),
    'CutscenePoint.SetDefaultDOFMaterial': ('void SetDefaultDOFMaterial()', 'CutscenePoint'),
    'CutscenePoint.SetDOFMaterial': ('void SetDOFMaterial(string name)', 'CutscenePoint'),
    'CutscenePoint.SetDefaultSSAOMaterial': ('void SetDefaultSSAOMaterial()', 'CutscenePoint'),
    'CutscenePoint.SetSSAOMaterial': ('void SetSSAOMaterial(string name)', 'CutscenePoint'),
    'CutscenePoint.SetDefaultFilmGrainMaterial': ('void SetDefaultFilmGrainMaterial()', 'CutscenePoint'),
    'CutscenePoint.SetFilmGrainMaterial': ('void SetFilmGrainMaterial(string name)', 'CutscenePoint'),
    'CutscenePoint.SetCameraNearPlane': ('void SetCameraNearPlane(float value)', 'CutscenePoint'),
    'CutscenePoint.SetCameraFarPlane': ('void SetCameraFarPlane(float value)', 'CutscenePoint'),
    'GameEntity.GetPosition': ('vector GetPosition()', 'GameEntity'),
    'GameEntity.GetOrientation': ('vector GetOrientation()', 'GameEntity'),
    'GameEntity.GetPlayer': ('VHPlayer GetPlayer()', 'GameEntity'),
    'GameEntity.ForcePlayer': ('void ForcePlayer(VHPlayer player)', 'GameEntity'),
    'GameEntity.SetPlayer': ('void SetPlayer(VHPlayer player)', 'GameEntity'),
    'GameEntity.GetAbsHealth': ('float GetAbsHealth()', 'GameEntity'),
    'GameEntity.GetHealth': ('float GetHealth()', 'GameEntity'),
    'GameEntity.GetFuel': ('float GetFuel()', 'GameEntity'),
    'GameEntity.Damage': ('int Damage(float amount, GameEntity source)', 'GameEntity'),
    'GameEntity.Heal': ('void Heal(float amount)', 'GameEntity'),
    'GameEntity.DisableUse': ('void DisableUse()', 'GameEntity'),
    'GameEntity.EnableUse': ('void EnableUse()', 'GameEntity'),
    'GameEntity.IsUseEnabled': ('bool IsUseEnabled()', 'GameEntity'),
    'GameEntity.SetUsableByEnemy': ('void SetUsableByEnemy(bool usable)', 'GameEntity'),
    'GameEntity.IsUsableByEnemy': ('bool IsUsableByEnemy()', 'GameEntity'),
    'GameEntity.GetStrategyPos': ('vector GetStrategyPos()', 'GameEntity'),
    'GameEntity.EnableShow': ('void EnableShow()', 'GameEntity'),
    'GameEntity.DisableShow': ('void DisableShow()', 'GameEntity'),
    'GameEntity.IsComplexlyDisabled': ('bool IsComplexlyDisabled()', 'GameEntity'),
    'GameEntity.SetInvincibility': ('void SetInvincibility(bool on)', 'GameEntity'),
    'GameEntity.GetInvincibility': ('bool GetInvincibility()', 'GameEntity'),
    'GameEntity.GetName': ('string GetName()', 'GameEntity'),
    'GameEntity.StartActivation': ('void StartActivation(GameEntity activator)', 'GameEntity'),
    'GameEntity.CancelActivation': ('void CancelActivation()', 'GameEntity'),
    'GameEntity.GetActivationProgress': ('float GetActivationProgress()', 'GameEntity'),
    'GameEntity.SetActivationTime': ('void SetActivationTime(float seconds)', 'GameEntity'),
    'GameEntity.IsCargo': ('bool IsCargo()', 'GameEntity'),
    'GameEntity.GetCargoTransfer': ('GameEntity GetCargoTransfer()', 'GameEntity'),
    'GameEntity.SetPosition': ('void SetPosition(vector position)', 'GameEntity'),
    'GameEntity.GetLocalPos': ('vector GetLocalPos(vector point)', 'GameEntity'),
    'GameEntity.GetGlobalPos': ('vector GetGlobalPos(vector point)', 'GameEntity'),
    'GameEntity.SetOrientation': ('void SetOrientation(vector angles)', 'GameEntity'),
    'GameEntity.GetHOrientation': ('float GetHOrientation()', 'GameEntity'),
    'GameEntity.PlayGameSound': ('int PlayGameSound(string name)', 'GameEntity'),
    'GameEntity.EnableComplex': ('void EnableComplex()', 'GameEntity'),
    'GameEntity.DisableComplex': ('void DisableComplex()', 'GameEntity'),
    'GameEntity.Destroy': ('void Destroy()', 'GameEntity'),
    'GameEntity.ApplyImpulse': ('void ApplyImpulse(vector impulse)', 'GameEntity'),
    'GameEntity.EnablePhysics': ('void EnablePhysics(bool on)', 'GameEntity'),
    'GameEntity.DebugMark': ('void DebugMark()', 'GameEntity'),
    'GameEntity.DebugMapMark': ('void DebugMapMark(float x, float y)', 'GameEntity'),
    'GameEntity.GetMissionTime': ('float GetMissionTime(float divisor)', 'GameEntity'),
    'GameEntity.GetDistanceTo': ('float GetDistanceTo(GameEntity other)', 'GameEntity'),
    'GameEntity.Say': ('void Say(string name, float value)', 'GameEntity'),
    'SpawnPoint.SpawnUnit': ('GameEntity SpawnUnit(VHPlayer player, int style)', 'SpawnPoint'),
    'SpawnPoint.SpawnUnitAt': ('GameEntity SpawnUnitAt(VHPlayer player, int style, vector position)', 'SpawnPoint'),
    'SpawnPoint.SpawnDefault': ('GameEntity SpawnDefault(VHPlayer player)', 'SpawnPoint'),
    'SpawnPoint.GetDefaultStyle': ('int GetDefaultStyle()', 'SpawnPoint'),
    'KeyPoint.GetNeighbors': ('void GetNeighbors(out KeyPoint neighbors[], out int count)', 'KeyPoint'),
    'Building.IsConstructionSite': ('bool IsConstructionSite()', 'Building'),
    'Building.Build': ('void Build(VHPlayer player)', 'Building'),
    'Building.GetBuildingType': ('int GetBuildingType()', 'Building'),
    'Trigger.Activate': ('void Activate()', 'Trigger', 'ActivateScript'),
    'Trigger.Deactivate': ('void Deactivate()', 'Trigger', 'DeactivateScript'),
    'Trigger.IsActive': ('bool IsActive()', 'Trigger'),
    'Trigger.Inside': ('bool Inside(vector position)', 'Trigger'),
    'Trigger.GetUnitsInside': ('int GetUnitsInside(out GameEntity units[])', 'Trigger'),
    'GroupEntity.AddMember': ('void AddMember(GameEntity unit)', 'GroupEntity'),
    'GroupEntity.BuildSquad': ('bool BuildSquad(int formation)', 'GroupEntity'),
    'GroupEntity.SetFormation': ('bool SetFormation(int formation)', 'GroupEntity'),
    'GroupEntity.Disband': ('void Disband()', 'GroupEntity'),
    'GroupEntity.TempDisband': ('void TempDisband()', 'GroupEntity'),
    'GroupEntity.Regroup': ('void Regroup()', 'GroupEntity'),
    'GroupEntity.EnableAI': ('void EnableAI()', 'GroupEntity'),
    'GroupEntity.DisableAI': ('void DisableAI()', 'GroupEntity'),
    'GroupEntity.SetStance': ('void SetStance(int stance)', 'GroupEntity'),
    'GroupEntity.EnableBehavior': ('void EnableBehavior(string name)', 'GroupEntity'),
    'GroupEntity.ClearBehavior': ('void ClearBehavior()', 'GroupEntity'),
    'GroupEntity.GetNumMembers': ('int GetNumMembers()', 'GroupEntity'),
    'GroupEntity.Teleport': ('void Teleport(vector position, float value)', 'GroupEntity'),
    'GroupEntity.GoTo': ('void GoTo(vector position, int mode)', 'GroupEntity'),
    'GroupEntity.Wait': ('void Wait(float seconds, int mode)', 'GroupEntity'),
    'GroupEntity.FollowRoute': ('void FollowRoute(string route, bool flag, int mode)', 'GroupEntity'),
    'GroupEntity.Follow': ('void Follow(GameEntity route, int mode)', 'GroupEntity'),
    'GroupEntity.Attack': ('void Attack(GameEntity target, int mode)', 'GroupEntity'),
    'GroupEntity.Assist': ('void Assist(GameEntity target, int mode)', 'GroupEntity'),
    'GroupEntity.ClearPlan': ('void ClearPlan()', 'GroupEntity'),
    'GroupEntity.PlanEmpty': ('bool PlanEmpty()', 'GroupEntity'),
    'SoundPoint.IsPlayingLoop': ('bool IsPlayingLoop()', 'SoundPoint'),
    'InteractiveEntity.EnableAI': ('void EnableAI()', 'InteractiveEntity'),
    'InteractiveEntity.DisableAI': ('void DisableAI()', 'InteractiveEntity'),
    'InteractiveEntity.PlanSuspend': ('void PlanSuspend()', 'InteractiveEntity'),
    'InteractiveEntity.PlanClear': ('void PlanClear()', 'InteractiveEntity'),
    'InteractiveEntity.PlanEnable': ('void PlanEnable()', 'InteractiveEntity'),
    'InteractiveEntity.HasPlan': ('bool HasPlan()', 'InteractiveEntity'),
    'InteractiveEntity.IsPlanSuspended': ('bool IsPlanSuspended()', 'InteractiveEntity'),
    'InteractiveEntity.GetRepairSystem': ('RepairSystem GetRepairSystem()', 'InteractiveEntity'),
    'InteractiveEntity.IsDocked': ('bool IsDocked()', 'InteractiveEntity'),
    'InteractiveEntity.ProcessDock': ('void ProcessDock()', 'InteractiveEntity'),
    'InteractiveEntity.ProcessUndock': ('void ProcessUndock()', 'InteractiveEntity'),
    'InteractiveEntity.AutoPilot': ('void AutoPilot(bool on)', 'InteractiveEntity'),
    'InteractiveEntity.IsCameraExterior': ('bool IsCameraExterior()', 'InteractiveEntity'),
    'InteractiveEntity.EnableCameraExterior': ('void EnableCameraExterior(bool enable)', 'InteractiveEntity'),
    'InteractiveEntity.GetActivator': ('GameEntity GetActivator()', 'GameEntity'),
    'InteractiveEntity.GetCargo': ('GameEntity GetCargo()', 'InteractiveEntity'),
    'InteractiveEntity.GetAI': ('Object GetAI()', 'InteractiveEntity', 'GetAIScript'),
    'InteractiveEntity.GetCurrentItem': ('GameEntity GetCurrentItem()', 'InteractiveEntity', 'GetCurrentItemScript'),
    'InteractiveEntity.GetAssembly': ('EntityBasic GetAssembly()', 'InteractiveEntity', 'GetAssemblyScript'),
    'InteractiveEntity.SetStance': ('void SetStance(int stance)', 'InteractiveEntity'),
    'InteractiveEntity.GetStance': ('int GetStance()', 'InteractiveEntity'),
    'InteractiveEntity.EnableBehavior': ('void EnableBehavior(string name)', 'InteractiveEntity'),
    'InteractiveEntity.ClearBehavior': ('void ClearBehavior()', 'InteractiveEntity'),
    'InteractiveEntity.EquipStyle': ('void EquipStyle(int style)', 'InteractiveEntity'),
    'InteractiveEntity.ChangeEntityStyle': ('void ChangeEntityStyle()', 'InteractiveEntity'),
    'InteractiveEntity.AddEquipment': ('void AddEquipment(int item)', 'InteractiveEntity'),
    'InteractiveEntity.ClearEquipment': ('void ClearEquipment(int item)', 'InteractiveEntity'),
    'InteractiveEntity.EnableItems': ('void EnableItems()', 'InteractiveEntity'),
    'InteractiveEntity.EnableMaterialRemap': ('void EnableMaterialRemap()', 'InteractiveEntity'),
    'InteractiveEntity.UseItem': ('void UseItem(int item)', 'InteractiveEntity'),
    'InteractiveEntity.HasEquip': ('bool HasEquip(int item)', 'InteractiveEntity'),
    'InteractiveEntity.GetAmmo': ('int GetAmmo()', 'InteractiveEntity'),
    'InteractiveEntity.AddAmmo': ('void AddAmmo(int count)', 'InteractiveEntity'),
    'InteractiveEntity.SetFuel': ('void SetFuel(float value)', 'InteractiveEntity'),
    'InteractiveEntity.GetSkill': ('float GetSkill()', 'InteractiveEntity'),
    'InteractiveEntity.SetSkill': ('void SetSkill(float value)', 'InteractiveEntity'),
    'InteractiveEntity.IsHealer': ('bool IsHealer()', 'InteractiveEntity'),
    'InteractiveEntity.ForceStartFire': ('void ForceStartFire()', 'InteractiveEntity'),
    'InteractiveEntity.ForceStopFire': ('void ForceStopFire()', 'InteractiveEntity'),
    'InteractiveEntity.SetShieldHealth': ('void SetShieldHealth(float value)', 'InteractiveEntity'),
    'InteractiveEntity.SetShieldShutdownTime': ('void SetShieldShutdownTime(float seconds)', 'InteractiveEntity'),
    'InteractiveEntity.SetShieldRechargeTime': ('void SetShieldRechargeTime(float seconds)', 'InteractiveEntity'),
    'InteractiveEntity.SetShieldRechargeCount': ('void SetShieldRechargeCount(float value)', 'InteractiveEntity'),
    'InteractiveEntity.SetShieldEventIdle': ('void SetShieldEventIdle(float seconds)', 'InteractiveEntity'),
    'InteractiveEntity.GetDefense': ('float GetDefense()', 'InteractiveEntity'),
    'InteractiveEntity.GetAttackPower': ('int GetAttackPower()', 'InteractiveEntity'),
    'InteractiveEntity.GetAttackType': ('int GetAttackType()', 'InteractiveEntity'),
    'InteractiveEntity.GetSupportUtility': ('float GetSupportUtility()', 'InteractiveEntity'),
    'InteractiveEntity.IsRepairRayReceiever': ('bool IsRepairRayReceiever()', 'InteractiveEntity'),
    'InteractiveEntity.OnCustomCameraShake': ('void OnCustomCameraShake(string name, float strength)',
                                             'InteractiveEntity'),
    'InteractiveEntity.EnableHighBallistic': ('void EnableHighBallistic(bool on)', 'InteractiveEntity'),
    'InteractiveEntity.HighBallisticEnabled': ('bool HighBallisticEnabled()', 'InteractiveEntity'),
    'CPart.EnableAIObstacle': ('void EnableAIObstacle(bool on)', 'CPart'),
    'CPart.EnableCammoRemap': ('void EnableCammoRemap()', 'CPart'),
    'CPart.DisableCammoRemap': ('void DisableCammoRemap()', 'CPart'),
    'CPart.IsCammoRemap': ('bool IsCammoRemap()', 'CPart'),
    'CPart.EnableContactEvent': ('void EnableContactEvent(bool on)', 'CPart'),
    'InteractiveEntity.VisibleOnMap': ('bool VisibleOnMap()', 'InteractiveEntity'),
    'InteractiveEntity.VisibleOnRadar': ('bool VisibleOnRadar()', 'InteractiveEntity'),
    'InteractiveEntity.VisibleOnHUD': ('bool VisibleOnHUD()', 'InteractiveEntity'),
    'InteractiveEntity.WasDiscovered': ('bool WasDiscovered()', 'InteractiveEntity'),
    'InteractiveEntity.IsIndoor': ('bool IsIndoor()', 'InteractiveEntity'),
    'InteractiveEntity.OnExternUse': ('void OnExternUse(GameEntity user)', 'InteractiveEntity'),
    'InteractiveEntity.IsWingman': ('bool IsWingman()', 'InteractiveEntity'),
    'InteractiveEntity.IsSelected': ('bool IsSelected()', 'InteractiveEntity'),
    'InteractiveEntity.Teleport': ('void Teleport(vector position, float yaw)', 'InteractiveEntity'),
    'InteractiveEntity.TeleportToEntity': ('void TeleportToEntity(GameEntity entity)', 'InteractiveEntity'),
    'InteractiveEntity.SetCaptive': ('void SetCaptive(bool on)', 'InteractiveEntity'),
    'InteractiveEntity.GetCaptive': ('bool GetCaptive()', 'InteractiveEntity'),
    'InteractiveEntity.IsCarrierUnit': ('bool IsCarrierUnit()', 'InteractiveEntity'),
    'InteractiveEntity.GetCarrierIndex': ('int GetCarrierIndex()', 'InteractiveEntity'),
    'InteractiveEntity.IsDriveMode': ('bool IsDriveMode()', 'InteractiveEntity'),
    'InteractiveEntity.SetAttackable': ('void SetAttackable(bool on)', 'InteractiveEntity'),
    'InteractiveEntity.IsAttackable': ('bool IsAttackable()', 'InteractiveEntity'),
    'InteractiveEntity.SetAttacking': ('void SetAttacking(bool on)', 'InteractiveEntity'),
    'InteractiveEntity.IsAttacking': ('bool IsAttacking()', 'InteractiveEntity'),
    'InteractiveEntity.CallForHelp': ('int CallForHelp(float radius)', 'InteractiveEntity'),
    'InteractiveEntity.IsActor': ('bool IsActor()', 'InteractiveEntity'),
    'InteractiveEntity.IsActorOnBoard': ('bool IsActorOnBoard()', 'InteractiveEntity'),
    'InteractiveEntity.LoadActor': ('void LoadActor()', 'InteractiveEntity'),
    'InteractiveEntity.DropActor': ('void DropActor()', 'InteractiveEntity'),
    'InteractiveEntity.DropOtherActor': ('bool DropOtherActor(GameEntity actor, float radius, float angle, int count)',
                                         'InteractiveEntity'),
    'InteractiveEntity.SelectForPlayer': ('void SelectForPlayer()', 'InteractiveEntity'),
    'InteractiveEntity.SelectAsPlayerActor': ('void SelectAsPlayerActor()', 'InteractiveEntity'),
    'InteractiveEntity.HasAssistAction': ('bool HasAssistAction()', 'InteractiveEntity'),
    'InteractiveEntity.SetActivationMessage': ('void SetActivationMessage(string text)', 'InteractiveEntity'),
    'InteractiveEntity.InvokeHackOfBuilding': ('int InvokeHackOfBuilding(InteractiveEntity building)',
                                               'InteractiveEntity'),
    'Animated.RotateToHAngle': ('void RotateToHAngle(float heading, float seconds)', 'Animated'),
    'Animated.IsRotating': ('bool IsRotating()', 'Animated'),
    'Animated.SetAnimSpeed': ('void SetAnimSpeed(float seconds)', 'Animated'),
    'Animated.SetAnimProgress': ('void SetAnimProgress(float position)', 'Animated'),
    'Animated.StartAnimForward': ('void StartAnimForward()', 'Animated'),
    'Animated.StartAnimBackward': ('void StartAnimBackward()', 'Animated'),
    'Animated.StopAnim': ('void StopAnim()', 'Animated'),
    'Animated.EnableAnimLoop': ('void EnableAnimLoop(bool on)', 'Animated'),
    'Door2.IsOpened': ('bool IsOpened()', 'Door2'),
    'Door2.IsLocked': ('bool IsLocked()', 'Door2'),
    'Door2.IsClosed': ('bool IsClosed()', 'Door2'),
    'Door2.Open': ('void Open()', 'Door2'),
    'Door2.Close': ('void Close()', 'Door2'),
    'Door2.Lock': ('void Lock()', 'Door2'),
    'Door2.Unlock': ('void Unlock()', 'Door2'),
    'Door2.AutoOpen': ('void AutoOpen(float seconds)', 'Door2'),
    'Door2.AutoClose': ('void AutoClose(float seconds)', 'Door2'),
    'ProjectileCaster.Start': ('void Start()', 'ProjectileCaster'),
    'ProjectileCaster.Stop': ('void Stop()', 'ProjectileCaster'),
    'ProjectileCaster.FireOnce': ('void FireOnce()', 'ProjectileCaster'),
    'ProjectileCaster.EmitOnceAt': ('void EmitOnceAt(vector point)', 'ProjectileCaster'),
    'Hangar.Deploy': ('void Deploy(int bay, int item)', 'Hangar'),
    'Hangar.Dock': ('void Dock(int bay, GameEntity unit)', 'Hangar'),
    'Hangar.IsEnabled': ('bool IsEnabled(int bay)', 'Hangar'),
    'Hangar.IsWorking': ('bool IsWorking()', 'Hangar'),
    'ScriptedEntity.EnableSubsidiaries': ('void EnableSubsidiaries()', 'ScriptedEntity'),
    'ScriptedEntity.DisableSubsidiaries': ('void DisableSubsidiaries()', 'ScriptedEntity'),
    'ScriptedEntity.AreSubsidiariesEnabled': ('bool AreSubsidiariesEnabled()', 'ScriptedEntity'),
    'IslandModel.ForceType': ('void ForceType(int type)', 'IslandModel'),
    'IslandModel.GetType': ('int GetType()', 'IslandModel'),
    'IslandModel.SetType': ('void SetType(int type)', 'IslandModel'),
    'IslandModel.GetArea': ('int GetArea()', 'IslandModel'),
    'IslandModel.GetVisitedCount': ('int GetVisitedCount()', 'IslandModel'),
    'IslandModel.AssignToPlayer': ('void AssignToPlayer(VHPlayer player)', 'IslandModel'),
    'IslandModel.GetPlayer': ('VHPlayer GetPlayer()', 'GameEntity'),
    'IslandModel.GetNeighbors': ('int GetNeighbors(out IslandModel islands[])', 'IslandModel'),
    'IslandModel.GetConnectedNeighbors': ('int GetConnectedNeighbors(out IslandModel islands[])', 'IslandModel'),
    'IslandModel.EnableInGame': ('void EnableInGame(bool on)', 'IslandModel'),
    'IslandModel.IsEnabledInGame': ('bool IsEnabledInGame()', 'IslandModel'),
    'IslandModel.EnableOnMap': ('void EnableOnMap(bool on)', 'IslandModel'),
    'IslandModel.IsEnabledOnMap': ('bool IsEnabledOnMap()', 'IslandModel'),
    'IslandModel.OnConcealed': ('void OnConcealed()', 'IslandModel'),
    'IslandModel.IsEnabledForSail': ('bool IsEnabledForSail()', 'IslandModel'),
    'IslandModel.IsUnderAttack': ('bool IsUnderAttack()', 'IslandModel'),
    'IslandModel.IsConnected': ('bool IsConnected()', 'IslandModel'),
    'IslandModel.IsProducing': ('bool IsProducing()', 'IslandModel'),
    'IslandModel.IsConnectedToStockpile': ('bool IsConnectedToStockpile()', 'IslandModel'),
    'IslandModel.SetRepairRateMultiplier': ('void SetRepairRateMultiplier(float multiplier)', 'IslandModel'),
    'IslandModel.GetRepairRateMultiplier': ('float GetRepairRateMultiplier()', 'IslandModel'),
    'IslandModel.GetUniPostType': ('int GetUniPostType()', 'IslandModel'),
    'IslandModel.SetOwnershipMark': ('void SetOwnershipMark(float mark)', 'IslandModel'),
    'IslandModel.GetOwnershipMark': ('float GetOwnershipMark()', 'IslandModel'),
    'IslandModel.GetClimateType': ('int GetClimateType()', 'IslandModel'),
    'IslandModel.GetAreaSize': ('float GetAreaSize()', 'IslandModel'),
    'IslandModel.GetResourcesTotal': ('float GetResourcesTotal()', 'IslandModel'),
    'IslandModel.GetProductionTotal': ('float GetProductionTotal()', 'IslandModel'),
    'Projectile.SetTargetRepairZone': ('void SetTargetRepairZone(int zone)', 'Projectile'),
    'ProjectileRocket.GetPlayer': ('VHPlayer GetPlayer()', 'GameEntity'),
    'ProjectileDecoy.GetPlayer': ('VHPlayer GetPlayer()', 'GameEntity'),
    'Item.GetPlayer': ('VHPlayer GetPlayer()', 'GameEntity'),
    'Item.GetProjectileType': ('int GetProjectileType()', 'Item'),
    'Unit.Forsage': ('void Forsage(float amount)', 'Unit', 'ForsageScript'),
    'Unit.GetRemainingForsage': ('float GetRemainingForsage()', 'Unit'),
    'Unit.GoTo': ('void GoTo(vector position, int mode)', 'Unit'),
    'Unit.Wait': ('void Wait(float seconds, int mode)', 'Unit'),
    'Unit.Attack': ('void Attack(GameEntity target, int mode)', 'Unit'),
    'Unit.Assist': ('void Assist(GameEntity target, int mode)', 'Unit'),
    'Unit.Help': ('void Help(GameEntity target, int mode)', 'Unit'),
    'Unit.Dock': ('void Dock(int mode)', 'Unit'),
    'Unit.FollowRoute': ('void FollowRoute(string route, int mode, bool flag)', 'Unit'),
    'Unit.Follow': ('void Follow(GameEntity route, int mode)', 'Unit'),
    'Unit.FollowNoPathfinder': ('void FollowNoPathfinder(GameEntity route, int mode)', 'Unit'),
    'Unit.TurnAt': ('void TurnAt(vector position, int mode)', 'Unit'),
    'Unit.GetGroup': ('GroupEntity GetGroup()', 'Unit'),
    'Unit.CanMove': ('bool CanMove()', 'Unit'),
    'Unit.ClearPlan': ('void ClearPlan()', 'Unit'),
    'Unit.EnqueueUndock': ('void EnqueueUndock()', 'Unit'),
    'Unit.SuppressMotion': ('void SuppressMotion(bool on)', 'Unit'),
    'Unit.MotionSuppressed': ('bool MotionSuppressed()', 'Unit'),
    'Unit.IsDocking': ('bool IsDocking()', 'InteractiveEntity'),
    'Character.Footstep': ('void Footstep(int step)', 'Character'),
    'Character.SetLookTarget': ('void SetLookTarget(string target, bool turnBody, bool turnHead, bool instant)',
                                'Character'),
    'Character.CloseEyes': ('void CloseEyes(float time)', 'Character'),
    'Character.OpenEyes': ('void OpenEyes(float time)', 'Character'),
    'Character.PlayGesture': ('void PlayGesture(int gesture)', 'Character'),
    'Character.AILocked': ('bool AILocked()', 'Character'),
    'Character.CarefulMode': ('void CarefulMode(bool on)', 'Character'),
    'Character.DroidActivate': ('void DroidActivate()', 'Character'),
    'Character.DroidDeactivate': ('void DroidDeactivate()', 'Character'),
    'Character.SetOrientation': ('void SetOrientation(float yaw)', 'Character', 'SetOrientationScript'),
    'Character.OverrideNoMovement': ('void OverrideNoMovement(bool on)', 'Character'),
    'Character.OverrideNoShoot': ('void OverrideNoShoot(bool on)', 'Character'),
    'Character.OverrideNoRotate': ('void OverrideNoRotate(bool on)', 'Character'),
    'Character.SetAnimMode': ('void SetAnimMode(int mode)', 'Character'),
    'Character.GetAnimMode': ('int GetAnimMode()', 'Character'),
    'Aircraft.AutoAdjustFlightLevel': ('void AutoAdjustFlightLevel(bool on)', 'Aircraft'),
    'Rizir.EnableIdleHoover': ('void EnableIdleHoover(bool on)', 'Rizir'),
    'Rizir.DisableAnimator': ('void DisableAnimator(GameEntity entity)', 'Rizir'),
    'Rizir.GrabCargoInstant': ('void GrabCargoInstant(GameEntity cargo)', 'Rizir'),
    'Rizir.ReleaseCargo': ('void ReleaseCargo()', 'Rizir'),
    'Rizir.GoAndGrab': ('void GoAndGrab(GameEntity cargo, int mode)', 'Rizir'),
    'Carrier.GetDockedUnitCnt': ('bool GetDockedUnitCnt(int kind)', 'Carrier'),
    'Carrier.CanDeployUnits': ('bool CanDeployUnits()', 'Carrier'),
    'Carrier.AssemblyDeploy': ('int AssemblyDeploy(int slot)', 'Carrier', 'AssemblyDeployIndex'),
    'Carrier.InvokeStrategicAI': ('void InvokeStrategicAI()', 'Carrier'),
    'Carrier.DockToIsland': ('int DockToIsland(IslandModel island)', 'Carrier'),
    'Carrier.OnToDockPoint': ('int OnToDockPoint(IslandModel island)', 'Carrier'),
    'Carrier.LaunchAssault': ('void LaunchAssault()', 'Carrier'),
    'Carrier.IsAtHarbour': ('bool IsAtHarbour()', 'Carrier'),
    'Carrier.GetLocalRepairZone': ('InteractiveRepairZone GetLocalRepairZone(int index)', 'Carrier'),
    'Carrier.GetCarrierTelemetry': ('float GetCarrierTelemetry()', 'Carrier'),
    'Carrier.SetMinimalEngineRatio': ('void SetMinimalEngineRatio(float ratio)', 'Carrier'),
    'Carrier.DefenseDronesUndock': ('void DefenseDronesUndock()', 'Carrier'),
    'Carrier.DefenseDronesDock': ('void DefenseDronesDock()', 'Carrier'),
    'Carrier.LaunchDecoyFlare': ('void LaunchDecoyFlare()', 'Carrier'),
    'Carrier.LaunchHammerHead': ('void LaunchHammerHead()', 'Carrier'),
    'Carrier.DronesOut': ('bool DronesOut()', 'Carrier'),
    'Carrier.LaunchDrones': ('void LaunchDrones()', 'Carrier'),
    'CommandCenter.Build': ('void Build(GameEntity unit)', 'CommandCenter', 'BuildWith'),
    'CommandCenter.Hack': ('void Hack(GameEntity unit)', 'CommandCenter'),
    'CommandCenter.BuildByPlayer': ('void BuildByPlayer(VHPlayer player)', 'CommandCenter'),
    'CommandCenter.HackByPlayer': ('void HackByPlayer(VHPlayer player)', 'CommandCenter'),
    'SlotBuilding.Deploy': ('void Deploy(int bay, int item)', 'SlotBuilding'),
    'SlotBuilding.Dock': ('void Dock(int bay, GameEntity unit)', 'SlotBuilding'),
    'SlotBuilding.IsEnabled': ('bool IsEnabled(int bay)', 'SlotBuilding'),
    'SlotBuilding.IsWorking': ('bool IsWorking()', 'SlotBuilding'),
    'SlotBuilding.CauseMayhem': ('void CauseMayhem()', 'SlotBuilding'),
    'UniPost.GetOrder': ('int GetOrder()', 'UniPost'),
    'UniPost.IsPurposeComplemented': ('bool IsPurposeComplemented()', 'UniPost'),
    'UniPost.IsPurposeFailed': ('bool IsPurposeFailed()', 'UniPost'),
    'UniPost.IsUncovered': ('bool IsUncovered()', 'UniPost'),
    'UniPost.Uncover': ('void Uncover(bool on)', 'UniPost'),
    'UniPost.SetPurposeFlags': ('void SetPurposeFlags(int bits)', 'UniPost'),
    'UniPost.ClearPurposeFlags': ('void ClearPurposeFlags(int bits)', 'UniPost'),
    'Turret.GetIslandDefenseType': ('int GetIslandDefenseType()', 'Turret'),
    'Turret.GetIslandDefenseLevel': ('int GetIslandDefenseLevel()', 'Turret'),
    'Turret.SetIslandDefenseType': ('void SetIslandDefenseType(int type)', 'Turret'),
    'Turret.SetIslandDefenseLevel': ('void SetIslandDefenseLevel(int level)', 'Turret'),
}

# Members of the generated native classes: state that the linked accessors
# read and the small bodies of those accessors.
MEMBERS = {
    'IslandModel': '''    // The island the entity answers for (null: none; its natives then
    // answer 0, false or none and change nothing); the island learns of the
    // entity's end.
    ~IslandModel() override
    {
        if (m_island)
            m_island->ForgetEntity(this);
    }
    IslandFace* m_island = nullptr;
    int GetType() { return m_island ? m_island->GetType() : 0; }
    void SetType(int type)
    {
        if (m_island)
            m_island->SetType(type);
    }
    void ForceType(int type)
    {
        if (m_island)
            m_island->ForceType(type);
    }
    int GetArea() { return m_island ? m_island->GetArea() : -1; }
    qlr::Instance* GetPlayer() override { return m_island ? m_island->GetOwnerObject() : nullptr; }
    void AssignToPlayer(qlr::Instance* player)
    {
        if (m_island)
            m_island->AssignToPlayer(player);
    }
    // Script natives (out islands[]): the entities of the linked islands,
    // all or those of the same owner, as many as the array holds; the
    // result is the number stored.
    void GetNeighbors(qlr::IVariable** args, qlr::Variable* result) { AnswerNeighbors(args, result, false); }
    void GetConnectedNeighbors(qlr::IVariable** args, qlr::Variable* result) { AnswerNeighbors(args, result, true); }
    void AnswerNeighbors(qlr::IVariable** args, qlr::Variable* result, bool sameOwnerOnly)
    {
        ScriptInstanceArray::Answer(args, result,
                                    m_island ? m_island->GetNeighborObjects(sameOwnerOnly)
                                             : std::vector<qlr::Instance*>());
    }
    float GetAreaSize() { return m_island ? m_island->GetAreaSize() : 0.0f; }
    float GetResourcesTotal() { return m_island ? m_island->GetResourcesTotal() : 0.0f; }
    float GetProductionTotal() { return m_island ? m_island->GetProductionTotal() : 0.0f; }
    void OnConcealed()
    {
        if (m_island)
            m_island->OnConcealed();
    }
    bool IsConnectedToStockpile() { return m_island && m_island->IsConnectedToStockpile(); }
    int GetClimateType() { return m_island ? m_island->GetClimateType() : 0; }
    void EnableInGame(bool on)
    {
        if (m_island)
            m_island->SetEnabledInGame(on);
    }
    bool IsEnabledInGame() { return m_island && m_island->IsEnabledInGame(); }
    void EnableOnMap(bool on)
    {
        if (m_island)
            m_island->SetEnabledOnMap(on);
    }
    bool IsEnabledOnMap() { return m_island && m_island->IsEnabledOnMap(); }
    bool IsProducing() { return m_island && m_island->IsProducing(); }
    // Bits of the state byte: 4 for sail, 8 connected.
    int GetVisitedCount() { return m_visitedCount; }
    int GetUniPostType() { return m_uniPostType; }
    bool IsEnabledForSail() { return (m_islandState & 4u) != 0; }
    bool IsConnected() { return (m_islandState & 8u) != 0; }
    bool IsUnderAttack() { return m_underAttack; }
    void SetRepairRateMultiplier(float multiplier) { m_repairRate = multiplier; }
    float GetRepairRateMultiplier() { return m_repairRate; }
    void SetOwnershipMark(float mark) { m_ownershipMark = mark; }
    float GetOwnershipMark() { return m_ownershipMark; }
    int m_visitedCount = 0;
    int m_uniPostType = 0;
    std::uint8_t m_islandState = 0;
    bool m_underAttack = false;
    float m_repairRate = 1.0f;
    float m_ownershipMark = 0.0f;''',
    'HitDistort': '''    // The four state values, cleared at construction.
    std::uint32_t m_distortState[4] = {};''',
    'SModel': '''    // The definition keys this family's constructors read.
    static void RecordDefinitionKeys(const qlr::EntityDef* def)
    {
        static const char* const names[6] = {"model", "MatRemap", "physics", "noobstacle", "hidden", "translucent"};
        for (int k = 0; k < 6; ++k)
            s_keys[k] = KeyOf(def, names[k]);
    }
    static inline qlr::uint s_keys[6] = {qlr::EntityDef::NONE, qlr::EntityDef::NONE, qlr::EntityDef::NONE,
                                         qlr::EntityDef::NONE, qlr::EntityDef::NONE, qlr::EntityDef::NONE};''',
    'StaticModel': '''    // The definition key this class's constructor reads.
    static void RecordDefinitionKeys(const qlr::EntityDef* def) { s_separateNavKey = KeyOf(def, "SeparateNav"); }
    static inline qlr::uint s_separateNavKey = qlr::EntityDef::NONE;
    std::uint32_t m_navData = 0;''',
}

# Faces the stand-ins implement beside their parent.
FACES = {}

# Class objects of their own kind: a class's object template (its
# subclasses' objects derive from it). Every other class's is EntityClassOf.
CLASS_OBJECTS = {'Projectile': 'ProjectileClassOf', 'ProjectileBullet': 'StreamProjectileClassOf',
                 'ProjectileLaser': 'StreamProjectileClassOf'}

# Overrides of the interactive entity's class questions: the template list
# each building, unit and camera class answers, and what it is.
OVERRIDES = {
    'Roridu': ['int GetTemplateListId() override { return 1; }'],
}

HOOKS = {'GameEntity', 'InteractiveEntity', 'CPart', 'SModel', 'StaticModel'}

HEADER_NOTE = 'Written by scripts/gen_bridge.py from its table; do not edit.'


def check_table():
    names = [c[0] for c in CLASSES]
    assert len(names) == 127 and len(set(names)) == 127, 'the table holds 127 distinct entity classes'
    by_name = {c[0]: c for c in CLASSES}
    for name, parent, own, hook, _ in CLASSES:
        assert parent is None or parent in by_name, name
        # The family of a class is its own hook, or its parent's.
        expected = name if name in HOOKS else by_name[parent][3]
        assert hook == expected, (name, hook, expected)
    counts = sum(len(n[2].split()) for n in NATIVES)
    assert counts == 380, counts
    virtual = sum(w.endswith('*') for n in NATIVES for w in n[2].split())
    assert virtual == 68, virtual
    rows = sum(len(row_natives(c[0])) for c in CLASSES)
    assert rows == 380, rows
    for key, (decl, owner, *_) in LINKED.items():
        cls, native = key.split('.')
        assert any(n[0] == cls and native in n[2].replace('*', '').split() for n in NATIVES), key
        assert owner in by_name, key


def definition_order():
    """Parents before children, otherwise in table order."""
    done, order = set(), []
    by_name = {c[0]: c for c in CLASSES}

    def visit(name):
        if name in done:
            return
        parent = by_name[name][1]
        if parent:
            visit(parent)
        done.add(name)
        order.append(by_name[name])
    for c in CLASSES:
        visit(c[0])
    return order


def native_list(cls):
    for n in NATIVES:
        if n[0] == cls:
            return [(w.rstrip('*'), w.endswith('*')) for w in n[2].split()], n[1]
    return [], None


def row_natives(row):
    """The natives a row links: (script class, native) in order."""
    out = [(row, n) for n, _ in native_list(row)[0]]
    # Rows whose natives another row links, in part or whole.
    if row == 'CPart':
        out = [('CPart', 'EnableAIObstacle')]
    if row == 'ForceField':
        out = []
    for r, other, which in FOREIGN_LINKS:
        if r == row:
            names = which if which else [n for n, _ in native_list(other)[0]]
            out += [(other, n) for n in names]
    return out


def on_strategy_map(name):
    """Whether a class derives from a hand-written class of the strategy map,
    whose header the entities' stand-in table cannot include."""
    by_name = {c[0]: c for c in CLASSES}
    while name:
        if name in HAND_WRITTEN and HAND_WRITTEN[name].startswith('ZeveDed/StrategyMap/'):
            return True
        name = NATIVE_PARENTS.get(name, by_name[name][1]) if name in by_name else None
    return False


def standin_classes(lines, strategy_map):
    for name, parent, own, hook, subsystem in definition_order():
        if name in HAND_WRITTEN or on_strategy_map(name) != strategy_map:
            continue
        face = FACES.get(name)
        parent = NATIVE_PARENTS.get(name, parent)
        lines.append('class %s : public %s%s {' % (name, parent, ', public ' + face if face else ''))
        lines.append('public:')
        lines.append('    %s(const qlr::Class* cls, const qlr::EntitySource* source) : %s(cls, source) {}' %
                     (name, parent))
        lines += ['    ' + o for o in OVERRIDES.get(name, [])]
        body = MEMBERS.get(name)
        if body:
            lines.append(body)
        elif own:
            lines.append('    // What the real class adds to its parent.')
            lines.append('    std::uint32_t m_%sData = 0;' % (name[0].lower() + name[1:]))
        lines.append('};')
        lines.append('')


def strategy_map_standin_header():
    lines = ['// The native entity classes not built yet that derive from a class of the',
             '// strategic map: each has its parent chain and a native size of its own',
             '// where the real class adds data. ' + HEADER_NOTE,
             '#pragma once', '', '#include <cstdint>', '']
    headers = sorted({HAND_WRITTEN[c[1]] for c in CLASSES if c[0] not in HAND_WRITTEN and on_strategy_map(c[0])
                      and c[1] in HAND_WRITTEN})
    headers = sorted(set(headers) | {'ZeveDed/Entities/IslandFace.h'})
    lines += ['#include "%s"' % h for h in headers] + ['', 'namespace game {', '']
    standin_classes(lines, True)
    lines.append('} // namespace game')
    return '\n'.join(lines) + '\n'


def standin_header():
    lines = ['// The native entity classes of the parts of the game that are not built',
             '// yet: each has its parent chain, a native size of its own where the real',
             '// class adds data, the state its linked accessors read, and the default',
             '// operations of the roots. ' + HEADER_NOTE,
             '#pragma once', '', '#include <cstdint>', '#include <memory>', '#include <vector>', '',
             '#include "ZeveDed/Entities/CameraEffect.h"', '#include "ZeveDed/Entities/CameraSpriteRefract.h"',
             '#include "ZeveDed/Entities/Colorizable.h"',
             '#include "ZeveDed/Entities/GameEntity.h"', '#include "ZeveDed/Entities/NonInteractiveEntity.h"',
             '#include "ZeveDed/Entities/Buildings/Building.h"', '#include "ZeveDed/Entities/Parts/CPart.h"',
             '#include "ZeveDed/Entities/Items/Item.h"',
             '#include "ZeveDed/Entities/IslandFace.h"', '#include "ZeveDed/Entities/MarkerOwner.h"',
             '#include "ZeveDed/Entities/ScriptInstanceArray.h"',
             '#include "ZeveDed/Entities/NullObject.h"', '#include "ZeveDed/Entities/WayPointBase.h"',
             '#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"',
             '#include "ZeveDed/Entities/Interactive/Units/Unit.h"',
             '#include "ZeveDed/Entities/Interactive/Units/Vehicle.h"',
             '#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"',
             '#include "ZeveDed/Entities/Interactive/Units/Naval/NavalVehicle.h"',
             '#include "ZeveDed/Entities/Interactive/Units/Rizir.h"',
             '#include "ZeveDed/Entities/Interactive/Units/Drone.h"',
             '#include "ZeveDed/Entities/Interactive/Units/HangarBays.h"',
             '#include "ZeveDed/Entities/Interactive/Units/GroundVehicle.h"',
             '#include "ZeveDed/Entities/Projectiles/Projectile.h"', '', 'namespace game {', '']
    standin_classes(lines, False)
    lines.append('} // namespace game')
    return '\n'.join(lines) + '\n'


def bound_classes_header():
    lines = ['// The class objects of the bound entity classes, from their binding to the',
             '// end of the process (null before). ' + HEADER_NOTE,
             '#pragma once', '', 'namespace qlr {', 'class Class;', '}', '', 'namespace boundclass {', '']
    for name, *_ in CLASSES:
        if name not in NO_REFERENCE:
            lines.append('extern qlr::Class* %s;' % name)
    lines += ['', '} // namespace boundclass']
    return '\n'.join(lines) + '\n'


def binding_table_cpp():
    by_name = {c[0]: c for c in CLASSES}
    lines = ['// The binding table: the class-object type of every bound entity class, the',
             '// 128 rows in binding order and the natives each row links. ' + HEADER_NOTE,
             '#include "ZeveDed/Bridge/BindingTable.h"', '',
             '#include "ZeveDed/Bridge/BoundClasses.h"',
             '#include "ZeveDed/Bridge/EntityClassOf.h"',
             '#include "ZeveDed/Bridge/Generic.h"',
             '#include "ZeveDed/Bridge/ProjectileClassOf.h"',
             '#include "ZeveDed/Bridge/StreamProjectileClassOf.h"',
             '#include "ZeveDed/Bridge/func_terrain.h"',
             '#include "ZeveDed/Control/ActionCamera.h"',
             '#include "ZeveDed/Control/CameraController.h"',
             '#include "ZeveDed/Control/StrategyCamera.h"',
             '#include "ZeveDed/Cutscene/CutsceneActorPoint.h"',
             '#include "ZeveDed/Cutscene/CutscenePoint.h"',
             '#include "ZeveDed/Entities/Buildings/Building.h"',
             '#include "ZeveDed/Entities/CameraPoint.h"',
             '#include "ZeveDed/Entities/Buildings/CommandCenter.h"',
             '#include "ZeveDed/Entities/DockPoint.h"',
             '#include "ZeveDed/Entities/DummyPoint.h"',
             '#include "ZeveDed/Entities/ForceDamager.h"',
             '#include "ZeveDed/Entities/ForceField.h"',
             '#include "ZeveDed/Entities/FuncGroup.h"',
             '#include "ZeveDed/Entities/Interactive/Units/Characters/Character.h"',
             '#include "ZeveDed/Entities/KeyPoint.h"',
             '#include "ZeveDed/Entities/Route.h"',
             '#include "ZeveDed/Entities/RoutePoint.h"',
             '#include "ZeveDed/Entities/ScriptedEntity.h"',
             '#include "ZeveDed/Entities/ScriptedFSM.h"',
             '#include "ZeveDed/Entities/SoundPoint.h"',
             '#include "ZeveDed/Entities/Buildings/SlotBuilding.h"',
             '#include "ZeveDed/Entities/SpawnPoint.h"',
             '#include "ZeveDed/Entities/Buildings/UniPost.h"',
             '#include "ZeveDed/Entities/WayPoint.h"',
             '#include "ZeveDed/Entities/Interactive/Units/Naval/Barque.h"',
             '#include "ZeveDed/Entities/Interactive/Units/Turret.h"',
             '#include "ZeveDed/Entities/Projectiles/ProjectileDecoy.h"',
             '#include "ZeveDed/Entities/Interactive/Units/Roridu.h"',
             '#include "ZeveDed/Entities/Items/Weapon.h"',
             '#include "ZeveDed/Entities/Items/Gear.h"',
             '#include "ZeveDed/Entities/Items/RizirHook.h"',
             '#include "ZeveDed/Entities/Items/RoriduCapsule.h"',
             '#include "ZeveDed/Entities/Items/Shield.h"',
             '#include "ZeveDed/Entities/Parts/Activator.h"',
             '#include "ZeveDed/Entities/Parts/Animated.h"',
             '#include "ZeveDed/Entities/Parts/Component.h"',
             '#include "ZeveDed/Entities/Parts/Door2.h"',
             '#include "ZeveDed/Entities/Parts/Hangar.h"',
             '#include "ZeveDed/Entities/Parts/ProjectileCaster.h"',
             '#include "ZeveDed/Entities/Projectiles/ProjectileBullet.h"',
             '#include "ZeveDed/Entities/Projectiles/ProjectileLaser.h"',
             '#include "ZeveDed/Entities/Projectiles/ProjectileRocket.h"',
             '#include "ZeveDed/StrategyMap/StrategyGrid.h"',
             '#include "ZeveDed/IslandAI/AmbushBehavior.h"',
             '#include "ZeveDed/IslandAI/GuardBehavior.h"',
             '#include "ZeveDed/IslandAI/IslandAI.h"',
             '#include "ZeveDed/IslandAI/ReinforcementsBehavior.h"',
             '#include "ZeveDed/IslandAI/StrikeBackBehavior.h"',
             '#include "ZeveDed/IslandAI/GroupEntity.h"',
             '#include "ZeveDed/IslandAI/IslandTacticBinding.h"',
             '#include "ZeveDed/IslandAI/Trigger.h"',
             '#include "ZeveDed/StrategyMap/StrategyTelemetry.h"',
             '#include "ZeveDed/StrategyMap/CarrierTelemetry.h"',
             '#include "ZeveDed/StrategyMap/Exquisite.h"',
             '#include "ZeveDed/StrategyMap/IslandTelemetry.h"',
             '#include "ZeveDed/StrategyMap/StrategyArc.h"',
             '#include "ZeveDed/StrategyMap/StrategyLink.h"',
             '#include "ZeveDed/StrategyMap/StrategyPath.h"',
             '#include "ZeveDed/StrategyMap/StrategyRadarLine.h"',
             '#include "ZeveDed/StrategyMap/UnitTelemetry.h"',
             '#include "script/qlr_scriptmodule.h"',
             '#include "ZeveDed/Entities/StandIns/StandInEntities.h"',
             '#include "ZeveDed/StrategyMap/StandIns/StandInEntities.h"', '',
             'namespace boundclass {', '']
    for name, *_ in CLASSES:
        if name not in NO_REFERENCE:
            lines.append('qlr::Class* %s = nullptr;' % name)
    lines += ['', '} // namespace boundclass', '', 'namespace {', '',
              '// The class-object type of each class derives from its parent\'s.',
              'using GameEntityObject = GameEntityClass;']
    for name, parent, *_ in definition_order():
        if name == 'GameEntity':
            continue
        lines.append('using %sObject = %s<game::%s, %sObject>;' %
                     (name, CLASS_OBJECTS.get(name, 'EntityClassOf'), name, parent))
    lines.append('')
    # Link functions.
    for name, *_ in CLASSES:
        natives = row_natives(name)
        linked = [(c, n) for c, n in natives if '%s.%s' % (c, n) in LINKED]
        if not linked:
            continue
        lines.append('void Link%s(qlr::ScriptModule* module)' % name)
        lines.append('{')
        for cls, native in linked:
            # A third entry names a member of another name than the native.
            decl, owner, *member = LINKED['%s.%s' % (cls, native)]
            lines.append('    module->LinkMethod("%s", "%s", &game::%s::%s);' %
                         (cls, native, owner, member[0] if member else native))
        lines.append('}')
        lines.append('')
    lines.append('template <class Object> qlr::Class* Make(qlr::ScriptModule* module, const char* name, '
                 'qlr::Class* super)')
    lines.append('{')
    lines.append('    return new Object(module, name, Object::NATIVE_SIZE, super);')
    lines.append('}')
    lines.append('')
    lines.append('const BindingRow kRows[] = {')
    for name, *_ in CLASSES:
        ref = 'nullptr' if name in NO_REFERENCE else '&boundclass::%s' % name
        natives = row_natives(name)
        link = 'Link%s' % name if any('%s.%s' % (c, n) in LINKED for c, n in natives) else 'nullptr'
        lines.append('    {"%s", &Make<%sObject>, %s, %s},' % (name, name, ref, link))
    lines += ['};', '', '} // namespace', '',
              'const BindingRow* GetBindingRows(qlr::uint& count)', '{',
              '    count = static_cast<qlr::uint>(sizeof kRows / sizeof kRows[0]);', '    return kRows;', '}']
    return '\n'.join(lines) + '\n'


def script_declaration(decl):
    """The scripts have no bool: a bool is an int there."""
    import re
    return re.sub(r'\bbool\b', 'int', decl)


# The game object's natives, linked by the session (CGame::LinkNatives).
CGAME_NATIVES = [
    'bool EnableSaves(bool enable)', 'bool EnableEquipScreen(bool enable)', 'bool EnableRepairScreen(bool enable)',
    'bool EnableStatsScreen(bool enable)', 'bool EnableIslandPropertiesTab(bool enable)',
    'void SwitchToActionView()', 'void SetDayTime(float fraction)', 'float GetDayTime()',
    'float GetCampaignTime()', 'float GetCampaignDays()', 'bool IsGameOver()', 'float GetTimeWarp()',
    'bool IsTimeWarp()', 'bool TimeWarp(bool start)',
    'Objective CreateObjective(Objective parent, string title, string description, int status, bool optional, '
    'int number)',
    'void ControlModeFull()', 'void ControlModeCharacter()',
    'void ControlModeRizir()', 'void ControlModeRoridu()', 'void SetWorldNameMenu(string file)',
    'void SetWorldNameMap(string file)', 'void SetWorldBridge(string file)', 'bool CanExecuteThread()',
    'int GetNumEnabledIslands()', 'int ForceStandaloneIsland(string world)', 'void LoadCutScene(string world)',
    'void LoadCustomWorld(string world)', 'void LoadIslandWorld(string island)', 'void FadeIn(float duration)',
    'void FadeOut(float duration)', 'bool PlayMusic(string name, float fade, float time, bool loop)',
    'bool StopMusic(float fade)', 'bool IsAnyMusicPlaying()', 'void OnGameOver(float countdown, string name, bool credits)',
    'bool IsClient()', 'bool IsServer()', 'bool HasNetHost()', 'bool IsMapShown()', 'bool IsActionShown()',
    'bool IsLoadingGame()', 'void AutoSave(string name)',
    'void AddMessage(string text, int category, int flags, string s1, string s2, string s3, string s4)',
    'int ShowHint(string text, float duration, int flag)', 'float GetEnemyDamageMultiplier()',
    'float GetPlayerDamageMultiplier()', 'int GetSpawnLayer()', 'void SetMenuWeather(float weather)',
    'bool CheckIndoorState()',
    'VHPlayer GetPlayer(int index)', 'GameEntity GetCurrentUnit()', 'vector GetCurrentCoordinates()',
    'GameEntity GetCurrentCamera()', 'IslandModel GetIsland(int number)', 'IslandModel FindIslandByName(string name)',
    'CutscenePoint FindCutsceneByName(string name)', 'SpawnPoint GetSpawnPoint(int index)',
    'int GetSpawnPointCount()', 'void SetControlledPlayer(int index)',
    'bool HasDirectControl()', 'bool JoypadPreferred()', 'void CenterMapTo(GameEntity entity)',
    'void CenterMap(vector point)', 'int ChooseZoomLevel(int level)', 'void ShowPoI(bool show)',
    'bool HintIsVisible(int id)', 'void HideHint()', 'void ShowBlackScreen(int kind)',
    'void ForceScoreBoard(bool on)', 'bool IsMusicPlaying(string name)', 'bool DialogIsPlaying(int id)',
    'void StopDialog(int id)', 'bool IsCutscenePlaying(int id)', 'bool IsCarrierCutscenePlaying(int id)',
    'bool InCutscene()', 'int PlayCarrierCutscene(string point, string file, bool ingame, string commandLine)',
    'int PlayCutsceneOnPos(string file, vector position, int loopMode, bool option, bool ingame, vector angles)',
    'bool StopCutscene(int id)', 'void AddOverseer(GameEntity a, GameEntity b)',
    'void RemoveOverseer(GameEntity a, GameEntity b)',
    'void SavePersistentInt(int value)', 'void SavePersistentFloat(float value)', 'void SavePersistentBool(bool value)',
    'int LoadPersistentInt()', 'float LoadPersistentFloat()', 'bool LoadPersistentBool()',
    'string GetEntitySortForItem(int item)',
    'int ShowDialog(int id, string text, string caption, int kind, int a, int b, int c)',
    'int ShowMessageBox(int id, string text, string caption, int kind)',
    'CommandCenter GetCommandCenter()', 'SlotBuilding GetMainSlotBuilding()',
    'VHPlayer CreateNewPlayer(string name)', 'void EnableIslandsOnMap(bool enable)',
    'void SD_BeginMilitarySolutions()', 'void SD_BeginMilitaryNeeds()', 'void SD_BeginEmpireSolutions()',
    'void SD_BeginEmpireNeeds()', 'void SD_AddMilitarySolution(string text)', 'void SD_AddMilitaryNeed(string text)',
    'void SD_AddEmpireSolution(string text)', 'void SD_AddEmpireNeed(string text)',
    'void SD_SetMilitaryFinalSolution(string text)', 'void SD_SetEmpireFinalSolution(string text)',
    'void SD_SetBestTarget(int target)', 'void SD_SetAvoidCarrier(bool avoid)',
    'void SetSpawnLayer(int layer)', 'int CreateCampaignMenu()', 'void RemoveCampaignMenu()',
    'int AddDesignerMenu(string name, string action)', 'int AddDesignerCheat(string name, string action)',
    'bool IsDesignerCheat(string name)',
    'int GetIslandImportance(int island)', 'int GetIslandImportanceEx(int island, out float a, out float b)',
    'int GetBestIslandType(int island)', 'int GetIslandCapImportance(int island, VHPlayer player)',
    'int GetBestStockpile(VHPlayer player)', 'int GetMostImportantIslandToChange(VHPlayer player)',
    'int GetMinPathBetweenIslands(string a, string b)', 'vector Action2Strategy(vector position)',
    'vector Strategy2Action(vector position)', 'int GetNumIslands()', 'IslandModel GetCurrentIsland()',
    'bool SendCarrierToPosition(VHPlayer player, vector position, float heading)',
    'bool SendCarrierToIsland(VHPlayer player, int island)',
    'bool ShowMap()', 'bool ShowAction()',
    'bool ShowMainMenu()', 'bool HideMainMenu()',
    'int ShowHintEx(string text, string image, float duration, float width, string a1, string a2, string a3, string a4)',
    'bool SetBalloonTipText(string text, string a1, string a2, string a3, string a4)', 'int PlayDialog(string name, string text, int value)',
    'VHPlayer GetControlledPlayer()', 'void ArticleName(int item, out string name)',
    'void SpawnLayerName(int id, out string name)', 'float ArticlePrice(int item)', 'float GetWeaponPower(int item)',
    'void ClearIslandLinks()', 'void CreateIslandLink(string a, string b)', 'void AddMPMode(string name)',
    'void AddMPArena(string name, string world)', 'void PlayGameSound(GameEntity entity, string sound)',
    'void PlaySound(GameEntity entity, string sound)', 'int CheckCarrierPosition(vector from, vector to)',
    'void AddTactic(class tactics)',
]

# The free natives the session links beside the game object's
# (ScriptBinding::BindGameClasses); the others are declared by the base
# script itself.
SESSION_FUNCTIONS = [
    'void PlaySoundEx(int scene, _entity entity, hsoundset set, string name, int flags, float volume)',
]


# The player's natives, linked by its class object (VHPlayerClass::Bind).
PLAYER_NATIVES = [
    'int GetID()', 'string GetName()', '_entity GetActor()', '_entity GetCurrentUnit()',
    '_entity GetCarrier()', 'void SetSkill(float skill)', 'float GetSkill()', 'void SetBehavior(int behavior)',
    'int GetBehavior()', 'void SetUnitSkillScale(float scale)', 'void EnableCarrierManual(bool on)',
    'bool EnableCarrierRoaming(bool on)', 'bool EnableCarrierMaintenance(bool on)', 'bool EnableCarrierUnits(bool on)',
    'bool IsMaintenanceEnabled()', 'void EnableRepairs(bool on)', 'bool IsRepairEnabled()',
    'void EnableIslandUnitControl(bool on)', 'bool CanControlIslandUnits()', 'int GetUpgradeFlags()',
    'void SetUpgradeFlags(int mask)', 'void ClearUpgradeFlags(int mask)', 'void SetColors(int c0, int c1, int c2)',
    'int GetUnitCountMax(int kind)', 'int GetUnitCountCurrent(int kind)', 'int AddUnit(int kind)',
    'bool HasWingmans()', 'void SetStrategySpeedMultiplier(float multiplier)', 'void LoadAllCargo()',
    '_entity GetStockpile()', 'void SetStockpile(_entity island)', 'float GetDistanceToStockPile(vector position)',
    '_entity GetCurrentIsland()', 'bool IsCarrierAtCurrentIsland()', 'int AnyIslandChangingType()',
    'EntityBasic GetCarrierBasic()', 'EntityBasic GetAssembly(int slot)', 'int GetAssemblyIndex(EntityBasic record)',
    'int GetAssemblies(out EntityBasic records[])', 'void SetNextWaypoint(string name, _entity entity)',
    'void OverrideAssembly(_entity unit, int slot)', 'void SpawnBarque()', 'float EstimateBarqueArrivalTime()',
    'GameStorage GetCarrierStorage()', 'GameStorage GetStockpileStorage()', 'GameStorage GetBarqueStorage()',
    'GameProduction GetProduction()', 'void StockToCarrier()', 'void CreateStrategicAI(bool side)',
    'void SpawnCarrier(_entity island, _entity spawn, bool instant)', 'void RemoveCarrier()',
    'void CenterToCarrier()', 'void ClearWaypoint()', '_entity GetNextWaypoint()',
    'void SetTargetWaypoint(string name, _entity entity)', 'void ClearTarget()',
    # The side's "Player" of the AI scripts' module (a module below this
    # one), as any class.
    'class GetAI()',
]

# The storage's natives, linked by its class object (GameStorageClass::Bind).
STORAGE_NATIVES = [
    'int GetItemCount(int item)', 'int AddItem(int source, int item, int count)', 'int RemoveItem(int item, int count)',
    'int TransferItem(GameStorage source, int item, int count)', 'void Plunder()', 'int GetCardinality()',
    'bool CheckItemSpace(int item, int count)',
]

# The production's natives, linked by its class object
# (GameProductionClass::Bind).
PRODUCTION_NATIVES = [
    'void EnableAll(bool on)', 'void Enable(int item)', 'void Disable(int item)', 'void EnableWork(bool on)',
    'void EnableSupplies(bool on)', 'bool IsWorking()', 'bool IsSuppliesEnabled()', 'bool IsEnabled(int item)',
    'void Start(int item, int count)', 'void Cancel(int item, int count)', 'void IncreaseResources(float amount)',
    'void DecreaseResources(float amount)', 'void SetResourcesLimit(float limit)', 'float GetResourcesLimit()',
    'void SetProductionScale(float scale)', 'void SetStockpileScale(float scale)', 'void SetMiningScale(float scale)',
    'float GetResources()', 'int CurrentProductionCount(int item)', 'GameProductionItem GetItem(int item)',
    'float GetProduction()', 'float GetIncomeTotal()', 'float GetIncomeConnected()',
]

# The production item's natives, linked by its class object
# (GameProductionItemClass::Bind).
PRODUCTION_ITEM_NATIVES = [
    'float GetProductionTimeOriginal()', 'float GetProductionValue()', 'string GetName()', 'float GetWeight()',
    'int GetMaxCarrier()', 'int GetMaxBarque()', 'int GetMaxStockpile()', 'float GetAttackAA()',
    'float GetAttackAT()', 'float GetAttackAL()', 'float GetDefense()', 'float GetSupport()', 'float GetTechLevel()',
]


# The unit record's natives, linked by its class object
# (EntityBasicClass::Bind).
ENTITYBASIC_NATIVES = [
    'float GetHealth()', '_entity GetEntity()', 'bool IsDeployable()', 'void RequestDeploy()', 'bool IsDummy()',
    'bool IsDestroyed()', 'bool IsActive()', 'bool IsFullyDeployed()', 'void SetHealth(float health)',
    'float GetFuel()', 'int GetSlot()', 'bool IsRizir()', 'bool IsRoridu()', 'bool IsTurret()',
    'vector GetCenter()', 'VHPlayer GetPlayer()', 'int GetEquipment(int index)', 'int GetEquipmentCount()',
    'void ClearAllEquipmentGeneric()', 'void InstantDeploy(vector point, float heading)',
    'void Stop(bool force)', 'bool IsCruising()', 'void InstantDock()', 'void Destroy()',
    'float CalculateTravelDistance()', 'bool IsDocked(_entity island)',
    'void SetEquipment(int item)', 'void SetEquipmentForce(int item)', 'void SafeSetEquipment(int item)',
    'void SafeClearEquipment()', 'void SafeCommitEquipment()', 'void ClearAllEquipment()',
    'void GetEquipCombatStats(out float attackAir, out float attackGround, out float rizirDefence, '
    'out float defence, out float support, out float heal)',
]

# The unit randomizer's natives, linked by its class object
# (UnitRandomizerInstanceClass::Bind).
RANDOMIZER_NATIVES = ['int Spawn(int amount)', 'int GetRemainingForce()']

# The AI object's natives, linked by its class object (AIObjectClass::Bind),
# then the accessors of the object and its handler (AIObjectNatives::Link;
# PlanAction, which takes the AI scripts' actions, ainatives::LinkObjectPlanning).
AIOBJECT_NATIVES = [
    'float GetRelHealth()', 'VHPlayer GetPlayer()',
    'int GetType()', '_entity GetEntity()', 'bool IsAlive()', 'void ClearAllActions()', 'bool HasActions()',
    'void SetStance(int stance)', 'vector GetPosition()', 'float GetCoherency()',
    'void SetCombatBehavior(int behaviour)', 'void PlanAction(class action, bool append, bool replace)',
    # The targeting's, linked by the AI library's binding table
    # (ObjectTargetingNatives).
    'int GetWeaponCount()', 'class GetWeapon(int index)', 'int GetAttackers(out Object list[])',
    'int GetNumAttackers()', 'int GetRecentAttackers(out Object list[], float window)',
    'int GetFoes(out Object list[])', 'int GetAllies(out Object list[])', 'void SetAttackable(bool on)',
    'bool IsAttackable()', 'void SetAttacking(bool on)', 'bool IsAttacking()',
    'Object FindBestTarget(bool requireVisible, bool attackersOnly, float maxRange)',
    # The handler that orders the object and its unit's name, linked by the
    # AI library's binding table (ObjectHandleNatives).
    'ObjectHandlerBase GetHandler()', 'string GetName()',
    # Its sight and hit zones, linked by the AI library's binding table
    # (ObjectSightNatives).
    'bool IsTargetInLOS(Object target)', 'bool WillTargetBeInLOS(vector from, Object target)',
    'void ForceLoSUpdate(int what)', 'bool ForceHitZone(Object target, int zone)',
    'bool IsHitZoneActive(int zone)', 'int GetNumHitZones()', 'int GetDefaultHitZone()',
    'int PickHitZoneByProximity(vector point)', 'int FindHitZoneForHitAt(vector point)',
    'string GetHitZoneName(int zone)', 'vector GetHitZonePosition(int zone)',
    # Where it faces and how it moves, and its motion request, linked by
    # the AI library's binding table (ObjectMotionNatives).
    'vector GetOrientation()', 'vector GetUpVector()', 'vector GetRightVector()', 'vector GetVelocity()',
    'vector GetRealVelocity()', 'vector GetMotionDir()', 'float GetSpeed()', 'float GetMaxSpeed()',
    'void SetMotionTarget(vector point)', 'void SetMotionOrientation(vector orientation)',
    'void SetMotionAimTarget(vector point)', 'void SetMotionSpeed(float speed)', 'void SetMotionBehavior(int bits)',
    'void UsePath(bool use)', 'bool PointInActionRadius(vector point)',
    # How the collision monitor checks it, linked by the AI library's
    # binding table (ObjectCollisionNatives).
    'void EnableCollisionChecking(bool on)', 'void DisableCollisions(Object other)',
    'void ReenableCollisions(Object other)',
]

# The objective's natives, linked by its class object (ObjectiveClass::Bind).
OBJECTIVE_NATIVES = [
    'void SetStatus(int status)', 'void SetStatusRecursive(int status)', 'int GetStatus()',
    'void SetDescription(string text, string a, string b, string c, string d)', 'bool IsOptional()',
    'void AddSubObjective(Objective child)', 'bool SubObjectivesCompleted(bool countOptional)',
    'Objective GetParent()', 'string GetTitle()', 'void SetTitle(string title)',
]

# The repair system's and its zones' natives, linked by their class objects
# (RepairSystemClass::Bind, InteractiveRepairZoneClass::Bind).
REPAIR_SYSTEM_NATIVES = ['void EnableRepairs(bool on)', 'bool IsRepairEnabled()']
REPAIR_ZONE_NATIVES = [
    'int GetHitZoneCount()', 'vector GetHitZoneOrigin(int index)', 'vector GetCenter()',
    'float GetHitZoneHealth(int index)', '_entity GetHitZoneComponent(int index)', 'int GetNativeHitZone(int index)',
    'bool IsDestroyed()', 'float GetHealth()', 'void SetHealth(float health, bool announce)',
    'void SetDefaultPriority(int priority)', 'void SetPriority(int priority)', 'void EnableRepairs(bool on)',
    'bool IsRepairEnabled()',
]

# The tele-control's natives, linked by its class object
# (VHTeleControlClass::Bind).
TELECONTROL_NATIVES = [
    'void Assist()', 'void Emergency()', 'void Move()', 'void Attack(_entity target)', 'void Offensive()',
    'void Defensive()', 'void Hold()', 'void Continue()', 'bool HasDirectControl()', 'bool CanSwitchToMap()',
    'bool IsInMap()', 'bool IsInAction()', 'void Map()', 'void Action()', 'void ContextMenu(bool on)',
    'bool ContainAnnouncement(int a, int b)', 'void CancelAnnouncement(int a, int b)',
    'void CreateMultipleAnnouncement(int a, int b)', 'void AddAnnouncement(int kind, int id, string text, float idle)',
    'void AnnounceSingle(int id)',
]


# The session-level classes the session's registration binds
# (ScriptBinding::BindGameClasses), in binding order, with the subsystem
# that owns their natives; None names the free functions.
SESSION_NATIVES = [
    ('CustomGameObject', 17, 'GetOwner SetOwner'),
    ('VHAchievements', 17, 'Achieve IsAchieved IsHidden GetAchievementTitle GetAchievementDesc'),
    ('CGame', 18, 'AddMessage ShowMessageBox ShowDialog ShowMainMenu HideMainMenu ShowHint ShowHintEx HideHint '
     'HintIsVisible SetBalloonTipText PlayDialog StopDialog DialogIsPlaying PlayMusic StopMusic IsAnyMusicPlaying '
     'IsMusicPlaying GetCampaignTime GetCampaignDays GetPlayer IsClient IsServer CreateNewPlayer SetControlledPlayer '
     'GetControlledPlayer GetCurrentUnit GetCurrentCoordinates ShowMap ShowAction CenterMap CenterMapTo '
     'ChooseZoomLevel FindIslandByName GetIsland GetNumIslands GetNumEnabledIslands GetCurrentIsland '
     'GetMinPathBetweenIslands AddTactic FindCutsceneByName InCutscene IsCarrierCutscenePlaying IsCutscenePlaying '
     'PlayCarrierCutscene PlayCutsceneOnPos StopCutscene HasDirectControl LoadCustomWorld LoadCutScene '
     'LoadIslandWorld SwitchToActionView SetMenuWeather GetTimeWarp IsTimeWarp TimeWarp CreateObjective ArticleName '
     'SpawnLayerName ArticlePrice GetWeaponPower GetEntitySortForItem AutoSave ClearIslandLinks CreateIslandLink '
     'AddMPMode AddMPArena GetCommandCenter GetSpawnPointCount GetSpawnPoint ForceScoreBoard ForceStandaloneIsland '
     'EnableIslandsOnMap EnableSaves EnableEquipScreen EnableRepairScreen EnableStatsScreen EnableIslandPropertiesTab '
     'PlayGameSound PlaySound ControlModeFull ControlModeCharacter ControlModeRizir ControlModeRoridu OnGameOver '
     'IsGameOver JoypadPreferred GetIslandImportance GetIslandImportanceEx GetIslandCapImportance GetBestStockpile '
     'GetBestIslandType GetMostImportantIslandToChange AddOverseer RemoveOverseer SetWorldNameMenu SetWorldNameMap '
     'SetWorldBridge GetCurrentCamera GetPlayerDamageMultiplier GetEnemyDamageMultiplier SavePersistentInt '
     'LoadPersistentInt SavePersistentFloat LoadPersistentFloat SavePersistentBool LoadPersistentBool '
     'CheckIndoorState SD_BeginEmpireNeeds SD_AddEmpireNeed SD_BeginEmpireSolutions SD_AddEmpireSolution '
     'SD_SetEmpireFinalSolution SD_BeginMilitaryNeeds SD_AddMilitaryNeed SD_BeginMilitarySolutions '
     'SD_AddMilitarySolution SD_SetMilitaryFinalSolution SD_SetBestTarget SD_SetAvoidCarrier GetMainSlotBuilding '
     'FadeIn FadeOut ShowBlackScreen ShowPoI GetDayTime SetDayTime GetSpawnLayer SetSpawnLayer CanExecuteThread '
     'AddDesignerMenu AddDesignerCheat IsDesignerCheat CreateCampaignMenu RemoveCampaignMenu SendCarrierToIsland '
     'SendCarrierToPosition CheckCarrierPosition Action2Strategy Strategy2Action'),
    ('VHPlayer', 24, 'GetID GetAI GetName GetActor GetCarrier GetCurrentUnit IsCarrierAtCurrentIsland SpawnCarrier '
     'RemoveCarrier SpawnBarque SetColors AddUnit GetUnitCountCurrent GetUnitCountMax CreateStrategicAI '
     'GetDistanceToStockPile SetStockpile GetStockpile GetCurrentIsland LoadAllCargo GetStockpileStorage '
     'GetCarrierStorage GetBarqueStorage GetProduction CenterToCarrier ClearWaypoint ClearTarget SetNextWaypoint '
     'GetNextWaypoint SetTargetWaypoint GetAssembly GetAssemblyIndex SetSkill GetSkill SetBehavior GetBehavior '
     'OverrideAssembly EnableCarrierManual EnableCarrierRoaming EnableCarrierMaintenance EnableCarrierUnits '
     'GetUpgradeFlags SetUpgradeFlags ClearUpgradeFlags EnableRepairs IsRepairEnabled EnableIslandUnitControl '
     'CanControlIslandUnits IsMaintenanceEnabled SetUnitSkillScale StockToCarrier EstimateBarqueArrivalTime '
     'SetStrategySpeedMultiplier AnyIslandChangingType GetCarrierBasic GetAssemblies HasWingmans'),
    ('RepairSystem', 24, 'EnableRepairs IsRepairEnabled'),
    ('InteractiveRepairZone', 24, 'GetHitZoneCount GetHitZoneOrigin GetCenter GetHitZoneHealth GetHitZoneComponent '
     'GetNativeHitZone IsDestroyed GetHealth SetHealth SetDefaultPriority SetPriority EnableRepairs IsRepairEnabled'),
    ('ActionCamera', 25, 'GetCameraShield'),
    ('Objective', 24, 'SetStatus SetStatusRecursive GetStatus SetDescription IsOptional AddSubObjective '
     'SubObjectivesCompleted GetParent GetTitle SetTitle'),
    ('GameStorage', 24, 'GetItemCount AddItem RemoveItem TransferItem Plunder GetCardinality CheckItemSpace'),
    ('GameProduction', 24, 'EnableAll Enable Disable EnableWork EnableSupplies IsWorking IsSuppliesEnabled IsEnabled '
     'Start Cancel IncreaseResources DecreaseResources SetResourcesLimit GetResourcesLimit SetProductionScale '
     'SetStockpileScale SetMiningScale GetResources CurrentProductionCount GetItem GetProduction GetIncomeTotal '
     'GetIncomeConnected'),
    ('GameProductionItem', 24, 'GetProductionTimeOriginal GetProductionValue GetName GetWeight GetMaxCarrier '
     'GetMaxBarque GetMaxStockpile GetAttackAA GetAttackAT GetAttackAL GetDefense GetSupport GetTechLevel'),
    ('EntityBasic', 20, 'GetFuel GetHealth SetHealth GetSlot GetEntity IsDeployable RequestDeploy IsDummy '
     'IsDestroyed IsActive IsFullyDeployed ClearAllEquipment ClearAllEquipmentGeneric SafeSetEquipment '
     'SafeClearEquipment SafeCommitEquipment SetEquipment SetEquipmentForce GetEquipment GetEquipmentCount Destroy '
     'IsRizir IsRoridu IsTurret GetEquipCombatStats InstantDeploy InstantDock GetCenter GetPlayer '
     'CalculateTravelDistance IsDocked Stop IsCruising'),
    ('VHTeleControl', 20, 'Assist Emergency Move Attack Offensive Defensive Hold Continue HasDirectControl '
     'CanSwitchToMap IsInMap IsInAction Map Action ContextMenu ContainAnnouncement CancelAnnouncement '
     'CreateMultipleAnnouncement AddAnnouncement AnnounceSingle'),
    ('UnitRandomizerInstance', 20, 'Spawn GetRemainingForce'),
    (None, 17, 'BeginProfile EndProfile GetGame PlaySoundEx TestFunc AddSplashScreen AddSplashVideo '
     'AddCreditsTextLine AddCreditsImageLine AddCreditsSpaceLine net_msg net_kill'),
]

# The session-level natives linked so far (the others have no owner yet).
SESSION_LINKED = {
    'ActionCamera': 'GetCameraShield',
    'CustomGameObject': 'GetOwner SetOwner',
    'VHAchievements': 'Achieve IsAchieved IsHidden GetAchievementTitle GetAchievementDesc',
    None: 'BeginProfile EndProfile GetGame PlaySoundEx TestFunc AddSplashScreen AddSplashVideo AddCreditsTextLine '
          'AddCreditsImageLine AddCreditsSpaceLine net_msg net_kill',
}


def session_linked(cls):
    """CGame, VHPlayer, EntityBasic, Objective, the economy's classes and VHTeleControl: the names their
    declarations list."""
    import re
    if cls == 'CGame':
        return {re.search(r'(\w+)\(', d).group(1) for d in CGAME_NATIVES}
    if cls == 'VHPlayer':
        return {re.search(r'(\w+)\(', d).group(1) for d in PLAYER_NATIVES}
    if cls == 'EntityBasic':
        return {re.search(r'(\w+)\(', d).group(1) for d in ENTITYBASIC_NATIVES}
    if cls == 'Objective':
        return {re.search(r'(\w+)\(', d).group(1) for d in OBJECTIVE_NATIVES}
    if cls == 'GameStorage':
        return {re.search(r'(\w+)\(', d).group(1) for d in STORAGE_NATIVES}
    if cls == 'GameProduction':
        return {re.search(r'(\w+)\(', d).group(1) for d in PRODUCTION_NATIVES}
    if cls == 'GameProductionItem':
        return {re.search(r'(\w+)\(', d).group(1) for d in PRODUCTION_ITEM_NATIVES}
    if cls == 'VHTeleControl':
        return {re.search(r'(\w+)\(', d).group(1) for d in TELECONTROL_NATIVES}
    if cls == 'RepairSystem':
        return {re.search(r'(\w+)\(', d).group(1) for d in REPAIR_SYSTEM_NATIVES}
    if cls == 'InteractiveRepairZone':
        return {re.search(r'(\w+)\(', d).group(1) for d in REPAIR_ZONE_NATIVES}
    if cls == 'UnitRandomizerInstance':
        return {re.search(r'(\w+)\(', d).group(1) for d in RANDOMIZER_NATIVES}
    return set(SESSION_LINKED.get(cls, '').split())


def check_session_table():
    counts = {cls: len(names.split()) for cls, _, names in SESSION_NATIVES}
    assert counts['CGame'] == 139 and counts['VHPlayer'] == 57 and counts['EntityBasic'] == 33, counts
    assert counts['VHTeleControl'] == 20 and counts[None] == 12, counts
    assert sum(n for cls, n in counts.items() if cls) == 327, counts


def script_header():
    lines = ['// The game\'s native classes: the game object and the entity classes the',
             '// program binds, each with the natives the program links for it.',
             '// ' + HEADER_NOTE, '',
             '// A carrier\'s repair system and its repair zones.', 'class RepairSystem', '{']
    lines += ['    proto native %s;' % script_declaration(decl) for decl in REPAIR_SYSTEM_NATIVES]
    lines += ['}', '', 'class InteractiveRepairZone', '{']
    lines += ['    proto native %s;' % script_declaration(decl) for decl in REPAIR_ZONE_NATIVES]
    lines += ['}', '',
             '// The objects of the scripts that a world or the campaign keeps.',
             'class CustomGameObject', '{', '    proto native void SetOwner(int kind);',
             '    proto native int GetOwner();', '}', '',
             '// The sides and their unit records name each other.', 'class VHPlayer;', '',
             '// A side\'s store of items (the carrier\'s hold among them).', 'class GameStorage', '{']
    lines += ['    proto native %s;' % script_declaration(decl) for decl in STORAGE_NATIVES]
    lines += ['}', '', '// An item a side\'s production can make.', 'class GameProductionItem', '{']
    lines += ['    proto native %s;' % script_declaration(decl) for decl in PRODUCTION_ITEM_NATIVES]
    lines += ['}', '', '// A side\'s production: resources, items and the queue.', 'class GameProduction', '{']
    lines += ['    proto native %s;' % script_declaration(decl) for decl in PRODUCTION_NATIVES]
    lines += ['}', '',
             '// A unit\'s record among its player\'s assemblies.', 'class EntityBasic', '{']
    lines += ['    proto native %s;' % script_declaration(decl) for decl in ENTITYBASIC_NATIVES]
    lines += ['}', '', '// The sides of the game; the entity classes name them (the islands they',
              '// hand out and take are the entities of the class IslandModel).', 'class VHPlayer', '{']
    lines += ['    proto native %s;' % script_declaration(decl) for decl in PLAYER_NATIVES]
    lines += ['}', '', '// The handlers that order the AI objects.', 'class ObjectHandlerBase;', '',
              '// The AI object of an entity.', 'class Object', '{']
    lines += ['    proto native %s;' % script_declaration(decl) for decl in AIOBJECT_NATIVES]
    lines += ['}', '']
    lines += ['// A mission goal with its tree of sub-objectives; the game object makes', '// them.',
              'class Objective', '{']
    lines += ['    proto native %s;' % script_declaration(decl) for decl in OBJECTIVE_NATIVES]
    lines += ['}', '']
    lines += ['// The remote control of the controlled player\'s units; the game script\'s',
              '// tele-control object extends it.', 'class VHTeleControl', '{']
    lines += ['    proto native %s;' % script_declaration(decl) for decl in TELECONTROL_NATIVES]
    lines += ['}', '']
    lines += ['// A force of the island defence that the unit randomizer turns into', '// units.',
              'class UnitRandomizerInstance', '{']
    lines += ['    proto native %s;' % script_declaration(decl) for decl in RANDOMIZER_NATIVES]
    lines += ['}', '']
    for name, parent, *_ in definition_order():
        base = parent if parent else '_entity'
        lines.append('class %s extends %s' % (name, base))
        lines.append('{')
        if name in ('InteractiveEntity', 'Component'):
            lines.append('    int LightColor;')
        # Linked by the session's registration (ScriptBinding).
        if name == 'ActionCamera':
            lines.append('    proto native CameraSpriteRefract GetCameraShield();')
        for native, _virtual in native_list(name)[0]:
            key = '%s.%s' % (name, native)
            if key in LINKED:
                lines.append('    proto native %s;' % script_declaration(LINKED[key][0]))
        lines.append('}')
        lines.append('')
    # After the entity classes, which its natives hand out.
    lines += ['class CGame', '{', '    void OnStart(int campaign)', '    {', '    }',
              '    void OnUpdate(float timeSlice)', '    {', '    }']
    lines += ['    proto native %s;' % script_declaration(decl) for decl in CGAME_NATIVES]
    lines += ['}', '', '// A sound set of the sound system, as the scripts hand one on.', 'typedef vobject hsoundset;', '']
    lines += ['proto native %s;' % script_declaration(decl) for decl in SESSION_FUNCTIONS]
    lines += ['']
    return '\n'.join(lines)


# The AI scripts' free natives, linked in the AI's module
# (ainatives::Link, src/ZeveDed/Bridge/AINatives.cpp).
AI_NATIVES = [
    'int DrawPoint(vector point, int colour, float size)',
    'int DrawLine(vector from, vector to, int colour, float size)',
    'vector FindClosestReachable(vector position, float radius, Object agent)',
    'bool CanPath(Object agent, vector target)',
    'RouteInst FindRouteByName(string name)',
    'UnitAction CreateAssistAction(Object object)',
    'UnitAction CreateHelpAction(Object object)',
    'UnitAction CreateAttackAction(Object object, int number)',
    'UnitAction CreateCarrierLandAction()',
    'UnitAction CreateMovementAction(vector point)',
    'UnitAction CreateIMovementAction(vector point)',
    'UnitAction CreateRouteFollowAction(RouteInst route, int forward, int flag, int startNode, int endNode)',
    'MultiObjectHandler CreateEmptyGroup()',
    'void ShowInGlobalWidget(MultiObjectHandler list)',
    'void WriteToUnitWidget(int unit, int line, int value)',
]

# The AI scripts' objects that those natives make or hand out (bound to
# native objects by ainatives::Link), with the natives each links.
AI_CLASSES = [
    ('UnitAction', 'An action for a unit\'s plan.', []),
    ('ObjectHandlerBase', 'The base of the AI\'s object handlers, through which the scripts order AI objects.', [
        'void PlanAction(class action, bool append, bool replace)', 'void ClearAllActions()', 'bool HasActions()',
        'ObjectHandlerBase GetTopParent()', 'int BuildObjectList(out Object list[])', 'void SetStance(int stance)',
        'void SetParent(ObjectHandlerBase parent)', 'vector GetPosition()', 'float GetCoherency()', 'int GetType()',
        'int GetAttackers(out Object list[])', 'int GetAllies(out Object list[])', 'int GetFoes(out Object list[])',
        'void SetCombatBehavior(int behaviour)', 'void RegisterDestroyCallback(class instance, string method)',
        'void RemoveAllCallbacks(class instance)',
    ]),
    ('SingleObjectHandler extends ObjectHandlerBase', 'The handler of one AI object and its plan.', []),
    ('MultiObjectHandler extends ObjectHandlerBase', 'A handler of handlers: its orders go to each of them.', []),
    ('SquadHandler extends MultiObjectHandler',
     'A multi-object handler whose members move in formation behind a leader.', [
        'bool Build(int formation)', 'void Disband()', 'void TempDisband()', 'void Regroup()', 'Object GetLeader()',
    ]),
    ('RouteNode', 'A node of a route: where it lies, the nodes before and after it, its route.', [
        'vector GetPosition()', 'RouteNode GetNextNode()', 'RouteNode GetPrevNode()', 'RouteInst GetParent()',
        'string GetName()',
    ]),
    ('RouteInst', 'A route made from a route of the world: its nodes and settings.', [
        'RouteNode GetFirstNode()', 'int GetCapacity()', 'int GetUnitFilter()', 'string GetName()',
        'int GetLength()',
    ]),
    ('WPInst', 'A waypoint made from a way point of the world.', [
        'vector GetPosition()', 'void Lock()', 'void Unlock()', 'bool ProvidesCover(vector point)',
        'bool IsGoodForSnipe(vector point)',
    ]),
    ('AIWeapon', 'The AI\'s record of a weapon an AI object carries.', [
        'Object GetParent()', 'int GetRemainingMagazineAmmo()', 'int GetRemainingBackupAmmo()',
        'int GetMagazineCapacity()', 'int GetBackupAmmoCapacity()', 'int GetAmmoType()', 'float GetCadence()',
        'int GetType()', 'float GetSpread()', 'float GetMinShootRange()', 'float GetMaxShootRange()',
        'float GetOptimalShootRange()', 'void EnableAutoFire(bool on)', 'void EnableFire()', 'bool CanFire()',
        'float ComputeRangeMod(Object target)', 'float GetTimeToHit(vector position)', 'bool HasLoS(Object target)',
    ]),
]

# Classes the AI classes name before they are declared.
AI_FORWARD_CLASSES = ['RouteInst']


def ai_natives_header():
    lines = ['// The natives of the AI scripts and the objects they make. ' + HEADER_NOTE, '']
    lines += ['class %s;' % name for name in AI_FORWARD_CLASSES] + ['']
    for name, note, natives in AI_CLASSES:
        lines += ['// ' + note, 'class %s' % name, '{']
        lines += ['    proto native %s;' % script_declaration(decl) for decl in natives]
        lines += ['}', '']
    lines += ['proto native %s;' % script_declaration(decl) for decl in AI_NATIVES]
    return '\n'.join(lines) + '\n'


# Why the natives of a subsystem stay unlinked: each subsystem with natives
# left open needs its line here, or the report fails.
OPEN_BECAUSE = {
    28: 'the game world, islands and effects have no building steps of their own: these natives are only '
        'named by the binding table, and most of their classes are still the generated ones of '
        'StandInEntities.h',
}


def unlinked_report():
    """The natives of the binding table left unlinked, by subsystem, each
    group with the reason it stays open; (text, whether every group has
    its reason)."""
    out = {}
    for cls, subsystem, text in NATIVES:
        for w in text.split():
            native = w.rstrip('*')
            if '%s.%s' % (cls, native) not in LINKED:
                out.setdefault(subsystem, []).append('%s.%s' % (cls, native))
    for cls, subsystem, text in SESSION_NATIVES:
        linked = session_linked(cls)
        for native in text.split():
            if native not in linked:
                out.setdefault(subsystem, []).append('%s.%s' % (cls, native) if cls else native)
    lines = []
    explained = True
    for subsystem in sorted(out):
        lines.append('subsystem %d (%d): %s' % (subsystem, len(out[subsystem]), ', '.join(out[subsystem])))
        because = OPEN_BECAUSE.get(subsystem)
        if because is None:
            explained = False
            because = 'no reason known: link them'
        lines.append('  open because %s' % because)
    if not out:
        lines.append('every native of the binding table is linked')
    return '\n'.join(lines) + '\n', explained


OUTPUTS = {
    'src/ZeveDed/Entities/StandIns/StandInEntities.h': standin_header,
    'src/ZeveDed/StrategyMap/StandIns/StandInEntities.h': strategy_map_standin_header,
    'src/ZeveDed/Bridge/BoundClasses.h': bound_classes_header,
    'src/ZeveDed/Bridge/BindingTable.cpp': binding_table_cpp,
    'data/scripts/gameclasses.h': script_header,
    'data/scripts/ainatives.h': ai_natives_header,
}


def main():
    check_table()
    check_session_table()
    if '--unlinked' in sys.argv:
        text, explained = unlinked_report()
        sys.stdout.write(text)
        return 0 if explained else 1
    return write_outputs(ROOT, [(path, make()) for path, make in OUTPUTS.items()])


if __name__ == '__main__':
    sys.exit(main())
