#include "ZeveDed/Shell/TrackMaterialTable.h"

#include "materials/qlr_material.h"

void TrackMaterialTable::Set(std::size_t slot, qlr::Material* material)
{
    if (slot >= SlotCount) {
        if (material)
            material->Release();
        return;
    }
    qlr::Material*& held = m_slots[slot];
    if (held == material) {
        // The slot already holds its reference to it.
        if (material)
            material->Release();
        return;
    }
    if (held)
        held->Release();
    held = material;
}

void TrackMaterialTable::LoadAll()
{
    for (qlr::Material* material : m_slots)
        if (material)
            material->Load();
}

void TrackMaterialTable::UnloadAll()
{
    for (qlr::Material* material : m_slots)
        if (material)
            material->Unload();
}

void TrackMaterialTable::Reset()
{
    for (qlr::Material*& material : m_slots) {
        if (material)
            material->Release();
        material = nullptr;
    }
}

std::size_t TrackMaterialTable::CountFilled() const
{
    std::size_t filled = 0;
    for (const qlr::Material* material : m_slots)
        if (material)
            ++filled;
    return filled;
}

TrackMaterialTable& GetTrackMaterials()
{
    static TrackMaterialTable table;
    return table;
}
