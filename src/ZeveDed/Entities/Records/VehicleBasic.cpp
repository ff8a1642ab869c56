#include "ZeveDed/Entities/Records/VehicleBasic.h"

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/UnitOwner.h"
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
        // The entities carry no crew of their own yet: no passenger, no
        // gunner.
        m_passenger = NoCrew;
        m_gunner = NoCrew;
    }
    EntityBasic::DetachEntity();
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
