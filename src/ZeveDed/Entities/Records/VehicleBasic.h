// The base of the vehicle records (Rizir, Roridu and the naval ones): the
// slot of the unit that carries this one, three kept floats, the Item the
// unit is resurrected from, and where the entity stood beside its carrier
// when it was last detached (offset, heading, passenger and gunner state).
#pragma once

#include <cstdint>

#include "ZeveDed/Entities/Records/EntityBasic.h"

namespace game {

class VehicleBasic : public EntityBasic {
public:
    // No passenger or gunner.
    static constexpr std::int32_t NoCrew = -1;

    void DetachEntity() override;
    void SetCarrierIndex(int index) override { m_carrierIndex = std::uint8_t(index); }
    int GetCarrierIndex() const override { return m_carrierIndex; }
    const CItemTemplate* GetResurrectItem() const override { return m_resurrectItem; }
    int GetResurrectItemId() const override;
    void SetResurrectItem(const CItemTemplate* item) override { m_resurrectItem = item; }
    bool HasEquipmentSlots() const override { return true; }
    void CopyFromVehicle(const EntityBasic& other) override;
    // Spawns the entity again: a destroyed unit comes back whole. A unit
    // that was out stands again beside the carrier while the carrier is
    // shown; any other goes into its bay. Nothing without the owner's
    // carrier.
    void Respawn() override;
    // The record's block, then carrier index, the three floats, the
    // resurrect item (16 bits, 0 for none), offset, heading, passenger and
    // gunner state.
    void WriteBlock(qlr::SerializeOutputAdapter& out) const override;
    bool ReadBlock(qlr::SerializeInputAdapter& in, OwnerLookup owners, void* context) override;

    const float* GetVehicleFloats() const { return m_floats; }
    const qlr::Vector3& GetCarrierOffset() const { return m_offset; }
    float GetDetachHeading() const { return m_heading; }
    std::int32_t GetPassengerState() const { return m_passenger; }
    std::int32_t GetGunnerState() const { return m_gunner; }
    // A carrier keeps the weapon position its player last took here.
    void SetGunnerState(std::int32_t state) { m_gunner = state; }

protected:
    VehicleBasic(int kind, int item) : EntityBasic(kind, item) {}

private:
    std::uint8_t m_carrierIndex = 0;
    float m_floats[3] = {0.0f, 0.0f, 0.0f};
    const CItemTemplate* m_resurrectItem = nullptr;
    qlr::Vector3 m_offset = qlr::Vector3(0.0f, 0.0f, 0.0f);
    float m_heading = 0.0f;
    std::int32_t m_passenger = NoCrew;
    std::int32_t m_gunner = NoCrew;
};

} // namespace game
