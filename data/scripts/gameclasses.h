// The game's native classes: the game object and the entity classes the
// program binds, each with the natives the program links for it.
// Written by scripts/gen_bridge.py from its table; do not edit.

// A carrier's repair system and its repair zones.
class RepairSystem
{
    proto native void EnableRepairs(int on);
    proto native int IsRepairEnabled();
}

class InteractiveRepairZone
{
    proto native int GetHitZoneCount();
    proto native vector GetHitZoneOrigin(int index);
    proto native vector GetCenter();
    proto native float GetHitZoneHealth(int index);
    proto native _entity GetHitZoneComponent(int index);
    proto native int GetNativeHitZone(int index);
    proto native int IsDestroyed();
    proto native float GetHealth();
    proto native void SetHealth(float health, int announce);
    proto native void SetDefaultPriority(int priority);
    proto native void SetPriority(int priority);
    proto native void EnableRepairs(int on);
    proto native int IsRepairEnabled();
}

// The objects of the scripts that a world or the campaign keeps.
class CustomGameObject
{
    proto native void SetOwner(int kind);
    proto native int GetOwner();
}

// The sides and their unit records name each other.
class VHPlayer;

// A side's store of items (the carrier's hold among them).
class GameStorage
{
    proto native int GetItemCount(int item);
    proto native int AddItem(int source, int item, int count);
    proto native int RemoveItem(int item, int count);
    proto native int TransferItem(GameStorage source, int item, int count);
    proto native void Plunder();
    proto native int GetCardinality();
    proto native int CheckItemSpace(int item, int count);
}

// An item a side's production can make.
class GameProductionItem
{
    proto native float GetProductionTimeOriginal();
    proto native float GetProductionValue();
    proto native string GetName();
    proto native float GetWeight();
    proto native int GetMaxCarrier();
    proto native int GetMaxBarque();
    proto native int GetMaxStockpile();
    proto native float GetAttackAA();
    proto native float GetAttackAT();
    proto native float GetAttackAL();
    proto native float GetDefense();
    proto native float GetSupport();
    proto native float GetTechLevel();
}

// A side's production: resources, items and the queue.
class GameProduction
{
    proto native void EnableAll(int on);
    proto native void Enable(int item);
    proto native void Disable(int item);
    proto native void EnableWork(int on);
    proto native void EnableSupplies(int on);
    proto native int IsWorking();
    proto native int IsSuppliesEnabled();
    proto native int IsEnabled(int item);
    proto native void Start(int item, int count);
    proto native void Cancel(int item, int count);
    proto native void IncreaseResources(float amount);
    proto native void DecreaseResources(float amount);
    proto native void SetResourcesLimit(float limit);
    proto native float GetResourcesLimit();
    proto native void SetProductionScale(float scale);
    proto native void SetStockpileScale(float scale);
    proto native void SetMiningScale(float scale);
    proto native float GetResources();
    proto native int CurrentProductionCount(int item);
    proto native GameProductionItem GetItem(int item);
    proto native float GetProduction();
    proto native float GetIncomeTotal();
    proto native float GetIncomeConnected();
}

// A unit's record among its player's assemblies.
class EntityBasic
{
    proto native float GetHealth();
    proto native _entity GetEntity();
    proto native int IsDeployable();
    proto native void RequestDeploy();
    proto native int IsDummy();
    proto native int IsDestroyed();
    proto native int IsActive();
    proto native int IsFullyDeployed();
    proto native void SetHealth(float health);
    proto native float GetFuel();
    proto native int GetSlot();
    proto native int IsRizir();
    proto native int IsRoridu();
    proto native int IsTurret();
    proto native vector GetCenter();
    proto native VHPlayer GetPlayer();
    proto native int GetEquipment(int index);
    proto native int GetEquipmentCount();
    proto native void ClearAllEquipmentGeneric();
    proto native void InstantDeploy(vector point, float heading);
    proto native void Stop(int force);
    proto native int IsCruising();
    proto native void InstantDock();
    proto native void Destroy();
    proto native float CalculateTravelDistance();
    proto native int IsDocked(_entity island);
    proto native void SetEquipment(int item);
    proto native void SetEquipmentForce(int item);
    proto native void SafeSetEquipment(int item);
    proto native void SafeClearEquipment();
    proto native void SafeCommitEquipment();
    proto native void ClearAllEquipment();
    proto native void GetEquipCombatStats(out float attackAir, out float attackGround, out float rizirDefence, out float defence, out float support, out float heal);
}

// The sides of the game; the entity classes name them (the islands they
// hand out and take are the entities of the class IslandModel).
class VHPlayer
{
    proto native int GetID();
    proto native string GetName();
    proto native _entity GetActor();
    proto native _entity GetCurrentUnit();
    proto native _entity GetCarrier();
    proto native void SetSkill(float skill);
    proto native float GetSkill();
    proto native void SetBehavior(int behavior);
    proto native int GetBehavior();
    proto native void SetUnitSkillScale(float scale);
    proto native void EnableCarrierManual(int on);
    proto native int EnableCarrierRoaming(int on);
    proto native int EnableCarrierMaintenance(int on);
    proto native int EnableCarrierUnits(int on);
    proto native int IsMaintenanceEnabled();
    proto native void EnableRepairs(int on);
    proto native int IsRepairEnabled();
    proto native void EnableIslandUnitControl(int on);
    proto native int CanControlIslandUnits();
    proto native int GetUpgradeFlags();
    proto native void SetUpgradeFlags(int mask);
    proto native void ClearUpgradeFlags(int mask);
    proto native void SetColors(int c0, int c1, int c2);
    proto native int GetUnitCountMax(int kind);
    proto native int GetUnitCountCurrent(int kind);
    proto native int AddUnit(int kind);
    proto native int HasWingmans();
    proto native void SetStrategySpeedMultiplier(float multiplier);
    proto native void LoadAllCargo();
    proto native _entity GetStockpile();
    proto native void SetStockpile(_entity island);
    proto native float GetDistanceToStockPile(vector position);
    proto native _entity GetCurrentIsland();
    proto native int IsCarrierAtCurrentIsland();
    proto native int AnyIslandChangingType();
    proto native EntityBasic GetCarrierBasic();
    proto native EntityBasic GetAssembly(int slot);
    proto native int GetAssemblyIndex(EntityBasic record);
    proto native int GetAssemblies(out EntityBasic records[]);
    proto native void SetNextWaypoint(string name, _entity entity);
    proto native void OverrideAssembly(_entity unit, int slot);
    proto native void SpawnBarque();
    proto native float EstimateBarqueArrivalTime();
    proto native GameStorage GetCarrierStorage();
    proto native GameStorage GetStockpileStorage();
    proto native GameStorage GetBarqueStorage();
    proto native GameProduction GetProduction();
    proto native void StockToCarrier();
    proto native void CreateStrategicAI(int side);
    proto native void SpawnCarrier(_entity island, _entity spawn, int instant);
    proto native void RemoveCarrier();
    proto native void CenterToCarrier();
    proto native void ClearWaypoint();
    proto native _entity GetNextWaypoint();
    proto native void SetTargetWaypoint(string name, _entity entity);
    proto native void ClearTarget();
    proto native class GetAI();
}

// The handlers that order the AI objects.
class ObjectHandlerBase;

// The AI object of an entity.
class Object
{
    proto native float GetRelHealth();
    proto native VHPlayer GetPlayer();
    proto native int GetType();
    proto native _entity GetEntity();
    proto native int IsAlive();
    proto native void ClearAllActions();
    proto native int HasActions();
    proto native void SetStance(int stance);
    proto native vector GetPosition();
    proto native float GetCoherency();
    proto native void SetCombatBehavior(int behaviour);
    proto native void PlanAction(class action, int append, int replace);
    proto native int GetWeaponCount();
    proto native class GetWeapon(int index);
    proto native int GetAttackers(out Object list[]);
    proto native int GetNumAttackers();
    proto native int GetRecentAttackers(out Object list[], float window);
    proto native int GetFoes(out Object list[]);
    proto native int GetAllies(out Object list[]);
    proto native void SetAttackable(int on);
    proto native int IsAttackable();
    proto native void SetAttacking(int on);
    proto native int IsAttacking();
    proto native Object FindBestTarget(int requireVisible, int attackersOnly, float maxRange);
    proto native ObjectHandlerBase GetHandler();
    proto native string GetName();
    proto native int IsTargetInLOS(Object target);
    proto native int WillTargetBeInLOS(vector from, Object target);
    proto native void ForceLoSUpdate(int what);
    proto native int ForceHitZone(Object target, int zone);
    proto native int IsHitZoneActive(int zone);
    proto native int GetNumHitZones();
    proto native int GetDefaultHitZone();
    proto native int PickHitZoneByProximity(vector point);
    proto native int FindHitZoneForHitAt(vector point);
    proto native string GetHitZoneName(int zone);
    proto native vector GetHitZonePosition(int zone);
    proto native vector GetOrientation();
    proto native vector GetUpVector();
    proto native vector GetRightVector();
    proto native vector GetVelocity();
    proto native vector GetRealVelocity();
    proto native vector GetMotionDir();
    proto native float GetSpeed();
    proto native float GetMaxSpeed();
    proto native void SetMotionTarget(vector point);
    proto native void SetMotionOrientation(vector orientation);
    proto native void SetMotionAimTarget(vector point);
    proto native void SetMotionSpeed(float speed);
    proto native void SetMotionBehavior(int bits);
    proto native void UsePath(int use);
    proto native int PointInActionRadius(vector point);
    proto native void EnableCollisionChecking(int on);
    proto native void DisableCollisions(Object other);
    proto native void ReenableCollisions(Object other);
}

// A mission goal with its tree of sub-objectives; the game object makes
// them.
class Objective
{
    proto native void SetStatus(int status);
    proto native void SetStatusRecursive(int status);
    proto native int GetStatus();
    proto native void SetDescription(string text, string a, string b, string c, string d);
    proto native int IsOptional();
    proto native void AddSubObjective(Objective child);
    proto native int SubObjectivesCompleted(int countOptional);
    proto native Objective GetParent();
    proto native string GetTitle();
    proto native void SetTitle(string title);
}

// The remote control of the controlled player's units; the game script's
// tele-control object extends it.
class VHTeleControl
{
    proto native void Assist();
    proto native void Emergency();
    proto native void Move();
    proto native void Attack(_entity target);
    proto native void Offensive();
    proto native void Defensive();
    proto native void Hold();
    proto native void Continue();
    proto native int HasDirectControl();
    proto native int CanSwitchToMap();
    proto native int IsInMap();
    proto native int IsInAction();
    proto native void Map();
    proto native void Action();
    proto native void ContextMenu(int on);
    proto native int ContainAnnouncement(int a, int b);
    proto native void CancelAnnouncement(int a, int b);
    proto native void CreateMultipleAnnouncement(int a, int b);
    proto native void AddAnnouncement(int kind, int id, string text, float idle);
    proto native void AnnounceSingle(int id);
}

// A force of the island defence that the unit randomizer turns into
// units.
class UnitRandomizerInstance
{
    proto native int Spawn(int amount);
    proto native int GetRemainingForce();
}

class GameEntity extends _entity
{
    proto native vector GetPosition();
    proto native void SetPosition(vector position);
    proto native vector GetLocalPos(vector point);
    proto native vector GetGlobalPos(vector point);
    proto native vector GetOrientation();
    proto native void SetOrientation(vector angles);
    proto native float GetHOrientation();
    proto native VHPlayer GetPlayer();
    proto native void ForcePlayer(VHPlayer player);
    proto native void SetPlayer(VHPlayer player);
    proto native float GetAbsHealth();
    proto native float GetHealth();
    proto native float GetFuel();
    proto native int Damage(float amount, GameEntity source);
    proto native void Heal(float amount);
    proto native void DisableUse();
    proto native void EnableUse();
    proto native int IsUseEnabled();
    proto native void SetUsableByEnemy(int usable);
    proto native int IsUsableByEnemy();
    proto native void Say(string name, float value);
    proto native vector GetStrategyPos();
    proto native int PlayGameSound(string name);
    proto native void EnableComplex();
    proto native void DisableComplex();
    proto native void EnableShow();
    proto native void DisableShow();
    proto native int IsComplexlyDisabled();
    proto native void Destroy();
    proto native void ApplyImpulse(vector impulse);
    proto native void SetInvincibility(int on);
    proto native int GetInvincibility();
    proto native void EnablePhysics(int on);
    proto native void DebugMark();
    proto native void DebugMapMark(float x, float y);
    proto native string GetName();
    proto native void StartActivation(GameEntity activator);
    proto native void CancelActivation();
    proto native float GetActivationProgress();
    proto native void SetActivationTime(float seconds);
    proto native int IsCargo();
    proto native GameEntity GetCargoTransfer();
    proto native float GetMissionTime(float divisor);
    proto native float GetDistanceTo(GameEntity other);
}

class Decal extends GameEntity
{
}

class WorldLight extends GameEntity
{
}

class Light extends GameEntity
{
}

class StaticLight extends Light
{
}

class DynamicLight extends Light
{
}

class WindEmitor extends GameEntity
{
}

class NullObject extends GameEntity
{
}

class DummyPoint extends NullObject
{
}

class SpawnPoint extends NullObject
{
    proto native GameEntity SpawnUnit(VHPlayer player, int style);
    proto native GameEntity SpawnUnitAt(VHPlayer player, int style, vector position);
    proto native GameEntity SpawnDefault(VHPlayer player);
    proto native int GetDefaultStyle();
}

class WayPointBase extends NullObject
{
}

class WayPoint extends WayPointBase
{
}

class KeyPoint extends WayPointBase
{
    proto native void GetNeighbors(out KeyPoint neighbors[], out int count);
}

class RoutePointBase extends WayPointBase
{
}

class RoutePoint extends RoutePointBase
{
}

class Route extends RoutePointBase
{
}

class Trigger extends WayPointBase
{
    proto native void Activate();
    proto native void Deactivate();
    proto native int IsActive();
    proto native int GetUnitsInside(out GameEntity units[]);
    proto native int Inside(vector position);
}

class IslandAI extends WayPointBase
{
}

class IslandTactic extends WayPointBase
{
}

class GuardBehavior extends IslandTactic
{
}

class AmbushBehavior extends IslandTactic
{
}

class ReinforcementsBehavior extends IslandTactic
{
}

class StrikeBackBehavior extends IslandTactic
{
}

class IslandTacticBinding extends WayPointBase
{
}

class GroupEntity extends WayPointBase
{
    proto native void AddMember(GameEntity unit);
    proto native int BuildSquad(int formation);
    proto native int SetFormation(int formation);
    proto native void Disband();
    proto native void TempDisband();
    proto native void Regroup();
    proto native void EnableAI();
    proto native void DisableAI();
    proto native void SetStance(int stance);
    proto native void EnableBehavior(string name);
    proto native void ClearBehavior();
    proto native int GetNumMembers();
    proto native void Teleport(vector position, float value);
    proto native void GoTo(vector position, int mode);
    proto native void Wait(float seconds, int mode);
    proto native void FollowRoute(string route, int flag, int mode);
    proto native void Follow(GameEntity route, int mode);
    proto native void Attack(GameEntity target, int mode);
    proto native void Assist(GameEntity target, int mode);
    proto native void ClearPlan();
    proto native int PlanEmpty();
}

class SoundAncestor extends NullObject
{
}

class SoundPoint extends SoundAncestor
{
    proto native int IsPlayingLoop();
}

class SoundAmbient extends SoundAncestor
{
}

class DockPoint extends NullObject
{
}

class InteractiveEntity extends GameEntity
{
    int LightColor;
    proto native Object GetAI();
    proto native void EnableAI();
    proto native void DisableAI();
    proto native void PlanSuspend();
    proto native void PlanClear();
    proto native void PlanEnable();
    proto native int HasPlan();
    proto native int IsPlanSuspended();
    proto native void SetStance(int stance);
    proto native int GetStance();
    proto native void EnableBehavior(string name);
    proto native void ClearBehavior();
    proto native void EquipStyle(int style);
    proto native void ChangeEntityStyle();
    proto native void AddEquipment(int item);
    proto native void ClearEquipment(int item);
    proto native void EnableItems();
    proto native void EnableMaterialRemap();
    proto native void OnExternUse(GameEntity user);
    proto native int IsWingman();
    proto native int IsActor();
    proto native int IsActorOnBoard();
    proto native void LoadActor();
    proto native void DropActor();
    proto native int DropOtherActor(GameEntity actor, float radius, float angle, int count);
    proto native int IsSelected();
    proto native void SelectForPlayer();
    proto native void SelectAsPlayerActor();
    proto native RepairSystem GetRepairSystem();
    proto native void Teleport(vector position, float yaw);
    proto native void TeleportToEntity(GameEntity entity);
    proto native void SetCaptive(int on);
    proto native int GetCaptive();
    proto native int IsCarrierUnit();
    proto native int GetCarrierIndex();
    proto native int IsDriveMode();
    proto native int GetAttackType();
    proto native int GetAttackPower();
    proto native float GetDefense();
    proto native float GetSupportUtility();
    proto native void SetAttackable(int on);
    proto native int IsAttackable();
    proto native void SetAttacking(int on);
    proto native int IsAttacking();
    proto native int IsDocked();
    proto native void ProcessDock();
    proto native void ProcessUndock();
    proto native void AutoPilot(int on);
    proto native void SetShieldHealth(float value);
    proto native void SetShieldShutdownTime(float seconds);
    proto native void SetShieldRechargeTime(float seconds);
    proto native void SetShieldRechargeCount(float value);
    proto native void SetShieldEventIdle(float seconds);
    proto native void UseItem(int item);
    proto native int HasEquip(int item);
    proto native void EnableHighBallistic(int on);
    proto native int HighBallisticEnabled();
    proto native int WasDiscovered();
    proto native int VisibleOnMap();
    proto native int VisibleOnRadar();
    proto native int VisibleOnHUD();
    proto native int IsCameraExterior();
    proto native void EnableCameraExterior(int enable);
    proto native int GetAmmo();
    proto native void AddAmmo(int count);
    proto native void SetFuel(float value);
    proto native float GetSkill();
    proto native void SetSkill(float value);
    proto native int CallForHelp(float radius);
    proto native int IsHealer();
    proto native EntityBasic GetAssembly();
    proto native void SetActivationMessage(string text);
    proto native int IsRepairRayReceiever();
    proto native void OnCustomCameraShake(string name, float strength);
    proto native GameEntity GetCurrentItem();
    proto native void ForceStartFire();
    proto native void ForceStopFire();
    proto native int IsIndoor();
    proto native int HasAssistAction();
    proto native GameEntity GetActivator();
    proto native GameEntity GetCargo();
    proto native int InvokeHackOfBuilding(InteractiveEntity building);
}

class NonInteractiveEntity extends GameEntity
{
}

class StrategyGrid extends NonInteractiveEntity
{
}

class Colorizable extends NonInteractiveEntity
{
}

class StrategyTelemetry extends Colorizable
{
}

class StrategyLink extends StrategyTelemetry
{
}

class StrategyPath extends Colorizable
{
}

class StrategyArc extends StrategyTelemetry
{
}

class StrategyRadarLine extends StrategyTelemetry
{
}

class CarrierTelemetry extends StrategyTelemetry
{
}

class IslandTelemetry extends StrategyTelemetry
{
}

class UnitTelemetry extends StrategyTelemetry
{
}

class CPart extends NonInteractiveEntity
{
    proto native void EnableAIObstacle(int on);
    proto native void EnableCammoRemap();
    proto native void DisableCammoRemap();
    proto native int IsCammoRemap();
    proto native void EnableContactEvent(int on);
}

class Component extends CPart
{
    int LightColor;
}

class Activator extends CPart
{
}

class ProjectileCaster extends CPart
{
    proto native void Start();
    proto native void Stop();
    proto native void FireOnce();
    proto native void EmitOnceAt(vector point);
}

class Hangar extends CPart
{
    proto native void Deploy(int bay, int item);
    proto native void Dock(int bay, GameEntity unit);
    proto native int IsEnabled(int bay);
    proto native int IsWorking();
}

class Animated extends CPart
{
    proto native void RotateToHAngle(float heading, float seconds);
    proto native int IsRotating();
    proto native void SetAnimSpeed(float seconds);
    proto native void SetAnimProgress(float position);
    proto native void StartAnimForward();
    proto native void StartAnimBackward();
    proto native void StopAnim();
    proto native void EnableAnimLoop(int on);
}

class Door2 extends CPart
{
    proto native void Open();
    proto native void Close();
    proto native void AutoOpen(float seconds);
    proto native void AutoClose(float seconds);
    proto native int IsOpened();
    proto native int IsLocked();
    proto native int IsClosed();
    proto native void Lock();
    proto native void Unlock();
}

class ConstructionShield extends CPart
{
}

class func_terrain extends NonInteractiveEntity
{
}

class FuncGroup extends GameEntity
{
}

class ScriptedEntity extends GameEntity
{
    proto native void EnableSubsidiaries();
    proto native void DisableSubsidiaries();
    proto native int AreSubsidiariesEnabled();
}

class ScriptedFSM extends GameEntity
{
}

class CutscenePoint extends NullObject
{
    proto native int Play();
    proto native int PlayIngame();
    proto native void Stop();
    proto native int IsPlaying();
    proto native int SetCameraTargetKey(int index, string target);
    proto native void SetDOFFocus(float focus, float time);
    proto native float GetDOFFocus();
    proto native void SetDOFPower(float value);
    proto native void SetSmartGammaMaterial(string name);
    proto native void SetSmartGammaLerp(float value);
    proto native void SetDOFNearPower(float value);
    proto native void SetDefaultDOFMaterial();
    proto native void SetDOFMaterial(string name);
    proto native void SetDefaultSSAOMaterial();
    proto native void SetSSAOMaterial(string name);
    proto native void SetDefaultFilmGrainMaterial();
    proto native void SetFilmGrainMaterial(string name);
    proto native void SetCameraNearPlane(float value);
    proto native void SetCameraFarPlane(float value);
}

class CutsceneActorPoint extends NullObject
{
}

class Exquisite extends Colorizable
{
}

class Sprite extends NonInteractiveEntity
{
}

class SpriteRefract extends NonInteractiveEntity
{
}

class SpriteRefractColor extends SpriteRefract
{
}

class ParticleAncestor extends NonInteractiveEntity
{
}

class ParticleEffect extends ParticleAncestor
{
}

class ParticleAmbient extends NonInteractiveEntity
{
}

class HitEffect extends ParticleAncestor
{
}

class HeatHaze extends NonInteractiveEntity
{
}

class CameraEffect extends NonInteractiveEntity
{
}

class CameraSpriteRefract extends NonInteractiveEntity
{
}

class HitDistort extends SpriteRefract
{
}

class SModel extends NonInteractiveEntity
{
}

class StaticModel extends SModel
{
}

class StaticModelNoObstacle extends SModel
{
}

class StaticExpletory extends SModel
{
}

class RModel extends SModel
{
}

class RepaintModel extends RModel
{
}

class Flag extends RModel
{
}

class StaticModelDisplay extends SModel
{
}

class ClothModel extends SModel
{
}

class SoundEnvironment extends NonInteractiveEntity
{
}

class StaticOccluder extends NonInteractiveEntity
{
}

class InteriorOccluder extends NonInteractiveEntity
{
}

class ForceAncestor extends SModel
{
}

class ForceField extends ForceAncestor
{
}

class ForceDamager extends ForceAncestor
{
}

class SuperEntity extends SModel
{
}

class CameraPoint extends NullObject
{
}

class TreeModel extends SModel
{
}

class BushModel extends SModel
{
}

class StaticVisualizer extends SModel
{
}

class WaterModel extends SModel
{
}

class IslandModel extends SModel
{
    proto native void ForceType(int type);
    proto native int GetType();
    proto native void SetType(int type);
    proto native int GetArea();
    proto native int GetVisitedCount();
    proto native void AssignToPlayer(VHPlayer player);
    proto native VHPlayer GetPlayer();
    proto native int GetNeighbors(out IslandModel islands[]);
    proto native int GetConnectedNeighbors(out IslandModel islands[]);
    proto native void EnableInGame(int on);
    proto native int IsEnabledInGame();
    proto native void EnableOnMap(int on);
    proto native int IsEnabledOnMap();
    proto native int IsEnabledForSail();
    proto native void OnConcealed();
    proto native int IsUnderAttack();
    proto native int IsConnected();
    proto native int IsProducing();
    proto native int IsConnectedToStockpile();
    proto native void SetRepairRateMultiplier(float multiplier);
    proto native float GetRepairRateMultiplier();
    proto native int GetUniPostType();
    proto native void SetOwnershipMark(float mark);
    proto native float GetOwnershipMark();
    proto native int GetClimateType();
    proto native float GetAreaSize();
    proto native float GetResourcesTotal();
    proto native float GetProductionTotal();
}

class Projectile extends NonInteractiveEntity
{
    proto native void SetTargetRepairZone(int zone);
}

class ProjectileRocket extends Projectile
{
    proto native VHPlayer GetPlayer();
}

class ProjectileLaser extends Projectile
{
}

class ProjectileBullet extends Projectile
{
}

class ProjectileTracer extends Projectile
{
}

class ProjectileDecoy extends Projectile
{
    proto native VHPlayer GetPlayer();
}

class Item extends CPart
{
    proto native VHPlayer GetPlayer();
    proto native int GetProjectileType();
}

class Weapon extends Item
{
}

class Shield extends Item
{
}

class GearAncestor extends Item
{
}

class Gear extends GearAncestor
{
}

class RizirHook extends GearAncestor
{
}

class RoriduCapsule extends GearAncestor
{
}

class Building extends InteractiveEntity
{
    proto native int IsConstructionSite();
    proto native void Build(VHPlayer player);
    proto native int GetBuildingType();
}

class Unit extends InteractiveEntity
{
    proto native void Forsage(float amount);
    proto native float GetRemainingForsage();
    proto native void GoTo(vector position, int mode);
    proto native void Wait(float seconds, int mode);
    proto native void Attack(GameEntity target, int mode);
    proto native void Assist(GameEntity target, int mode);
    proto native void Help(GameEntity target, int mode);
    proto native void Dock(int mode);
    proto native void FollowRoute(string route, int mode, int flag);
    proto native void Follow(GameEntity route, int mode);
    proto native void FollowNoPathfinder(GameEntity route, int mode);
    proto native void TurnAt(vector position, int mode);
    proto native GroupEntity GetGroup();
    proto native int CanMove();
    proto native void ClearPlan();
    proto native void EnqueueUndock();
    proto native void SuppressMotion(int on);
    proto native int MotionSuppressed();
    proto native int IsDocking();
}

class Character extends Unit
{
    proto native void Footstep(int step);
    proto native void SetLookTarget(string target, int turnBody, int turnHead, int instant);
    proto native void CloseEyes(float time);
    proto native void OpenEyes(float time);
    proto native void PlayGesture(int gesture);
    proto native int AILocked();
    proto native void CarefulMode(int on);
    proto native void DroidActivate();
    proto native void DroidDeactivate();
    proto native void SetOrientation(float yaw);
    proto native void OverrideNoMovement(int on);
    proto native void OverrideNoShoot(int on);
    proto native void OverrideNoRotate(int on);
    proto native void SetAnimMode(int mode);
    proto native int GetAnimMode();
}

class Vehicle extends Unit
{
}

class Aircraft extends Vehicle
{
    proto native void AutoAdjustFlightLevel(int on);
}

class GroundVehicle extends Vehicle
{
}

class NavalVehicle extends Vehicle
{
}

class DefenseUnit extends Vehicle
{
}

class AutonomousUnit extends Vehicle
{
}

class CommandCenter extends Building
{
    proto native void Build(GameEntity unit);
    proto native void Hack(GameEntity unit);
    proto native void BuildByPlayer(VHPlayer player);
    proto native void HackByPlayer(VHPlayer player);
}

class Generic extends Building
{
}

class SlotBuilding extends Building
{
    proto native void Deploy(int bay, int item);
    proto native void Dock(int bay, GameEntity unit);
    proto native int IsEnabled(int bay);
    proto native int IsWorking();
    proto native void CauseMayhem();
}

class UniPost extends Building
{
    proto native int GetOrder();
    proto native int IsPurposeComplemented();
    proto native int IsPurposeFailed();
    proto native int IsUncovered();
    proto native void Uncover(int on);
    proto native void SetPurposeFlags(int bits);
    proto native void ClearPurposeFlags(int bits);
}

class Rizir extends Aircraft
{
    proto native void EnableIdleHoover(int on);
    proto native void DisableAnimator(GameEntity entity);
    proto native void GrabCargoInstant(GameEntity cargo);
    proto native void ReleaseCargo();
    proto native void GoAndGrab(GameEntity cargo, int mode);
}

class Drone extends Aircraft
{
}

class Roridu extends GroundVehicle
{
}

class Carrier extends NavalVehicle
{
    proto native int GetDockedUnitCnt(int kind);
    proto native int CanDeployUnits();
    proto native int AssemblyDeploy(int slot);
    proto native void InvokeStrategicAI();
    proto native int DockToIsland(IslandModel island);
    proto native int OnToDockPoint(IslandModel island);
    proto native void LaunchAssault();
    proto native int IsAtHarbour();
    proto native InteractiveRepairZone GetLocalRepairZone(int index);
    proto native float GetCarrierTelemetry();
    proto native void DefenseDronesUndock();
    proto native void DefenseDronesDock();
    proto native void LaunchDecoyFlare();
    proto native void LaunchHammerHead();
    proto native int DronesOut();
    proto native void LaunchDrones();
    proto native void SetMinimalEngineRatio(float ratio);
}

class Barque extends NavalVehicle
{
}

class Turret extends DefenseUnit
{
    proto native int GetIslandDefenseType();
    proto native int GetIslandDefenseLevel();
    proto native void SetIslandDefenseType(int type);
    proto native void SetIslandDefenseLevel(int level);
}

class MirelkDisplay extends AutonomousUnit
{
}

class World extends GameEntity
{
}

class SeaBottom extends GameEntity
{
}

class CameraController extends InteractiveEntity
{
}

class ActionCamera extends CameraController
{
    proto native CameraSpriteRefract GetCameraShield();
}

class StrategyCamera extends CameraController
{
}

class CGame
{
    void OnStart(int campaign)
    {
    }
    void OnUpdate(float timeSlice)
    {
    }
    proto native int EnableSaves(int enable);
    proto native int EnableEquipScreen(int enable);
    proto native int EnableRepairScreen(int enable);
    proto native int EnableStatsScreen(int enable);
    proto native int EnableIslandPropertiesTab(int enable);
    proto native void SwitchToActionView();
    proto native void SetDayTime(float fraction);
    proto native float GetDayTime();
    proto native float GetCampaignTime();
    proto native float GetCampaignDays();
    proto native int IsGameOver();
    proto native float GetTimeWarp();
    proto native int IsTimeWarp();
    proto native int TimeWarp(int start);
    proto native Objective CreateObjective(Objective parent, string title, string description, int status, int optional, int number);
    proto native void ControlModeFull();
    proto native void ControlModeCharacter();
    proto native void ControlModeRizir();
    proto native void ControlModeRoridu();
    proto native void SetWorldNameMenu(string file);
    proto native void SetWorldNameMap(string file);
    proto native void SetWorldBridge(string file);
    proto native int CanExecuteThread();
    proto native int GetNumEnabledIslands();
    proto native int ForceStandaloneIsland(string world);
    proto native void LoadCutScene(string world);
    proto native void LoadCustomWorld(string world);
    proto native void LoadIslandWorld(string island);
    proto native void FadeIn(float duration);
    proto native void FadeOut(float duration);
    proto native int PlayMusic(string name, float fade, float time, int loop);
    proto native int StopMusic(float fade);
    proto native int IsAnyMusicPlaying();
    proto native void OnGameOver(float countdown, string name, int credits);
    proto native int IsClient();
    proto native int IsServer();
    proto native int HasNetHost();
    proto native int IsMapShown();
    proto native int IsActionShown();
    proto native int IsLoadingGame();
    proto native void AutoSave(string name);
    proto native void AddMessage(string text, int category, int flags, string s1, string s2, string s3, string s4);
    proto native int ShowHint(string text, float duration, int flag);
    proto native float GetEnemyDamageMultiplier();
    proto native float GetPlayerDamageMultiplier();
    proto native int GetSpawnLayer();
    proto native void SetMenuWeather(float weather);
    proto native int CheckIndoorState();
    proto native VHPlayer GetPlayer(int index);
    proto native GameEntity GetCurrentUnit();
    proto native vector GetCurrentCoordinates();
    proto native GameEntity GetCurrentCamera();
    proto native IslandModel GetIsland(int number);
    proto native IslandModel FindIslandByName(string name);
    proto native CutscenePoint FindCutsceneByName(string name);
    proto native SpawnPoint GetSpawnPoint(int index);
    proto native int GetSpawnPointCount();
    proto native void SetControlledPlayer(int index);
    proto native int HasDirectControl();
    proto native int JoypadPreferred();
    proto native void CenterMapTo(GameEntity entity);
    proto native void CenterMap(vector point);
    proto native int ChooseZoomLevel(int level);
    proto native void ShowPoI(int show);
    proto native int HintIsVisible(int id);
    proto native void HideHint();
    proto native void ShowBlackScreen(int kind);
    proto native void ForceScoreBoard(int on);
    proto native int IsMusicPlaying(string name);
    proto native int DialogIsPlaying(int id);
    proto native void StopDialog(int id);
    proto native int IsCutscenePlaying(int id);
    proto native int IsCarrierCutscenePlaying(int id);
    proto native int InCutscene();
    proto native int PlayCarrierCutscene(string point, string file, int ingame, string commandLine);
    proto native int PlayCutsceneOnPos(string file, vector position, int loopMode, int option, int ingame, vector angles);
    proto native int StopCutscene(int id);
    proto native void AddOverseer(GameEntity a, GameEntity b);
    proto native void RemoveOverseer(GameEntity a, GameEntity b);
    proto native void SavePersistentInt(int value);
    proto native void SavePersistentFloat(float value);
    proto native void SavePersistentBool(int value);
    proto native int LoadPersistentInt();
    proto native float LoadPersistentFloat();
    proto native int LoadPersistentBool();
    proto native string GetEntitySortForItem(int item);
    proto native int ShowDialog(int id, string text, string caption, int kind, int a, int b, int c);
    proto native int ShowMessageBox(int id, string text, string caption, int kind);
    proto native CommandCenter GetCommandCenter();
    proto native SlotBuilding GetMainSlotBuilding();
    proto native VHPlayer CreateNewPlayer(string name);
    proto native void EnableIslandsOnMap(int enable);
    proto native void SD_BeginMilitarySolutions();
    proto native void SD_BeginMilitaryNeeds();
    proto native void SD_BeginEmpireSolutions();
    proto native void SD_BeginEmpireNeeds();
    proto native void SD_AddMilitarySolution(string text);
    proto native void SD_AddMilitaryNeed(string text);
    proto native void SD_AddEmpireSolution(string text);
    proto native void SD_AddEmpireNeed(string text);
    proto native void SD_SetMilitaryFinalSolution(string text);
    proto native void SD_SetEmpireFinalSolution(string text);
    proto native void SD_SetBestTarget(int target);
    proto native void SD_SetAvoidCarrier(int avoid);
    proto native void SetSpawnLayer(int layer);
    proto native int CreateCampaignMenu();
    proto native void RemoveCampaignMenu();
    proto native int AddDesignerMenu(string name, string action);
    proto native int AddDesignerCheat(string name, string action);
    proto native int IsDesignerCheat(string name);
    proto native int GetIslandImportance(int island);
    proto native int GetIslandImportanceEx(int island, out float a, out float b);
    proto native int GetBestIslandType(int island);
    proto native int GetIslandCapImportance(int island, VHPlayer player);
    proto native int GetBestStockpile(VHPlayer player);
    proto native int GetMostImportantIslandToChange(VHPlayer player);
    proto native int GetMinPathBetweenIslands(string a, string b);
    proto native vector Action2Strategy(vector position);
    proto native vector Strategy2Action(vector position);
    proto native int GetNumIslands();
    proto native IslandModel GetCurrentIsland();
    proto native int SendCarrierToPosition(VHPlayer player, vector position, float heading);
    proto native int SendCarrierToIsland(VHPlayer player, int island);
    proto native int ShowMap();
    proto native int ShowAction();
    proto native int ShowMainMenu();
    proto native int HideMainMenu();
    proto native int ShowHintEx(string text, string image, float duration, float width, string a1, string a2, string a3, string a4);
    proto native int SetBalloonTipText(string text, string a1, string a2, string a3, string a4);
    proto native int PlayDialog(string name, string text, int value);
    proto native VHPlayer GetControlledPlayer();
    proto native void ArticleName(int item, out string name);
    proto native void SpawnLayerName(int id, out string name);
    proto native float ArticlePrice(int item);
    proto native float GetWeaponPower(int item);
    proto native void ClearIslandLinks();
    proto native void CreateIslandLink(string a, string b);
    proto native void AddMPMode(string name);
    proto native void AddMPArena(string name, string world);
    proto native void PlayGameSound(GameEntity entity, string sound);
    proto native void PlaySound(GameEntity entity, string sound);
    proto native int CheckCarrierPosition(vector from, vector to);
    proto native void AddTactic(class tactics);
}

// A sound set of the sound system, as the scripts hand one on.
typedef vobject hsoundset;

proto native void PlaySoundEx(int scene, _entity entity, hsoundset set, string name, int flags, float volume);
