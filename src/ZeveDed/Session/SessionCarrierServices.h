// What the carrier asks of the game, answered by the game's players and
// controls: the owner's movement bits (the local player's from the controls
// module, any other player's from the input records its packets last
// filled), its carrier-manual switch, its current unit and the unit readout
// refreshed, its carrier storage; the camera's shake on the action camera.
// A carrier's zones are its record's repair system: one whose record keeps
// none has no zones, so the zone questions answer none.
#pragma once

#include "ZeveDed/Entities/Interactive/Units/Naval/CarrierServices.h"

class SessionCarrierServices : public game::CarrierServices {
public:
    unsigned GetMovementBits(const game::UnitOwner* owner) override;
    bool IsCarrierManualEnabled(const game::UnitOwner* owner) override;
    bool IsCurrentUnit(const game::UnitOwner* owner, const game::GameEntity* entity) override;
    bool StorageHolds(const game::UnitOwner* owner, int templateId) override;
    void ShakeCamera(float strength, float duration, float frequency, float strength2, int kind) override;

    bool HasRepairSystem(const game::GameEntity*) override { return false; }
    bool GetZoneHealth(const game::GameEntity*, int, float&) override { return false; }
    void HitZone(game::GameEntity*, int, const qlr::Vector3&, float) override {}
    void DestroyZones(game::GameEntity*) override {}

    void RefreshCurrentUnit(game::UnitOwner* owner) override;
};
