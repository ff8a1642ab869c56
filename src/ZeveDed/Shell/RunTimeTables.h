// The game's run-time data tables that live with the static data and the
// engine rather than with a session: the game constants with the material
// sources, decals and camouflage materials (rebuilt at every load of the
// static data), the units' equip table built from the item templates, and
// the game's fonts, loaded once after the engine set-up and kept until the
// API module's shutdown. The API module makes it when it is created and
// keeps it; the shell frees the material tables while the material system
// still exists. Used from the main thread only (where the memory manager's
// flushes run too).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Shell/MaterialPair.h"
#include "common/qlr_refcount.h"

class DataTemplateStore;
struct CCammoMaterialTemplate;
struct CItemTemplate;

namespace qlr {
class RenderFont;
}

// A decal of the static data: its material (loaded with the decal's flags)
// and how it is laid.
struct DecalInfo {
    explicit DecalInfo(std::string object) : material(std::move(object)) {}
    MaterialPair material;
    std::int32_t flags = 0; // 0x80 when the row's DecalFlag is set
    std::int32_t water = 0;
    float minSize = 0.0f; // the row's sizes times 32
    float maxSize = 0.0f;
    float time = 0.0f;
    float speed = 0.0f;
};

// One camouflage material row: the material names of the neutral side and
// the three players (slots 0 to 3; the other slots stay empty) and its
// primary and secondary names.
struct CammoMaterialSet {
    static constexpr unsigned SlotCount = 16;
    const CCammoMaterialTemplate* row = nullptr;
    std::string names[SlotCount];
    std::string primary;
    std::string secondary;
};

// An item that fits a unit kind's mounts, and whether it goes on a main
// mount.
struct EquipTableEntry {
    const CItemTemplate* item = nullptr;
    bool mainMount = false;
};

// On the memory manager's flush list while it exists.
class RunTimeTables : public qlr::FlushableObject {
public:
    static constexpr unsigned FontSizes = 5;

    RunTimeTables();
    ~RunTimeTables() override;
    RunTimeTables(const RunTimeTables&) = delete;
    RunTimeTables& operator=(const RunTimeTables&) = delete;

    // Gives back the storage the tables do not use, at any level: the
    // entries stay until their own free or rebuild.
    void Flush(unsigned level) override;

    // Called at every load of the static data, between the resource
    // manager's DisableLoad and EnableLoad: the game constants, then the
    // material sources, decals and camouflage materials (the ones of an
    // earlier load freed first).
    void LoadGameConstants();
    // The decals, camouflage materials and material sources go, every
    // material unloaded and let go of.
    void FreeMaterialTables();
    // The equip table: which items fit the Rizir, Roridu and soldier
    // mounts, from the static data's item mount points (built anew).
    void BuildEquipmentTables();
    // The game's text font in its five sizes, kept loaded; a size the
    // widget manager cannot give is left out.
    void PreloadFonts();
    void ReleasePreloadedFonts();

    // Borrowed; null for an ID the tables do not hold. Valid until the
    // next load or free.
    const MaterialPair* FindMaterialSource(std::int32_t materialSourceId) const;
    const DecalInfo* FindDecal(std::int32_t decalId) const;
    const std::vector<CammoMaterialSet>* FindCammoMaterials(std::int32_t cammoId) const;
    size_t GetMaterialSourceCount() const { return m_materialSources.size(); }
    size_t GetDecalCount() const { return m_decals.size(); }
    size_t GetCammoCount() const { return m_cammo.size(); }

    // The equip table's sets, in item ID order, each item once.
    const std::vector<EquipTableEntry>& GetRizirEquipment() const { return m_rizirItems; }
    const std::vector<EquipTableEntry>& GetRoriduEquipment() const { return m_roriduItems; }
    const std::vector<EquipTableEntry>& GetSoldierEquipment() const { return m_soldierItems; }

    const std::vector<qlr::RenderFont*>& GetFonts() const { return m_fonts; }

private:
    std::map<std::int32_t, std::unique_ptr<MaterialPair>> m_materialSources;
    std::map<std::int32_t, std::unique_ptr<DecalInfo>> m_decals;
    std::map<std::int32_t, std::vector<CammoMaterialSet>> m_cammo;
    std::vector<EquipTableEntry> m_rizirItems;
    std::vector<EquipTableEntry> m_roriduItems;
    std::vector<EquipTableEntry> m_soldierItems;
    std::vector<qlr::RenderFont*> m_fonts;
};

// The tables; null while none exist.
RunTimeTables* GetRunTimeTables();
void SetRunTimeTables(RunTimeTables* tables);
