// What the units and their records know of the side that owns them: the
// record of its carrier, which a carrier entity without an owner record of
// its own takes; its identifier and the script object the scripts know it
// by; the records of its storage by slot; the factor its skill gives its
// units' crews; whether it is the local player; its carrier entity; and the
// notice that one of its units became active or inactive; the immunity
// to damage, the credit for a kill and the enemy test.
#pragma once

#include <cstdint>

#include "core/qlr_handleserial.h"
#include "math/qlr_vector.h"

namespace qlr {
class Entity;
class Instance;
} // namespace qlr

class Player;

namespace game {

class EntityBasic;
class EquipmentStorage;
class GameEntity;

class UnitOwner {
public:
    virtual ~UnitOwner() = default;
    // A number no other side of the run has (never 0): what services that
    // outlive a side know it by.
    unsigned GetOwnerSerial() const { return m_ownerSerial.Get(); }
    // The side's carrier record; null for a side without one.
    virtual EntityBasic* GetCarrierBasic() = 0;
    virtual unsigned GetOwnerId() const { return 0; }
    virtual qlr::Instance* GetOwnerObject() const { return nullptr; }
    // Null for a slot the storage does not hold.
    virtual EntityBasic* GetStorageRecord(unsigned) const { return nullptr; }
    // The carrier storage that the units' equipment is taken from and
    // returned to; null for a side without one.
    virtual EquipmentStorage* GetEquipmentStorage() const { return nullptr; }
    virtual float GetSkillFactor() const { return 1.0f; }
    // The side's upgrade flags, which its unit records copy.
    virtual std::uint32_t GetUpgradeFlags() const { return 0; }
    virtual bool IsLocalOwner() const { return false; }
    // A side that a player plays (the campaign's sides, not the neutral one).
    virtual bool IsActiveSide() const { return false; }
    virtual qlr::Entity* GetCarrierEntity() const { return nullptr; }
    // The side's hammerhead in flight, registered from its launch to its
    // release; null while none flies.
    virtual qlr::Entity* GetHammerhead() const { return nullptr; }
    virtual void OnUnitActive(GameEntity*, bool) {}
    // The unit is ready for the side (its order code's last step): a side
    // without a ready handler passes it over.
    virtual void OnUnitReady(GameEntity*) {}
    // While set, the side's entities take no damage.
    virtual bool IsDamageImmune() const { return false; }
    // The side is credited with destroying the victim, which the other side
    // (or none) owned.
    virtual void CreditKill(UnitOwner*, GameEntity*) {}
    // One of the side's entities was destroyed by damage, whoever dealt it.
    virtual void NoteEntityLost(GameEntity*) {}
    // A weapon the side's entity holds sent out a shot.
    virtual void NoteShot() {}
    // The enemy test of the calls for help: no side is its own enemy; two
    // sides that both have an AI side answer as their AI sides do, any
    // other side is an enemy.
    virtual bool IsEnemyOf(const UnitOwner* other) const;
    // The side as the AI sees it; null for none.
    virtual const Player* GetAIPlayer() const { return nullptr; }
    // The side's actor (the character its player walks as), the vehicle
    // that carries it, taking it on board of a vehicle (false when the
    // side refuses), dropping an actor at a point, and the side's current
    // object and actor chosen.
    virtual qlr::Entity* GetActor() const { return nullptr; }
    virtual GameEntity* GetActorVehicle() const { return nullptr; }
    virtual bool LoadActorInto(GameEntity*) { return false; }
    virtual void DropActorAt(qlr::Entity*, const qlr::Vector3&) {}
    virtual void SelectCurrentObject(GameEntity*) {}
    virtual void SetActor(qlr::Entity*) {}
    // What the units ask of their side: the telemetry range of its carrier
    // (in hundreds of world units; 0 without a carrier) and the carrier's
    // second range (0 without a carrier record), that it lost a unit, its
    // colour entries (0xAARRGGBB; 1 for player-controlled units), and its
    // dock and undock requests for a unit.
    virtual float GetCarrierTelemetryRange() const { return 0.0f; }
    virtual float GetCarrierSecondRange() const { return 0.0f; }
    // The carrier record made the side's carrier entity.
    virtual void OnCarrierSpawned(GameEntity*) {}
    virtual void LoseUnit(GameEntity*) {}
    virtual unsigned GetColourEntry(unsigned) const { return 0xFFFFFFFFu; }
    virtual void RequestDock(GameEntity*) {}
    virtual void RequestUndock(GameEntity*, unsigned) {}
    // What the unit records ask: whether the carrier maintains its units,
    // whether it lets them leave, the record of the unit it plays (none),
    // its first game-statistics entry, and the flag its player's current
    // unit sets while it is a dummy.
    virtual bool IsMaintenanceEnabled() const { return false; }
    virtual bool AllowsCarrierUnits() const { return false; }
    virtual const EntityBasic* GetEffectiveUnit() const { return nullptr; }
    virtual int GetFirstStatistic() const { return 0; }
    virtual void SetDummyFlag(bool) {}

private:
    qlr::HandleSerial m_ownerSerial;
};

} // namespace game
