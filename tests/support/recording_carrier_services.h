// Carrier services for tests: the movement bits are the controls module's
// for the local owner (none for another owner) unless a test sets them; the
// owner allows hand steering unless told otherwise; the current unit is the
// session's local current unit; the storage holds the templates listed; the
// camera's shakes, the zone hits and the zones' destruction are noted; the
// zones of a carrier without a repair system of its own, kept by the
// carrier's serial, are a table of zone kinds and their health, made when a
// test sets a zone; the owners' current unit refreshes are noted by owner
// serial. A test installs it over the game's own for its run (Installed)
// and takes it back at its end (Withdraw).
#pragma once

#include <map>
#include <set>
#include <vector>

#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/CarrierServices.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Shell/InputManager.h"

namespace testsupport {

class RecordingCarrierServices : public game::CarrierServices {
public:
    unsigned GetMovementBits(const game::UnitOwner* owner) override
    {
        if (movementOverride)
            return movementBits;
        if (!owner || !owner->IsLocalOwner())
            return 0;
        const InputManager* input = GetInputManager();
        return input ? input->GetMovementBits() : 0;
    }
    bool IsCarrierManualEnabled(const game::UnitOwner*) override { return manualEnabled; }
    bool IsCurrentUnit(const game::UnitOwner* owner, const game::GameEntity* entity) override
    {
        if (!owner || !entity)
            return false;
        game::InteractiveSession* session = game::InteractiveSession::Get();
        return session && owner->IsLocalOwner() && session->GetLocalCurrentUnit() == entity;
    }
    bool StorageHolds(const game::UnitOwner*, int templateId) override { return storage.count(templateId) != 0; }
    void ShakeCamera(float strength, float duration, float frequency, float strength2, int kind) override
    {
        shakes.push_back({strength, duration, frequency, strength2, kind});
    }
    bool HasRepairSystem(const game::GameEntity* carrier) override
    {
        return carrier && repairSystems.count(carrier->GetSerial()) != 0;
    }
    bool GetZoneHealth(const game::GameEntity* carrier, int kind, float& health) override
    {
        if (!carrier)
            return false;
        const auto system = repairSystems.find(carrier->GetSerial());
        if (system == repairSystems.end())
            return false;
        const auto zone = system->second.zones.find(kind);
        if (zone == system->second.zones.end())
            return false;
        health = zone->second;
        return true;
    }
    void HitZone(game::GameEntity* carrier, int kind, const qlr::Vector3& localPoint, float damage) override
    {
        if (carrier)
            hits.push_back({carrier->GetSerial(), kind, localPoint, damage});
    }
    void DestroyZones(game::GameEntity* carrier) override
    {
        if (!carrier)
            return;
        const auto system = repairSystems.find(carrier->GetSerial());
        if (system == repairSystems.end())
            return;
        system->second.repairsEnabled = false;
        for (auto& zone : system->second.zones)
            zone.second = 0.0f;
    }
    void RefreshCurrentUnit(game::UnitOwner* owner) override
    {
        if (owner)
            currentUnitRefreshes.push_back(owner->GetOwnerSerial());
    }

    // Back to the first state.
    void Reset() { *this = RecordingCarrierServices(); }
    // The zone of the kind in the carrier's repair system, at that health.
    void SetZone(const game::GameEntity* carrier, int kind, float health)
    {
        if (carrier)
            repairSystems[carrier->GetSerial()].zones[kind] = health;
    }
    // The one a test reaches, installed over the chosen services until
    // Withdraw.
    static RecordingCarrierServices& Installed()
    {
        static RecordingCarrierServices services;
        game::CarrierServices::Install(&services);
        return services;
    }
    static void Withdraw() { game::CarrierServices::Install(nullptr); }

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

} // namespace testsupport
