// The carrier's services until the player's controller, the strategy
// layer's storage and switches, the cameras and the repair system take
// them: the movement bits are the controls module's for the local owner
// (none for another owner) unless a test sets them; the owner allows hand
// steering unless told otherwise; the current unit is the session's local
// current unit; the storage holds the templates listed; the camera's
// shakes, the zone hits and the zones' destruction are noted; the zones of
// a carrier without a repair system of its own, kept by the carrier's
// serial, are a table of zone kinds and their health, made when a test
// sets a zone; the owners' current unit refreshes are noted by owner
// serial.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/Naval/CarrierServices.h"

namespace game {

class StandInCarrierServices : public CarrierServices {
public:
    unsigned GetMovementBits(const UnitOwner* owner) override;
    bool IsCarrierManualEnabled(const UnitOwner*) override { return manualEnabled; }
    bool IsCurrentUnit(const UnitOwner* owner, const GameEntity* entity) override;
    bool StorageHolds(const UnitOwner*, int templateId) override { return storage.count(templateId) != 0; }
    void ShakeCamera(float strength, float duration, float frequency, float strength2, int kind) override;
    bool HasRepairSystem(const GameEntity* carrier) override;
    bool GetZoneHealth(const GameEntity* carrier, int kind, float& health) override;
    void HitZone(GameEntity* carrier, int kind, const qlr::Vector3& localPoint, float damage) override;
    void DestroyZones(GameEntity* carrier) override;
    void RefreshCurrentUnit(UnitOwner* owner) override;

    // Back to the first state.
    void Reset();
    // The zone of the kind in the carrier's repair system, at that health.
    void SetZone(const GameEntity* carrier, int kind, float health);

    // Set: the movement bits for every owner in place of the controls
    // module's.
    bool movementOverride = false;
    unsigned movementBits = 0;
    bool manualEnabled = true;
    std::set<int> storage;

    struct Shake {
        float strength, duration, frequency, strength2;
        int kind;
    };
    std::vector<Shake> shakes;
    struct Hit {
        unsigned carrier;
        int kind;
        qlr::Vector3 point;
        float damage;
    };
    std::vector<Hit> hits;
    struct RepairSystem {
        std::map<int, float> zones;
        bool repairsEnabled = true;
    };
    std::map<unsigned, RepairSystem> repairSystems;
    std::vector<unsigned> currentUnitRefreshes;
};

} // namespace game
