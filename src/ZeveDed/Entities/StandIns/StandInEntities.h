// The native entity classes of the parts of the game that are not built
// yet: each has its parent chain, a native size of its own where the real
// class adds data, the state its linked accessors read, and the default
// operations of the roots. Written by scripts/gen_bridge.py from its table; do not edit.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ZeveDed/Entities/CameraEffect.h"
#include "ZeveDed/Entities/CameraSpriteRefract.h"
#include "ZeveDed/Entities/Colorizable.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/NonInteractiveEntity.h"
#include "ZeveDed/Entities/Buildings/Building.h"
#include "ZeveDed/Entities/Parts/CPart.h"
#include "ZeveDed/Entities/Items/Item.h"
#include "ZeveDed/Entities/IslandFace.h"
#include "ZeveDed/Entities/MarkerOwner.h"
#include "ZeveDed/Entities/ScriptInstanceArray.h"
#include "ZeveDed/Entities/NullObject.h"
#include "ZeveDed/Entities/WayPointBase.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/Interactive/Units/Vehicle.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/NavalVehicle.h"
#include "ZeveDed/Entities/Interactive/Units/Rizir.h"
#include "ZeveDed/Entities/Interactive/Units/Drone.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBays.h"
#include "ZeveDed/Entities/Interactive/Units/GroundVehicle.h"
#include "ZeveDed/Entities/Projectiles/Projectile.h"

namespace game {

class Decal : public GameEntity {
public:
    Decal(const qlr::Class* cls, const qlr::EntitySource* source) : GameEntity(cls, source) {}
    // What the real class adds to its parent.
    std::uint32_t m_decalData = 0;
};

class WorldLight : public GameEntity {
public:
    WorldLight(const qlr::Class* cls, const qlr::EntitySource* source) : GameEntity(cls, source) {}
    // What the real class adds to its parent.
    std::uint32_t m_worldLightData = 0;
};

class Light : public GameEntity {
public:
    Light(const qlr::Class* cls, const qlr::EntitySource* source) : GameEntity(cls, source) {}
    // What the real class adds to its parent.
    std::uint32_t m_lightData = 0;
};

class StaticLight : public Light {
public:
    StaticLight(const qlr::Class* cls, const qlr::EntitySource* source) : Light(cls, source) {}
    // What the real class adds to its parent.
    std::uint32_t m_staticLightData = 0;
};

class DynamicLight : public Light {
public:
    DynamicLight(const qlr::Class* cls, const qlr::EntitySource* source) : Light(cls, source) {}
    // What the real class adds to its parent.
    std::uint32_t m_dynamicLightData = 0;
};

class WindEmitor : public GameEntity {
public:
    WindEmitor(const qlr::Class* cls, const qlr::EntitySource* source) : GameEntity(cls, source) {}
    // What the real class adds to its parent.
    std::uint32_t m_windEmitorData = 0;
};

class SoundAncestor : public NullObject {
public:
    SoundAncestor(const qlr::Class* cls, const qlr::EntitySource* source) : NullObject(cls, source) {}
    // What the real class adds to its parent.
    std::uint32_t m_soundAncestorData = 0;
};

class SoundAmbient : public SoundAncestor {
public:
    SoundAmbient(const qlr::Class* cls, const qlr::EntitySource* source) : SoundAncestor(cls, source) {}
    // What the real class adds to its parent.
    std::uint32_t m_soundAmbientData = 0;
};

class ConstructionShield : public CPart {
public:
    ConstructionShield(const qlr::Class* cls, const qlr::EntitySource* source) : CPart(cls, source) {}
};

class Sprite : public NonInteractiveEntity {
public:
    Sprite(const qlr::Class* cls, const qlr::EntitySource* source) : NonInteractiveEntity(cls, source) {}
};

class SpriteRefract : public NonInteractiveEntity {
public:
    SpriteRefract(const qlr::Class* cls, const qlr::EntitySource* source) : NonInteractiveEntity(cls, source) {}
    // What the real class adds to its parent.
    std::uint32_t m_spriteRefractData = 0;
};

class SpriteRefractColor : public SpriteRefract {
public:
    SpriteRefractColor(const qlr::Class* cls, const qlr::EntitySource* source) : SpriteRefract(cls, source) {}
};

class ParticleAncestor : public NonInteractiveEntity {
public:
    ParticleAncestor(const qlr::Class* cls, const qlr::EntitySource* source) : NonInteractiveEntity(cls, source) {}
    // What the real class adds to its parent.
    std::uint32_t m_particleAncestorData = 0;
};

class ParticleEffect : public ParticleAncestor {
public:
    ParticleEffect(const qlr::Class* cls, const qlr::EntitySource* source) : ParticleAncestor(cls, source) {}
    // What the real class adds to its parent.
    std::uint32_t m_particleEffectData = 0;
};

class ParticleAmbient : public NonInteractiveEntity {
public:
    ParticleAmbient(const qlr::Class* cls, const qlr::EntitySource* source) : NonInteractiveEntity(cls, source) {}
    // What the real class adds to its parent.
    std::uint32_t m_particleAmbientData = 0;
};

class HitEffect : public ParticleAncestor {
public:
    HitEffect(const qlr::Class* cls, const qlr::EntitySource* source) : ParticleAncestor(cls, source) {}
    // What the real class adds to its parent.
    std::uint32_t m_hitEffectData = 0;
};

class HeatHaze : public NonInteractiveEntity {
public:
    HeatHaze(const qlr::Class* cls, const qlr::EntitySource* source) : NonInteractiveEntity(cls, source) {}
    // What the real class adds to its parent.
    std::uint32_t m_heatHazeData = 0;
};

class HitDistort : public SpriteRefract {
public:
    HitDistort(const qlr::Class* cls, const qlr::EntitySource* source) : SpriteRefract(cls, source) {}
    // The four state values, cleared at construction.
    std::uint32_t m_distortState[4] = {};
};

class SModel : public NonInteractiveEntity {
public:
    SModel(const qlr::Class* cls, const qlr::EntitySource* source) : NonInteractiveEntity(cls, source) {}
    // The definition keys this family's constructors read.
    static void RecordDefinitionKeys(const qlr::EntityDef* def)
    {
        static const char* const names[6] = {"model", "MatRemap", "physics", "noobstacle", "hidden", "translucent"};
        for (int k = 0; k < 6; ++k)
            s_keys[k] = KeyOf(def, names[k]);
    }
    static inline qlr::uint s_keys[6] = {qlr::EntityDef::NONE, qlr::EntityDef::NONE, qlr::EntityDef::NONE,
                                         qlr::EntityDef::NONE, qlr::EntityDef::NONE, qlr::EntityDef::NONE};
};

class StaticModel : public SModel {
public:
    StaticModel(const qlr::Class* cls, const qlr::EntitySource* source) : SModel(cls, source) {}
    // The definition key this class's constructor reads.
    static void RecordDefinitionKeys(const qlr::EntityDef* def) { s_separateNavKey = KeyOf(def, "SeparateNav"); }
    static inline qlr::uint s_separateNavKey = qlr::EntityDef::NONE;
    std::uint32_t m_navData = 0;
};

class StaticModelNoObstacle : public SModel {
public:
    StaticModelNoObstacle(const qlr::Class* cls, const qlr::EntitySource* source) : SModel(cls, source) {}
};

class StaticExpletory : public SModel {
public:
    StaticExpletory(const qlr::Class* cls, const qlr::EntitySource* source) : SModel(cls, source) {}
};

class RModel : public SModel {
public:
    RModel(const qlr::Class* cls, const qlr::EntitySource* source) : SModel(cls, source) {}
    // What the real class adds to its parent.
    std::uint32_t m_rModelData = 0;
};

class RepaintModel : public RModel {
public:
    RepaintModel(const qlr::Class* cls, const qlr::EntitySource* source) : RModel(cls, source) {}
};

class Flag : public RModel {
public:
    Flag(const qlr::Class* cls, const qlr::EntitySource* source) : RModel(cls, source) {}
    // What the real class adds to its parent.
    std::uint32_t m_flagData = 0;
};

class StaticModelDisplay : public SModel {
public:
    StaticModelDisplay(const qlr::Class* cls, const qlr::EntitySource* source) : SModel(cls, source) {}
    // What the real class adds to its parent.
    std::uint32_t m_staticModelDisplayData = 0;
};

class ClothModel : public SModel {
public:
    ClothModel(const qlr::Class* cls, const qlr::EntitySource* source) : SModel(cls, source) {}
    // What the real class adds to its parent.
    std::uint32_t m_clothModelData = 0;
};

class SoundEnvironment : public NonInteractiveEntity {
public:
    SoundEnvironment(const qlr::Class* cls, const qlr::EntitySource* source) : NonInteractiveEntity(cls, source) {}
    // What the real class adds to its parent.
    std::uint32_t m_soundEnvironmentData = 0;
};

class StaticOccluder : public NonInteractiveEntity {
public:
    StaticOccluder(const qlr::Class* cls, const qlr::EntitySource* source) : NonInteractiveEntity(cls, source) {}
    // What the real class adds to its parent.
    std::uint32_t m_staticOccluderData = 0;
};

class InteriorOccluder : public NonInteractiveEntity {
public:
    InteriorOccluder(const qlr::Class* cls, const qlr::EntitySource* source) : NonInteractiveEntity(cls, source) {}
    // What the real class adds to its parent.
    std::uint32_t m_interiorOccluderData = 0;
};

class ForceAncestor : public SModel {
public:
    ForceAncestor(const qlr::Class* cls, const qlr::EntitySource* source) : SModel(cls, source) {}
    // What the real class adds to its parent.
    std::uint32_t m_forceAncestorData = 0;
};

class SuperEntity : public SModel {
public:
    SuperEntity(const qlr::Class* cls, const qlr::EntitySource* source) : SModel(cls, source) {}
};

class TreeModel : public SModel {
public:
    TreeModel(const qlr::Class* cls, const qlr::EntitySource* source) : SModel(cls, source) {}
};

class BushModel : public SModel {
public:
    BushModel(const qlr::Class* cls, const qlr::EntitySource* source) : SModel(cls, source) {}
};

class StaticVisualizer : public SModel {
public:
    StaticVisualizer(const qlr::Class* cls, const qlr::EntitySource* source) : SModel(cls, source) {}
};

class WaterModel : public SModel {
public:
    WaterModel(const qlr::Class* cls, const qlr::EntitySource* source) : SModel(cls, source) {}
    // What the real class adds to its parent.
    std::uint32_t m_waterModelData = 0;
};

class IslandModel : public SModel {
public:
    IslandModel(const qlr::Class* cls, const qlr::EntitySource* source) : SModel(cls, source) {}
    // The island the entity answers for (null: none; its natives then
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
    float m_ownershipMark = 0.0f;
};

class ProjectileTracer : public Projectile {
public:
    ProjectileTracer(const qlr::Class* cls, const qlr::EntitySource* source) : Projectile(cls, source) {}
    // What the real class adds to its parent.
    std::uint32_t m_projectileTracerData = 0;
};

class AutonomousUnit : public Vehicle {
public:
    AutonomousUnit(const qlr::Class* cls, const qlr::EntitySource* source) : Vehicle(cls, source) {}
};

class MirelkDisplay : public AutonomousUnit {
public:
    MirelkDisplay(const qlr::Class* cls, const qlr::EntitySource* source) : AutonomousUnit(cls, source) {}
    // What the real class adds to its parent.
    std::uint32_t m_mirelkDisplayData = 0;
};

class World : public GameEntity {
public:
    World(const qlr::Class* cls, const qlr::EntitySource* source) : GameEntity(cls, source) {}
    // What the real class adds to its parent.
    std::uint32_t m_worldData = 0;
};

class SeaBottom : public GameEntity {
public:
    SeaBottom(const qlr::Class* cls, const qlr::EntitySource* source) : GameEntity(cls, source) {}
};

} // namespace game
