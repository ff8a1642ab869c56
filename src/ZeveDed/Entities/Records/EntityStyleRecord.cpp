#include "ZeveDed/Entities/Records/EntityStyleRecord.h"

#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "datalib/TemplateBase.h"
#include "datalib/generated/TemplateRecords.h"

namespace game {

namespace {

// The row, or null when the link is none or the list's dummy row.
template <class Row> const Row* RealRow(const Row* row)
{
    return row && !IsDummyRecord(*row) ? row : nullptr;
}

template <class Row> int IdOf(const Row* row)
{
    return row ? row->ID : -1;
}

} // namespace

EntityStyleRecord::EntityStyleRecord(const EntityStyleInfo& info)
{
    maxHealthBase = info.maxHealthBase;
    maxHealthPlayer = info.maxHealthPlayer;
    baseFuel = info.baseFuel;
    playerFuel = info.playerFuel;
    weight = info.weight;
    telemetryRange = info.telemetry * 32.0f;
    id = info.id;
    controllable = info.controllable ? 1 : 0;
    style = info.row;
    entity = info.entity;
    entityId = IdOf(info.entity);
    model = RealRow(info.model);
    exquisiteDef = RealRow(info.exquisiteDef);
    if (exquisiteDef) {
        exquisiteBase = RealRow(exquisiteDef->EBaseRef);
        exquisiteDestroyed = RealRow(exquisiteDef->EDestroyedRef);
        exquisiteCarrier = RealRow(exquisiteDef->ECarrierRef);
    }
    afterBurner = RealRow(info.afterBurner);
    if (const CEntityStyleTemplate* row = info.row) {
        vehicleId = IdOf(row->IDVehicleRef);
        buildingId = IdOf(row->IDBuildingRef);
        scriptClass = row->EntityWorld.empty() ? nullptr : row->EntityWorld.c_str();
        collision = RealRow(row->CollisionRef);
        character = RealRow(row->IDCharacterRef);
    }
}

} // namespace game
