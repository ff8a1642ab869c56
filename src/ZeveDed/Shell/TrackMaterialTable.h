// The materials of the vehicle tracks, one slot per surface kind (the slot
// a VehicleTrack row's Material id maps to): each slot holds one counted
// reference to an engine material or nothing. The Roridu reads it for the
// tracks its wheels leave. Filled at start-up from the static data and
// emptied at teardown; main thread only.
#pragma once

#include <array>
#include <cstddef>

namespace qlr {
class Material;
}

class TrackMaterialTable {
public:
    static constexpr std::size_t SlotCount = 256;

    TrackMaterialTable() = default;
    // The teardown empties the table while the material system exists; the
    // process's table is not left to release into a gone system at exit.
    ~TrackMaterialTable() = default;
    TrackMaterialTable(const TrackMaterialTable&) = delete;
    TrackMaterialTable& operator=(const TrackMaterialTable&) = delete;

    // Takes over the caller's reference to the material (null empties the
    // slot). The material the slot held is released when it is another
    // one; storing the held one again drops the extra reference, so the
    // slot keeps exactly one. A slot outside the table releases the given
    // reference and stores nothing.
    void Set(std::size_t slot, qlr::Material* material);
    // Null for an empty slot or one outside the table.
    qlr::Material* Get(std::size_t slot) const { return slot < SlotCount ? m_slots[slot] : nullptr; }
    // Loads, or unloads, the material of every filled slot, in slot order.
    void LoadAll();
    void UnloadAll();
    // Every slot releases its material and becomes empty.
    void Reset();
    // The filled slots.
    std::size_t CountFilled() const;

private:
    std::array<qlr::Material*, SlotCount> m_slots{};
};

// The process's table.
TrackMaterialTable& GetTrackMaterials();
