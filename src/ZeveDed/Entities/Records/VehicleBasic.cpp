#include "ZeveDed/Entities/Records/VehicleBasic.h"

#include <cmath>

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "core/qlr_serialize.h"
#include "math/qlr_matrix.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/TemplateBase.h"
#include "datalib/generated/TemplateRecords.h"
#include "world/qlr_entity.h"

namespace game {

void VehicleBasic::DetachEntity()
{
    if (InteractiveEntity* entity = GetEntity()) {
        const qlr::Vector3 at = entity->GetOrigin();
        const qlr::Entity* carrier = GetPlayer() ? GetPlayer()->GetCarrierEntity() : nullptr;
        const qlr::Vector3 base = carrier && carrier != entity ? carrier->GetOrigin() : qlr::Vector3(0.0f, 0.0f, 0.0f);
        m_offset = qlr::Vector3(at.x - base.x, at.y - base.y, at.z);
        m_heading = entity->GetHeading();
        // The entities carry no passengers of their own yet; the gunner
        // state is the entity's (a carrier's weapon position).
        m_passenger = NoCrew;
        m_gunner = entity->GetGunnerState();
    }
    EntityBasic::DetachEntity();
}

void VehicleBasic::Respawn()
{
    auto* carrier = GetPlayer() ? dynamic_cast<Carrier*>(GetPlayer()->GetCarrierEntity()) : nullptr;
    if (!carrier)
        return;
    const bool launched = IsFullyDeployed();
    if (IsDestroyed()) {
        ClearFlags(RespawnClears);
        ResetFuelClock();
        SetHealth(1.0f);
        StartRefuel(true);
    }
    InteractiveEntity* entity = SpawnEntity(qlr::Matrix43(true), !launched, false, !launched, false);
    if (!entity)
        return;
    const EntityBasic* carrierRecord = GetPlayer()->GetCarrierBasic();
    if (launched && carrierRecord && carrierRecord->IsShown()) {
        const qlr::Vector3 base = carrier->GetOrigin();
        entity->PlaceAt(qlr::Vector3(base.x + m_offset.x, base.y + m_offset.y, m_offset.z), m_heading);
    } else {
        carrier->OnUnitCreated(GetSlotIndex(), entity);
    }
    // The entities carry no crew of their own yet: a stored passenger or
    // gunner state has no one to go to.
}

int VehicleBasic::GetResurrectItemId() const
{
    return m_resurrectItem ? m_resurrectItem->ID : -1;
}

void VehicleBasic::CopyFromVehicle(const EntityBasic& other)
{
    CopyFrom(other);
    if (const auto* vehicle = dynamic_cast<const VehicleBasic*>(&other)) {
        for (int i = 0; i < 3; ++i)
            m_floats[i] = vehicle->m_floats[i];
        m_resurrectItem = vehicle->m_resurrectItem;
    }
}

} // namespace game

namespace game {

namespace {

// The Item row of a saved identifier (null for 0 or a row the list lacks).
const CItemTemplate* SavedItemRow(unsigned id)
{
    if (id == 0)
        return nullptr;
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CItemTemplateList* list = store ? store->GetItemList() : nullptr;
    const CItemTemplate* row = list ? list->Get(int(id)) : nullptr;
    return row && row->ID == int(id) ? row : nullptr;
}

} // namespace

void VehicleBasic::WriteBlock(qlr::SerializeOutputAdapter& out) const
{
    EntityBasic::WriteBlock(out);
    out.WriteUInt8(m_carrierIndex);
    for (float value : m_floats)
        out.WriteFloat(value);
    const int item = GetResurrectItemId();
    out.WriteUInt16(item > 0 && item <= 0xFFFF ? qlr::ushort(item) : qlr::ushort(0));
    out.WriteVector3(m_offset);
    out.WriteFloat(m_heading);
    out.WriteUInt32(std::uint32_t(m_passenger));
    out.WriteUInt32(std::uint32_t(m_gunner));
}

bool VehicleBasic::ReadBlock(qlr::SerializeInputAdapter& in, OwnerLookup owners, void* context)
{
    Block block;
    ReadCommon(in, block);
    block.equip = GetEquip();
    const bool equipped = block.equip.Read(in);
    const std::uint8_t carrierIndex = in.ReadUInt8();
    float floats[3];
    for (float& value : floats)
        value = in.ReadFloat();
    const unsigned item = in.ReadUInt16();
    qlr::Vector3 offset;
    in.ReadVector3(offset);
    const float heading = in.ReadFloat();
    const std::int32_t passenger = std::int32_t(in.ReadUInt32());
    const std::int32_t gunner = std::int32_t(in.ReadUInt32());
    const char* why = in.HasReadError() || !equipped ? "the block ends early" : CheckBlock(block);
    for (float value : {floats[0], floats[1], floats[2], offset.x, offset.y, offset.z, heading})
        if (!why && !std::isfinite(value))
            why = "a value is not a number";
    if (why) {
        LogRefusedBlock(why);
        return false;
    }
    TakeBlock(block, true, owners, context);
    m_carrierIndex = carrierIndex;
    for (int i = 0; i < 3; ++i)
        m_floats[i] = floats[i];
    m_resurrectItem = SavedItemRow(item);
    m_offset = offset;
    m_heading = heading;
    m_passenger = passenger;
    m_gunner = gunner;
    return true;
}

} // namespace game
